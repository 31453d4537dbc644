// Menu activations. The front end draws its menu bar inside the page and
// the host hands each chosen item's id to `on_menu_event`; the shell runs
// "check-updates" and "window-close-all" itself and passes every other id
// to the window that is to run it, as "menu-command" to every window (each
// page acts only on the one naming it). With no window open, a menu
// activation opens one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/commands/frame.hpp"

namespace qvl::app {

//! Runs the menu item `id`: "check-updates" starts the interactive update
//! check on the worker pool and returns at once (no "menu-command");
//! "window-close-all" closes every window; any other id goes to
//! `menu_target_window` as "menu-command" {window, id}; when no window is
//! open, a new window with an empty tree slot opens (and "windows-changed"
//! follows) and the id is dropped. Failures are dropped.
void on_menu_event(const commands::AppHandle& app, std::string_view id);

//! The window a menu activation is for: the first open window (byte order)
//! that has the focus, else the last focused window while it is open, else
//! the smallest open label in byte order; none when no window is open.
std::optional<std::string> menu_target_window(const commands::AppHandle& app);

//! Notes the window that gained the focus (nothing when its lock is
//! poisoned).
void remember_focused_window(const commands::AppHandle& app, std::string_view label);

}  // namespace qvl::app
