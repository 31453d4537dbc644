// The Window menu's commands over the host's windows. The host answers a
// request for a window that is not open with false; that is the only way a
// window operation fails here, and its text names the window.
#include "qvl/app/commands/windows/window_commands.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"

namespace qvl::app::commands {

namespace {

std::expected<void, std::string> done_or_not_open(bool done, std::string_view label) {
  if (!done) return std::unexpected(fmt::format("{} is not open", label));
  return {};
}

std::optional<std::string> slot_path_text(AppState& state, std::string_view label) {
  auto slot = state.windows.tree_slot_for_label(label);
  auto held = slot->path.lock();
  if (held.poisoned() || !*held) return std::nullopt;
  return backup::path_text(**held);
}

}  // namespace

std::vector<WindowInfo> list_windows(AppState& state, const AppHandle& app) {
  const std::string current = state.windows.current_window_label();
  const std::vector<std::string> sharing = state.windows.windows_sharing_tree(current);
  std::vector<WindowInfo> rows;
  for (std::string& label : state.windows.registered_window_labels()) {
    // A label whose window is gone (or not yet made) has no row: the front
    // end could not focus it.
    if (!app.host.has_window(label)) continue;
    WindowInfo row;
    row.title = app.host.window_title(label).value_or(std::string(fallback_window_title));
    row.path = slot_path_text(state, label);
    row.current = label == current;
    row.same_document = std::find(sharing.begin(), sharing.end(), label) != sharing.end();
    row.label = std::move(label);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::expected<void, std::string> focus_window(std::string label, const AppHandle& app) {
  if (!app.host.has_window(label)) return std::unexpected(fmt::format("{} is not open", label));
  // Focusing un-minimizes on every host; the explicit step is for hosts
  // that keep the two apart, and its failure does not stop the focus.
  (void)app.host.set_minimized(label, false);
  return done_or_not_open(app.host.focus_window(label), label);
}

std::expected<void, std::string> zoom_window(const CallingWindow& window, const AppHandle& app) {
  auto flags = app.host.window_flags(window.label);
  const bool maximized = flags && flags->maximized;
  return done_or_not_open(app.host.set_maximized(window.label, !maximized), window.label);
}

std::expected<void, std::string> minimize_window(const CallingWindow& window, const AppHandle& app) {
  return done_or_not_open(app.host.set_minimized(window.label, true), window.label);
}

std::expected<void, std::string> close_window(const CallingWindow& window, const AppHandle& app) {
  return done_or_not_open(app.host.close_window(window.label), window.label);
}

void close_all_windows(const AppHandle& app) {
  for (const auto& label : app.host.window_labels()) (void)app.host.close_window(label);
}

}  // namespace qvl::app::commands
