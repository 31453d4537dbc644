// The commands of the front end's Window menu: list the open windows, bring
// one to the front, maximize or restore, minimize and close the calling
// window, and close them all. None touches a tree or sends an event itself;
// a closed window goes through the host's usual handling of a destroyed
// window.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/window_records.hpp"

namespace qvl::app::commands {

//! One row per registered window that is open, in window-label order: its
//! title ("Quorvel" when it cannot be read), its slot's tree path (null
//! when there is none or the lock is poisoned), whether it is the calling
//! window, and whether it shares the calling window's slot.
std::vector<WindowInfo> list_windows(AppState& state, const AppHandle& app);

//! Un-minimizes the window `label` (a failure passed over) and gives it the
//! focus. Fails with "{} is not open" for a label of no open window.
[[nodiscard]] std::expected<void, std::string> focus_window(std::string label, const AppHandle& app);

//! Restores the calling window when it is maximized, else maximizes it.
[[nodiscard]] std::expected<void, std::string> zoom_window(const CallingWindow& window, const AppHandle& app);

//! Minimizes the calling window.
[[nodiscard]] std::expected<void, std::string> minimize_window(const CallingWindow& window, const AppHandle& app);

//! Asks the calling window to close, as its close button does.
[[nodiscard]] std::expected<void, std::string> close_window(const CallingWindow& window, const AppHandle& app);

//! Asks every open window to close; refusals are passed over.
void close_all_windows(const AppHandle& app);

}  // namespace qvl::app::commands
