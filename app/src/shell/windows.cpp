// The window operations around a window's tree.
#include "qvl/app/shell/windows.hpp"

#include "qvl/app/backup/policy.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app {

void close_backup_for_window(std::string_view label, AppState& state, const backup::BackupFaults& faults) {
  WindowScope scope(label);
  TreeGuard tree = lock_window_tree(state.tree);
  if (tree.poisoned() || !tree->has_value()) return;
  backup::auto_backup_on_close(state, **tree, faults);
}

}  // namespace qvl::app
