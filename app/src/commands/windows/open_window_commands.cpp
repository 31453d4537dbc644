// The new-window command and the preparation of the new window's slot.
#include "qvl/app/commands/windows/open_window_commands.hpp"

#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::app::commands {

// Opens a further tree window in two steps: its tree slot is prepared under a fresh label, then
// the host window is made for that label. Preparing first means a tree that cannot be opened
// leaves no window behind. A given path takes precedence over same_tree.
std::expected<void, std::string> prepare_window_tree(AppState& state, const AppHandle& app, std::string_view source,
                                                     std::string_view label, const std::optional<std::string>& path,
                                                     bool same_tree) {
  if (path) {
    // open_tree takes no label; the scope makes the new label the current window while it runs.
    const WindowScope scope(label);
    QVL_CHECK(open_tree(*path, state, app));
    return {};
  }
  if (same_tree)
    state.windows.share_window_tree(source, label);
  else
    (void)state.windows.tree_slot_for_label(label);
  return {};
}

std::expected<std::string, std::string> open_window(std::optional<std::string> path, std::optional<bool> same_tree,
                                                    const CallingWindow& window, AppState& state,
                                                    const AppHandle& app) {
  const std::string label = state.windows.next_tree_window_label();
  if (auto prepared = prepare_window_tree(state, app, window.label, label, path, same_tree.value_or(false));
      !prepared) {
    // No window exists yet, so dropping the label is enough; after a failed window creation,
    // window_closed does the clean-up.
    state.windows.unregister_window(label);
    return std::unexpected(std::move(prepared.error()));
  }
  if (auto opened = open_tree_window(app, label); !opened) {
    window_closed(app, label);
    return std::unexpected(std::move(opened.error()));
  }
  emit_windows_changed(app);
  return label;
}

}  // namespace qvl::app::commands
