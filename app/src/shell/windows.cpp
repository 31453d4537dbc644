// The window operations around a window's tree.
#include "qvl/app/shell/windows.hpp"

#include "qvl/app/backup/policy.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app {

void close_backup_for_window(std::string_view label, AppState& state, const backup::BackupFaults& faults) {
  WindowScope scope(label);
  TreeGuard tree = lock_window_tree(state.tree);
  if (tree.poisoned() || !tree->has_value()) return;
  backup::auto_backup_on_close(state, **tree, faults);
}

void window_closed(const commands::AppHandle& app, std::string_view label) {
  AppState& state = app.state;
  if (state.windows.windows_sharing_tree(label).size() < 2) {
    close_backup_for_window(label, state);
    WindowScope scope(label);
    TreeGuard tree = lock_window_tree(state.tree);
    // The window is gone whatever the checkpoint gives; a log left behind
    // is replayed at the next open.
    if (!tree.poisoned() && tree->has_value()) (void)store::checkpoint_wal(**tree);
  }
  state.windows.unregister_window(label);
  app.host.emit_all("windows-changed", "null");
}

}  // namespace qvl::app
