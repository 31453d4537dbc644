// Menu activations and the window they are for.
#include "qvl/app/shell/menu_events.hpp"

#include <algorithm>
#include <vector>

#include "qvl/app/commands/async_runner.hpp"
#include "qvl/app/commands/command_table.hpp"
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

namespace {

// The menu's update check is the command `check_for_updates` without a
// caller: the same interactive flow on the worker pool, its dialogs its only
// answer, the call's own answer dropped.
void start_update_check_from_menu(const commands::AppHandle& app) {
  const commands::CommandEntry* entry = commands::find_command(commands::command_table(), "check_for_updates");
  if (entry == nullptr || entry->handler == nullptr) return;
  commands::CommandCall call{"check_for_updates",
                             menu_target_window(app).value_or(""),
                             {},
                             commands::CommandResponder([](commands::CommandAnswer) {})};
  commands::run_async(std::move(call), entry->handler, app);
}

}  // namespace

void on_menu_event(const commands::AppHandle& app, std::string_view id) {
  if (id == "check-updates") {
    start_update_check_from_menu(app);
    return;
  }
  if (id == "window-close-all") {
    commands::close_all_windows(app);
    return;
  }
  if (auto target = menu_target_window(app)) {
    app.host.emit_all("menu-command", encode_menu_command_payload({std::move(*target), std::string(id)}));
    return;
  }
  // A window that fails to open is not reported on the menu path (there is
  // no window to report it in).
  (void)open_empty_window(app);
}

}  // namespace qvl::app
