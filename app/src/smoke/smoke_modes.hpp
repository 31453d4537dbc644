// The modes of the command-line self-check, each run by run_smoke_test, and
// what they share: the scratch folder, the built-in GEDCOM fixture, the
// result-line and message writers and the byte-ordered JSON forms of the
// records they print. Private to the application's sources and its tests.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qvl/json/writer.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/people/new_person_input.hpp"
#include "qvl/store/schema/record_counts.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app {

//! The status of a run stopped at once: a required step failed, or a result
//! line or message could not be written.
inline constexpr int smoke_stopped = 101;

//! A new scratch folder name (not created): the system's temporary folder
//! joined with `prefix`, the process id and a new UUID, joined by hyphens.
//! Fails with the error's text when the temporary folder cannot be found or
//! no random UUID can be had.
[[nodiscard]] std::expected<std::filesystem::path, std::string> smoke_temp_dir(std::string_view prefix);

//! Removes the scratch folder with everything in it when the mode ends;
//! failures to remove it are ignored.
struct ScratchFolder {
  std::filesystem::path path;  //!< the folder
  explicit ScratchFolder(std::filesystem::path folder) : path(std::move(folder)) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
};

//! Writes the fixture "m1-family.ged" into the folder and gives its path;
//! the file-system error's text on failure.
[[nodiscard]] std::expected<std::filesystem::path, std::string> write_fixture(const std::filesystem::path& folder);

//! Writes one result line (the text and "\n") to standard output; false when
//! it could not be written.
bool print_result_line(const std::string& text);

//! Writes the whole message to standard error and gives `status`, or
//! smoke_stopped when the message could not be written.
int smoke_fail(const std::string& message, int status = 1);

//! The import statistics with their members in ascending byte order.
void write_sorted(json::Writer& writer, const migrate::GedcomImportStats& stats);

//! As above; null when absent.
void write_sorted(json::Writer& writer, const std::optional<migrate::GedcomImportStats>& stats);

//! The tree counts with their members in ascending byte order; null when
//! absent.
void write_sorted(json::Writer& writer, const std::optional<store::TreeCounts>& counts);

//! Writes the members "import" (the statistics) and "stats" (the tree's
//! counts; null when they cannot be read) of a result object.
void write_import_and_counts(json::Writer& writer, const migrate::GedcomImportStats& stats, store::TreeDocument& tree);

//! "self-test" in the (not yet created) scratch folder: imports the built-in
//! fixture into a tree in memory and prints {"import", "stats"}. Returns the
//! exit status (1 on a failed step).
int smoke_self_test(const std::filesystem::path& folder);

//! "gedcom-exchange" in the (not yet created) scratch folder: migrates the
//! fixture into a new tree document, exports it as GEDCOM 5.5.1, previews
//! the export and prints {"export", "import", "preview_records",
//! "reimport_preview", "stats"}. Returns 0 when the counts agree, 1
//! otherwise or on a failed step.
int smoke_gedcom_exchange(const std::filesystem::path& folder);

//! The points of the first-person scenario at which a test may reach in and
//! change the tree, to make the scenario meet a fault it guards against.
enum class FirstPersonStage {
  BeforeCreate,  //!< the tree file is about to be created (no document yet)
  Created,       //!< the new tree is open, still empty
  PersonAdded,   //!< the person was added, nothing checked yet
  Closed,        //!< the tree was closed and is about to be reopened (no document)
  Reopened,      //!< the tree was reopened, nothing read yet
  BeforeUndo,    //!< the first result line is out; undo comes next
  BeforeRedo,    //!< the undo was checked; redo comes next
};

//! What a test may put in place of the scenario's collaborators. Empty
//! members mean the real ones; production runs pass none.
struct FirstPersonSeams {
  //! Replaces build_new_person.
  std::function<std::expected<store::NewPerson, std::string>(const store::NewPersonFields&)> build;
  //! Called at each stage with the tree path and the open document (null
  //! where the stage has none).
  std::function<void(FirstPersonStage, const std::filesystem::path&, store::TreeDocument*)> at_stage;
};

//! "first-person" in the (not yet created) scratch folder: a new tree, one
//! person added through Add Person, the tree closed and reopened, the step
//! undone and redone; prints two result lines. Returns 0, 1 on a failed
//! check, or smoke_stopped when a required step failed.
int smoke_first_person(const std::filesystem::path& folder, const FirstPersonSeams& seams = {});

//! The tree-and-GEDCOM mode: creates the tree (or opens the existing one),
//! imports the GEDCOM file into it, exports it as GEDCOM 5.5.1 and 7.0 beside
//! the tree and prints {"export_551", "export_70", "import", "stats"}.
//! Returns 0, 2 without a GEDCOM path, 1 on a failed step.
int smoke_tree_and_gedcom(const std::string& tree_path, const std::optional<std::string>& gedcom_path);

}  // namespace qvl::app
