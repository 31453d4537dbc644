// Operations on the application's windows that run around a window's tree:
// opening a window with the title of the tree its slot holds, telling every
// window that the set of windows changed, what follows the destruction of a
// window, and the backup of a tree its window lets go of (the window
// closes, another tree takes its place, the process ends), shown on the
// host as it runs.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "qvl/app/backup/create.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::app {

//! Opens the window `label`, whose slot is prepared (an empty slot is
//! registered when it has none), titled after the slot's tree ("Quorvel"
//! without one or when its lock is poisoned), 1440 × 900, at least
//! 1024 × 640. Fails with "Could not open a new window: {}" and the host's
//! text.
[[nodiscard]] std::expected<void, std::string> open_tree_window(const commands::AppHandle& app, std::string_view label);

//! Opens a new window with an empty tree slot under the next "tree-N"
//! label and sends "windows-changed"; a window that fails to open lets its
//! label go again and gives `open_tree_window`'s text.
[[nodiscard]] std::expected<void, std::string> open_empty_window(const commands::AppHandle& app);

//! Sends "windows-changed" with the payload null to every window.
void emit_windows_changed(const commands::AppHandle& app);

//! The on-close backup of `tree`, the open tree of window `label`, which
//! the calling thread holds and lets go of (its window closes, or another
//! tree replaces it). With `host` the run is shown there ("Backing up
//! “{tree name}”", each phase a step, transient for the window) and may run
//! on a thread of the host's. `faults` reaches the backup run (tests).
void back_up_closing_tree(std::string_view label, AppState& state, store::TreeDocument& tree, host::Host* host,
                          const backup::BackupFaults& faults = {});

//! The steps before window `label` lets go of `tree` for another tree: the
//! log checkpointed and the file checked, either failure given back and the
//! tree kept, then `back_up_closing_tree`'s backup, shown as one run (the
//! check as "Checking the tree"), so a large tree's check is followed too.
[[nodiscard]] std::expected<void, store::StoreError> check_and_back_up_closing_tree(std::string_view label,
                                                                                    AppState& state,
                                                                                    store::TreeDocument& tree,
                                                                                    host::Host* host);

//! Makes `label` the calling window, holds its tree and, when a tree is
//! open, runs `back_up_closing_tree` for it while holding it. Does nothing
//! when the tree lock is poisoned.
void close_backup_for_window(std::string_view label, AppState& state, const backup::BackupFaults& faults = {},
                             host::Host* host = nullptr);

//! A window was destroyed (or failed to open): when no other window shows
//! its tree, the tree is backed up on close, checkpointed and closed; the
//! label is unregistered and "windows-changed" (null) goes to every window.
void window_closed(const commands::AppHandle& app, std::string_view label);

}  // namespace qvl::app
