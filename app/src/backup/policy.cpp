// The due rule and the tick. The signature and the edit count read the
// tree's own connection; a failing read falls back to empty text and 0.
// The on-close and exit runs keep the lock order of every backup body: the
// tree (held by the caller), then its path (released before the tick),
// then the app-data record (held only around reading and recording).
#include "qvl/app/backup/policy.hpp"

#include <nlohmann/json.hpp>

#include <system_error>

#include "qvl/app/backup/auto_backup.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::backup {
namespace fs = std::filesystem;

namespace {

// Decides whether a tree needs an automatic backup, runs it and records the outcome.
// run_backup_tick() copies preferences and status under the app-data lock, asks
// backup_due_reason() unless a reason is forced, runs the backup with that lock released, then
// locks again to record. The due rule compares the tree's present change signature with the one
// stored after the last success. Closing a tree goes through the same tick, with the interval and
// edit rules left out.
bool names_regular_file(const std::optional<std::string>& path) {
  if (!path) return false;
  std::error_code error;
  return fs::is_regular_file(fs::status(*path, error));
}

// Counts only log rows of entity 'edit' with an id above `change_id`. A failure at any step gives
// 0, so it cannot trigger an "edits" backup.
std::int64_t edits_since(store::TreeDocument& tree, std::int64_t change_id) {
  auto statement = tree.cached("SELECT COUNT(*) FROM change_log WHERE id > ?1 AND entity = 'edit'");
  if (!statement) return 0;
  if (!(*statement)->bind(change_id)) return 0;
  auto row = (*statement)->step();
  if (!row || !*row) return 0;
  return (*statement)->row().get_i64(0).value_or(0);
}

}  // namespace

TreeChangeSignature tree_change_signature(store::TreeDocument& tree) {
  TreeChangeSignature signature;
  if (auto modified = store::read_metadata(tree, "modified_at"); modified && *modified)
    signature.modified_at = **modified;
  // COALESCE turns the NULL that MAX gives for an empty log into 0.
  signature.change_id = store::query_count(tree, "SELECT COALESCE(MAX(id),0) FROM change_log").value_or(0);
  return signature;
}

std::optional<std::string> backup_due_reason(store::TreeDocument& tree, const BackupPrefs& prefs,
                                             const app_data::TreeBackupStatus& status, bool closing,
                                             std::uint64_t now) {
  if (!prefs.enabled) return std::nullopt;
  const TreeChangeSignature signature = tree_change_signature(tree);
  // Every part must hold: both stored signature values exist and match, and the last successful
  // backup is still a regular file. If that file was deleted, an unchanged tree can become due
  // again.
  const bool unchanged = status.modified_at && *status.modified_at == signature.modified_at && status.change_id &&
                         *status.change_id == signature.change_id && status.last_success &&
                         names_regular_file(status.last_success->path);
  if (unchanged) return std::nullopt;
  // On closing, only the on_close preference counts; the interval and the edit count are not
  // looked at.
  if (closing) return prefs.on_close ? std::optional<std::string>("close") : std::nullopt;
  // Without an earlier success the time counts from 0, so any ordinary interval has already
  // passed.
  const std::uint64_t since = status.last_success ? status.last_success->time : 0;
  // A clock set back gives 0 here; the unsigned subtraction would otherwise wrap to a huge elapsed
  // time.
  const std::uint64_t elapsed = now >= since ? now - since : 0;
  // An interval of 30 needs 1800 elapsed; 0 turns this rule off.
  if (prefs.interval_minutes != 0 && elapsed >= prefs.interval_minutes * 60) return "interval";
  if (prefs.after_edits != 0) {
    // With no stored change id the count starts at 0. The sign test below comes before the cast,
    // which would turn a negative count into a very large one.
    const std::int64_t edits = edits_since(tree, status.change_id.value_or(0));
    if (edits >= 0 && static_cast<std::uint64_t>(edits) >= prefs.after_edits) return "edits";
  }
  return std::nullopt;
}

std::optional<app_data::BackupRecord> run_backup_tick(AppState& state, store::TreeDocument& tree,
                                                      const fs::path& tree_path, bool closing,
                                                      std::optional<std::string_view> forced_reason,
                                                      const BackupFaults& faults, const BackupProgress& progress) {
  BackupPrefs prefs;
  app_data::TreeBackupStatus status;
  {
    // The lock ends with this block, so the backup runs on copies and does not block other users
    // of the app data.
    auto app_data = state.app_data.lock();
    if (app_data.poisoned() || !app_data->data_folder) return std::nullopt;
    prefs = read_backup_prefs(app_data->user_prefs);
    status = app_data::backup_status_for_tree(*app_data, tree_path.string());
  }
  const std::uint64_t now = app_data::unix_now();
  std::string reason;
  // A forced reason skips the whole due rule, including its `enabled` test and the unchanged test.
  if (forced_reason) {
    reason = std::string(*forced_reason);
  } else {
    auto due = backup_due_reason(tree, prefs, status, closing, now);
    if (!due) return std::nullopt;
    reason = std::move(*due);
  }
  // Taken before the backup runs: a change logged during it makes the next comparison differ
  // instead of passing as backed up.
  const TreeChangeSignature signature = tree_change_signature(tree);
  app_data::BackupRecord record = run_automatic_backup(tree, tree_path, prefs, reason, now, faults, progress);
  {
    auto app_data = state.app_data.lock();
    if (app_data.poisoned()) return record;
    std::optional<app_data::BackupSignature> stored;
    // Only a success hands on a signature; after a failure the state must not be noted as saved.
    if (record.ok) stored = app_data::BackupSignature{signature.modified_at, signature.change_id};
    app_data::update_backup_status(*app_data, tree_path.string(), record, stored);
  }
  return record;
}

void auto_backup_on_close(AppState& state, store::TreeDocument& tree, const BackupFaults& faults,
                          const BackupProgress& progress) {
  std::filesystem::path tree_path;
  {
    TreePathGuard path = lock_window_tree(state.tree_path);
    // A tree without a path has no file to back up, so closing it skips the tick.
    if (path.poisoned() || !path->has_value()) return;
    tree_path = **path;
  }
  (void)run_backup_tick(state, tree, tree_path, true, std::nullopt, faults, progress);
}

void auto_backup_open_trees_at_exit(AppState& state, const BackupFaults& faults, host::Host* host) {
  for (const std::string& label : state.windows.window_per_open_tree())
    close_backup_for_window(label, state, faults, host);
}

}  // namespace qvl::app::backup
