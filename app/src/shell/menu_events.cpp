// Menu items chosen in a window's menu bar.
#include "qvl/app/shell/menu_events.hpp"

#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_records.hpp"

namespace qvl::app {

void on_menu_event(const commands::AppHandle& app, std::string_view id) {
  MenuCommandPayload payload{app.state.windows.current_window_label(), std::string(id)};
  app.host.emit_all("menu-command", encode_menu_command_payload(payload));
}

}  // namespace qvl::app
