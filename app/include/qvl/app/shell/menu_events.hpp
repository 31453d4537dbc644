// Menu items chosen by the user. The front end draws its own menu bar and
// hands the chosen item's id to the program, which passes it back to the
// window the menu acts on as a "menu-command" event.
#pragma once

#include <string_view>

#include "qvl/app/commands/frame.hpp"

namespace qvl::app {

//! Sends "menu-command" {window, id} to every window, `window` being the
//! calling window (the one whose menu bar the item was chosen in).
void on_menu_event(const commands::AppHandle& app, std::string_view id);

}  // namespace qvl::app
