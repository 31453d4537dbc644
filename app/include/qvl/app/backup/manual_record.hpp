// Recording a manual backup in the backup status of the calling window's
// tree. A manual attempt becomes the tree's `last`, and its `last_success`
// when it succeeded, so it restarts the automatic interval; the signature
// of the last automatic backup stays, so the edit count runs on.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/backup/manifest.hpp"

namespace qvl::app::backup {

//! Records the outcome of a manual backup to `out_path` (the archive's
//! manifest, or the failure's text) for the calling window's tree. Records
//! nothing when the slot's path lock is poisoned or it holds no path, or
//! when the app-data lock is poisoned; a failed write of the status file is
//! ignored. Takes the path lock, releases it, then takes the app-data lock.
void record_manual_backup(AppState& state, std::string_view out_path,
                          const std::expected<Manifest, std::string>& outcome);

}  // namespace qvl::app::backup
