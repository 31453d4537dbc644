// Operations on the application's windows that run around a window's
// tree: the backup of a window's tree when the process ends, and what
// follows the destruction of a window.
#pragma once

#include <string_view>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/backup/create.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app {

//! Makes `label` the calling window, holds its tree and, when a tree is
//! open, runs the on-close backup for it while holding it. Does nothing
//! when the tree lock is poisoned. `faults` reaches the backup run (tests).
void close_backup_for_window(std::string_view label, AppState& state, const backup::BackupFaults& faults = {});

//! A window was destroyed (or failed to open): when no other window shows
//! its tree, the tree is backed up on close, checkpointed and closed; the
//! label is unregistered and "windows-changed" (null) goes to every window.
void window_closed(const commands::AppHandle& app, std::string_view label);

}  // namespace qvl::app
