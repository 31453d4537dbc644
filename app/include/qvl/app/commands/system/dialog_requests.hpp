// What the file dialogs of the front end ask the desktop for: the file
// categories and their one filter each, the filter of tree files, the name a
// tree save dialog proposes, and where the tree dialog starts. Pure
// functions of their inputs (and of the folders on disk), so every request
// can be checked without showing a dialog.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/host/dialogs.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! Which of the three dialogs a request is for.
enum class DialogKind : std::uint8_t { Open, Save, Folder };

//! One dialog to show: its kind and what it is given.
struct DialogAsk {
  DialogKind kind = DialogKind::Open;
  host::FileDialogRequest request;  //!< never a title
};

//! The dialog for a file of the category `kind` ("pdf", "csv", "png",
//! "chart", "gedcom", "migration", "media", "tree", "backup"; exact text):
//! one filter named after the category, the save list when `save`; a save
//! dialog proposes `default_name` (made a tree file name for "tree"). Fails
//! with "Unknown file category".
[[nodiscard]] std::expected<DialogAsk, std::string> file_category_dialog(
    std::string_view kind, bool save, const std::optional<std::string>& default_name);

//! The default name of a tree save dialog: a ".vtlo" name (any case) gets
//! ".qvl" instead, a ".qvl" name (any case) stays, any other name that is
//! not blank gets ".qvl" appended; a blank name stays as it is.
std::string with_current_tree_extension(std::string_view name);

//! Where a tree dialog starts when the built-in tree folder does not exist:
//! a save dialog in that folder's parent when it is a folder; an open
//! dialog in Documents/Quorvel, else Documents/Vantrelo, when one is a
//! folder; else none.
std::optional<std::filesystem::path> dialog_start_folder(DialogKind kind, const std::filesystem::path& tree_folder,
                                                         const std::optional<std::filesystem::path>& documents);

//! Where the tree dialog starts: the tree folder when it is a folder; for
//! the built-in tree folder that does not exist yet, `dialog_start_folder`
//! with the Documents folder; otherwise (a missing folder of the person's
//! preference, or no tree folder known) none.
std::optional<std::filesystem::path> tree_dialog_start_folder(DialogKind kind, AppState& state);

//! The tree file dialog: filter "Quorvel tree" ("qvl", and "vtlo" when
//! opening), starting in `start` when given, a save dialog proposing
//! `default_name` as a tree file name.
DialogAsk tree_file_dialog(bool save, const std::optional<std::string>& default_name,
                           const std::optional<std::filesystem::path>& start);

//! Shows the dialog and waits for the person: the chosen path as text
//! (ill-formed UTF-8 bytes as U+FFFD), none when cancelled, or the dialog
//! service's failure text.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> show_dialog(host::DialogService& dialogs,
                                                                                 const DialogAsk& ask);

}  // namespace qvl::app::commands
