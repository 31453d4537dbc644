// The automatic backup commands over the backup policy and listing.
#include "qvl/app/commands/backup/auto_backup_commands.hpp"

#include <utility>

#include "qvl/app/backup/auto_backup.hpp"
#include "qvl/app/backup/backup_prefs.hpp"
#include "qvl/app/backup/policy.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::commands {

namespace {

// What the status copies while the tree and the app-data records are held.
struct StatusInputs {
  std::filesystem::path tree_path;     //!< the tree file
  backup::BackupPrefs prefs;           //!< the preferences in force
  app_data::TreeBackupStatus status;   //!< the tree's last attempts
  std::optional<std::string> tree_id;  //!< none when it cannot be read
};

std::expected<StatusInputs, std::string> copy_status_inputs(AppState& state) {
  // The tree is locked before the app-data records, the order auto_backup_now follows too. Taking
  // them in the opposite order elsewhere could deadlock.
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(tree_path, copy_window_tree_path(state));
  StatusInputs inputs{tree_path, {}, {}, std::nullopt};
  {
    auto records = state.app_data.lock();
    if (records.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    // Preferences and last attempts are read under one lock, so they belong to the same moment.
    inputs.prefs = backup::read_backup_prefs(records->user_prefs);
    inputs.status = app_data::backup_status_for_tree(*records, tree_path.native());
  }
  // A failed read leaves the id empty, while a tree that merely has no id gets "unknown"; the
  // listing receives the two as different cases.
  if (auto id = store::read_metadata(tree.document(), "tree_id")) inputs.tree_id = id->value_or("unknown");
  return inputs;
}

}  // namespace

std::expected<std::optional<app_data::BackupRecord>, std::string> auto_backup_tick(AppState& state) {
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(tree_path, copy_window_tree_path(state));
  // The tree stays locked until the tick returns, because the tick works on its document.
  return backup::run_backup_tick(state, tree.document(), tree_path, false, std::nullopt);
}

std::expected<app_data::BackupRecord, std::string> auto_backup_now(AppState& state) {
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(tree_path, copy_window_tree_path(state));
  {
    // This check gives a missing data folder its own message instead of the general one below. The
    // records lock ends with the block, before run_backup_tick is given the same state.
    auto records = state.app_data.lock();
    if (records.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    if (!records->data_folder) return std::unexpected(std::string("App data folder unavailable"));
  }
  auto record = backup::run_backup_tick(state, tree.document(), tree_path, false, "now");
  // The caller asked for a backup, so a tick without a record is an error here, whereas
  // auto_backup_tick passes its result straight on.
  if (!record) return std::unexpected(std::string("Backup did not run"));
  return std::move(*record);
}

std::expected<backup::BackupStatus, std::string> backup_status(AppState& state) {
  QVL_TRY(inputs, copy_status_inputs(state));
  // Listing verifies every backup, so it runs with no lock held.
  const std::filesystem::path folder = backup::resolve_backup_folder(inputs.tree_path, inputs.prefs);
  backup::AutomaticBackupListing listing = backup::list_automatic_backups(folder, inputs.tree_path, inputs.tree_id);
  backup::BackupStatus status;
  // The preferences can be moved out only now, since resolve_backup_folder needed them above.
  status.prefs = std::move(inputs.prefs);
  status.folder = backup::path_text(folder);
  status.last = std::move(inputs.status.last);
  status.last_success = std::move(inputs.status.last_success);
  for (const auto& path : listing.backups) status.auto_backups.push_back(backup::path_text(path));
  // Backups that failed verification are reported by their problem text, apart from the paths of
  // the good ones.
  for (auto& unverified : listing.unverified) status.unverified_backups.push_back(std::move(unverified.problem));
  return status;
}

}  // namespace qvl::app::commands
