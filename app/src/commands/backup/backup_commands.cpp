// The manual backup and restore commands over the backup engine.
#include "qvl/app/commands/backup/backup_commands.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/manual_record.hpp"
#include "qvl/app/backup/restore.hpp"
#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::commands {

namespace {

// The manual backup while the tree is held: the attempt is recorded once the
// folder passed its write test, whatever the outcome.
std::expected<backup::Manifest, std::string> back_up_held_tree(const std::string& out_path, bool include_media,
                                                               AppState& state) {
  // The lock lasts until the function returns, so the tree stays held while the backup is written
  // and its outcome recorded.
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(tree_path, copy_window_tree_path(state));
  // A failure here returns before record_manual_backup, so an unwritable folder leaves no attempt
  // behind.
  QVL_CHECK(ensure_folder_writable(out_path));
  auto outcome = backup::write_manual_backup(tree.document(), tree_path, out_path, include_media);
  backup::record_manual_backup(state, out_path, outcome);
  return outcome;
}

}  // namespace

std::expected<backup::Manifest, std::string> backup_create(std::string out_path, bool include_media, AppState& state) {
  QVL_TRY(manifest, back_up_held_tree(out_path, include_media, state));
  // Reached only when the backup succeeded, and after back_up_held_tree has let go of the tree.
  updates::track_event("backup_created", json::Value{{"include_media", include_media}});
  return manifest;
}

std::expected<backup::Manifest, std::string> backup_restore(std::string backup_path, std::string dest_tree_path,
                                                            bool include_media, AppState& state, const AppHandle& app) {
  // Checked first, so an unwritable destination is refused before any file is held or restored.
  QVL_CHECK(ensure_folder_writable(dest_tree_path));
  // A tree another process holds is not replaced under it.
  std::optional<TreeFileHold> replaced;
  // The error_code form does not throw; a path that cannot be looked up counts as having no file
  // to hold. The hold goes into the outer optional so that it outlasts this block and covers the
  // restore.
  if (std::error_code error; std::filesystem::exists(dest_tree_path, error)) {
    QVL_TRY(hold, TreeFileHold::take(dest_tree_path));
    replaced = std::move(hold);
  }
  QVL_TRY(manifest, backup::restore_backup(backup_path, dest_tree_path, include_media));
  // The restore has put a file at the path, so a hold is taken anew for opening it. From here on
  // the restored tree is on disk even if a step fails, which is why the messages say so.
  auto hold = TreeFileHold::take(dest_tree_path);
  if (!hold) return std::unexpected("Backup restored; open failed: " + hold.error());
  auto document = store::open_tree_file(dest_tree_path, {.kept_descriptor = hold->descriptor()});
  if (!document) return std::unexpected("Backup restored; open failed: " + store_error_to_string(document.error()));
  // The name is read before the document is moved into install_open_tree. A tree without a name
  // gets the fallback, but a failed read ends the command.
  QVL_TRY_AS(name, store::read_metadata(*document, "tree_name"), store_error_to_string);
  const std::string tree_name = name ? std::move(*name) : std::string("Untitled Tree");
  // Installing comes before the recent list and the announcement, so a tree that could not be
  // opened is neither remembered nor announced.
  QVL_CHECK(install_open_tree(state, app, std::move(*document), dest_tree_path));
  remember_recent_tree(state, dest_tree_path, tree_name);
  emit_tree_changed(app);
  return manifest;
}

}  // namespace qvl::app::commands
