// The menu state's look-up of the last focused window.
#include "qvl/app/shell/menu_state.hpp"

namespace qvl::app {

std::optional<std::string> last_focused_window(MenuState& menus) {
  auto held = menus.last_focused.lock();
  if (held.poisoned()) return std::nullopt;
  return *held;
}

}  // namespace qvl::app
