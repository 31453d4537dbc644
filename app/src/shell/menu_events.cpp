// Menu activations and the window they are for.
#include "qvl/app/shell/menu_events.hpp"

#include <algorithm>
#include <vector>

#include "qvl/app/commands/windows/window_commands.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_records.hpp"
#include "qvl/app/shell/windows.hpp"

namespace qvl::app {

void remember_focused_window(const commands::AppHandle& app, std::string_view label) {
  auto held = app.state.menus.last_focused.lock();
  if (!held.poisoned()) *held = std::string(label);
}

std::optional<std::string> menu_target_window(const commands::AppHandle& app) {
  std::vector<std::string> open = app.host.window_labels();
  std::sort(open.begin(), open.end());
  for (const auto& label : open) {
    auto flags = app.host.window_flags(label);
    if (flags && flags->focused) return label;
  }
  if (auto last = last_focused_window(app.state.menus); last && app.host.has_window(*last)) return last;
  if (!open.empty()) return open.front();
  return std::nullopt;
}

void on_menu_event(const commands::AppHandle& app, std::string_view id) {
  if (id == "window-close-all") {
    commands::close_all_windows(app);
    return;
  }
  if (auto target = menu_target_window(app)) {
    app.host.emit_all("menu-command", encode_menu_command_payload({std::move(*target), std::string(id)}));
    return;
  }
  const std::string label = app.state.windows.next_tree_window_label();
  (void)app.state.windows.tree_slot_for_label(label);
  // A window that fails to open is not reported on the menu path (there is
  // no window to report it in); its label is let go again.
  if (open_tree_window(app, label))
    emit_windows_changed(app);
  else
    app.state.windows.unregister_window(label);
}

}  // namespace qvl::app
