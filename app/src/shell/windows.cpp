// The window operations around a window's tree.
#include "qvl/app/shell/windows.hpp"

#include <fmt/format.h>

#include "qvl/app/backup/policy.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/window_records.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/shell/window_title.hpp"

namespace qvl::app {

std::expected<void, std::string> open_tree_window(const commands::AppHandle& app, std::string_view label) {
  std::string title;
  std::optional<std::filesystem::path> path;
  {
    // The title is made while the new window's tree is held, and the lock
    // is let go before the host is asked for the window.
    WindowScope scope(label);
    {
      TreeGuard tree = lock_window_tree(app.state.tree);
      title = tree.poisoned() ? std::string(fallback_window_title) : window_title(*tree ? &**tree : nullptr);
    }
    if (auto held = copy_window_tree_path(app.state)) path = *held;
  }
  host::WindowRequest request;
  request.label = std::string(label);
  request.title = title;
  auto created = app.host.create_window(request);
  if (!created) return std::unexpected(fmt::format("Could not open a new window: {}", created.error()));
  const std::string labels[] = {std::string(label)};
  show_window_titles(app, app.state.titles.set(labels, title, path));
  return {};
}

std::expected<void, std::string> open_empty_window(const commands::AppHandle& app) {
  const std::string label = app.state.windows.next_tree_window_label();
  (void)app.state.windows.tree_slot_for_label(label);
  if (auto opened = open_tree_window(app, label); !opened) {
    app.state.windows.unregister_window(label);
    return opened;
  }
  emit_windows_changed(app);
  return {};
}

void emit_windows_changed(const commands::AppHandle& app) { app.host.emit_all("windows-changed", "null"); }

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
  show_window_titles(app, state.titles.forget(label));
  emit_windows_changed(app);
}

}  // namespace qvl::app
