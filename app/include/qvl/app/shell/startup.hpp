// What runs once when the application starts and once when it ends: the
// setup hook that checks the identifier, loads the app-data files and opens
// the start-up tree, and the close steps that back up and checkpoint every
// open tree before the process exits.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app {

//! Which tree the first window opens with.
struct StartupTreeChoice {
  enum class Kind : std::uint8_t {
    Nothing,  //!< no tree
    Open,     //!< open `path`
    Missing,  //!< the last tree is not a file any more; `name` as recorded
  };
  Kind kind = Kind::Nothing;  //!< which of the three
  std::string path;           //!< the tree file (Open, Missing)
  std::string name;           //!< its recorded name (Missing)

  bool operator==(const StartupTreeChoice&) const = default;
};

//! The command-line tree: the first argument after the program's own path
//! whose extension is "qvl" or "vtlo" in any letter case.
std::optional<std::string> command_line_tree(std::span<const std::string> arguments);

//! The command-line path when given (not checked here); else, when the last
//! tree is to be reopened and the recent list is not empty, its newest
//! entry: Open when it names a file, Missing otherwise; else Nothing.
StartupTreeChoice startup_tree_choice(const std::optional<std::string>& command_line_path,
                                      const app_data::AppDataState& data);

//! What the setup hook is given.
struct StartupInputs {
  std::string_view identifier;                       //!< the configured application identifier
  std::span<const std::string> arguments;            //!< the process arguments, program path first
  std::optional<std::filesystem::path> data_folder;  //!< the app-data folder; none when unresolvable
  std::optional<std::string> other_file;             //!< a file argument that is no tree, if any
};

//! Whether a file argument names a GEDCOM file: its extension is "ged" or
//! "gedcom" in any letter case. Such a file opens the import.
bool is_gedcom_file_name(std::string_view argument);

//! Why a file given on the command line that is no tree was not opened.
std::string not_a_tree_text(std::string_view path);

//! Runs once when the main thread starts: refuses a foreign identifier
//! ("Quorvel was built with the identifier {}, expected org.quorvel.app"),
//! copies the earlier identifier's app-data files, loads the app-data
//! files, starts the background update check when the launch preferences
//! ask for it, copies their consent switches, records "app_started", and
//! opens the start-up tree in the first window ("main"),
//! keeping the start-up message when it could not be opened (printed on
//! standard error too when the command line named it). Without a tree on
//! the command line, a GEDCOM file there is kept, absolute, for the first
//! window to open the import with (`startup_import`); any other file gives
//! `not_a_tree_text` of it as the start-up message (printed too). Fails with
//! "state poisoned" when a lock it needs is poisoned.
[[nodiscard]] std::expected<void, std::string> setup_app(const commands::AppHandle& app, const StartupInputs& inputs);

//! The close steps when the process ends: the automatic backup on close of
//! every open tree, then a checkpoint of each one's write-ahead log. With
//! `host` each backup is shown there.
void run_close_steps(AppState& state, host::Host* host = nullptr);

}  // namespace qvl::app
