// Operations on the application's windows that run around a window's
// tree: the backup of a window's tree when the process ends.
#pragma once

#include <string_view>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/backup/create.hpp"

namespace qvl::app {

//! Makes `label` the calling window, holds its tree and, when a tree is
//! open, runs the on-close backup for it while holding it. Does nothing
//! when the tree lock is poisoned. `faults` reaches the backup run (tests).
void close_backup_for_window(std::string_view label, AppState& state, const backup::BackupFaults& faults = {});

}  // namespace qvl::app
