// When an automatic backup is due, and one tick of the mechanism: read the
// preferences, compare the tree with its state at the last successful
// automatic backup, run the backup when a trigger fires ("close",
// "interval", "edits", or a forced "now"), and record the outcome in the
// tree's backup status. A tree unchanged since its last successful automatic
// backup, whose backup file still exists, is never backed up again
// automatically. Closing a tree and ending the process run a closing tick
// for each open tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/backup/backup_prefs.hpp"
#include "qvl/app/backup/create.hpp"

namespace qvl::store {
class TreeDocument;
}
namespace qvl::app::host {
class Host;
}

namespace qvl::app::backup {

//! The tree's state as the policy compares it.
struct TreeChangeSignature {
  std::string modified_at;     //!< metadata "modified_at"; empty when missing or unreadable
  std::int64_t change_id = 0;  //!< highest change-log id; 0 when unreadable

  bool operator==(const TreeChangeSignature&) const = default;
};

//! The tree's signature; never fails.
TreeChangeSignature tree_change_signature(store::TreeDocument& tree);

//! The trigger that makes a backup due now ("close", "interval" or
//! "edits"), or none: off switch, unchanged guard, closing, interval since
//! the last success, then edits since the last automatic one.
std::optional<std::string> backup_due_reason(store::TreeDocument& tree, const BackupPrefs& prefs,
                                             const app_data::TreeBackupStatus& status, bool closing, std::uint64_t now);

//! One tick for the open tree at `tree_path`: gives the record of the
//! backup attempted, or none when none was due, the application has no
//! app-data folder or its app-data lock is poisoned. A forced reason skips
//! the due rule. The caller holds the tree's lock; the app-data lock is
//! taken only to read the preferences and status and to record the outcome,
//! never during the backup. Never fails: a failed backup is a record with
//! `ok` false. A record made while the app-data lock became poisoned is
//! returned unrecorded.
std::optional<app_data::BackupRecord> run_backup_tick(AppState& state, store::TreeDocument& tree,
                                                      const std::filesystem::path& tree_path, bool closing,
                                                      std::optional<std::string_view> forced_reason,
                                                      const BackupFaults& faults = {},
                                                      const BackupProgress& progress = {});

//! The backup of a tree that is being closed or replaced: a closing tick
//! for the calling window's tree path. The caller holds the tree's lock and
//! passes its open tree; the path lock is taken and released before the
//! tick. Nothing happens when the path lock is poisoned or the slot holds
//! no path. Every failure is swallowed; the outcome reaches only the
//! backup status. `progress` hears the run, when one is due.
void auto_backup_on_close(AppState& state, store::TreeDocument& tree, const BackupFaults& faults = {},
                          const BackupProgress& progress = {});

//! At process exit: the on-close backup of every open tree, one window per
//! distinct tree, one tree after the other, each shown on `host` when given.
//! Never fails.
void auto_backup_open_trees_at_exit(AppState& state, const BackupFaults& faults = {}, host::Host* host = nullptr);

}  // namespace qvl::app::backup
