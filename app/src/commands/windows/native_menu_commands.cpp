// The native menu command.
#include "qvl/app/commands/windows/native_menu_commands.hpp"

namespace qvl::app::commands {

bool set_native_menu(std::vector<MenuModel> /*menus*/, const CallingWindow& /*window*/, const AppHandle& /*app*/) {
  return false;
}

}  // namespace qvl::app::commands
