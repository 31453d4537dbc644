// What the shell keeps about menus: the window that last gained the focus,
// which receives a menu activation when no window has the focus now. No
// native menus are kept: the front end draws its own menu bar.
#pragma once

#include <optional>
#include <string>

#include "qvl/app/shell/poisoning_mutex.hpp"

namespace qvl::app {

struct MenuState {
  PoisoningMutex<std::optional<std::string>> last_focused;  //!< the window that last gained the focus
};

//! A copy of the last focused window's label; none when there is none or
//! its lock is poisoned.
std::optional<std::string> last_focused_window(MenuState& menus);

}  // namespace qvl::app
