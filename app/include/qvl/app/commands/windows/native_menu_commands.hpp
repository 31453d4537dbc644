// The command through which the front end offers its menus as a native
// menu. No native menu is built on this system: the model is read (so a
// malformed one is refused like any malformed argument) and dropped, and
// the answer false keeps the front end's in-page menu bar.
#pragma once

#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/menu_model.hpp"

namespace qvl::app::commands {

//! Drops the model and answers false; changes nothing.
bool set_native_menu(std::vector<MenuModel> menus, const CallingWindow& window, const AppHandle& app);

}  // namespace qvl::app::commands
