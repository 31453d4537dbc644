// The front end's part in the automatic backups of the calling window's
// tree: the tick it sends every minute while a tree is open, the backup on
// demand, and the backup status. The tick and the backup on demand hold the
// tree while the archive is written; the status holds it only to copy what
// it reports and verifies the backups it lists with no lock held.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/app/app_data/records.hpp"
#include "qvl/app/backup/backup_status.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Runs an automatic backup of the calling window's tree when one is due;
//! none when nothing was due or the app-data records are unavailable. A
//! failed backup is a record with `ok` false. Fails only with "state
//! poisoned" or "no tree is open".
[[nodiscard]] std::expected<std::optional<app_data::BackupRecord>, std::string> auto_backup_tick(AppState& state);

//! Runs an automatic backup with the reason "now", whatever the schedule or
//! the off switch say; a failed backup is a record with `ok` false. Fails
//! with "state poisoned", "no tree is open", "App data folder unavailable"
//! or "Backup did not run".
[[nodiscard]] std::expected<app_data::BackupRecord, std::string> auto_backup_now(AppState& state);

//! The backup status of the calling window's tree. Fails with "state
//! poisoned" or "no tree is open"; a backup that fails to verify is listed,
//! not an error.
[[nodiscard]] std::expected<backup::BackupStatus, std::string> backup_status(AppState& state);

}  // namespace qvl::app::commands
