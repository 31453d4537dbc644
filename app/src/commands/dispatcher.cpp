// The command entry. The table itself is generated from the command
// manifest; until it lands every name is unknown.
#include "qvl/app/commands/dispatcher.hpp"

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app::commands {

bool invoke_handler(CommandCall call, const AppHandle& app) {
  app.state.windows.remember_active_window(call.window);
  auto previous = enter_window_scope(call.window);
  call.responder.answer(CommandAnswer::error("Command " + call.command + " not found"));
  leave_window_scope(std::move(previous));
  return false;
}

}  // namespace qvl::app::commands
