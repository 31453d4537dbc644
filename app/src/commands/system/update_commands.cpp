// The update check command.
#include "qvl/app/commands/system/update_commands.hpp"

#include "qvl/app/updates/update_flow.hpp"

namespace qvl::app::commands {

void check_for_updates(const AppHandle& app) { updates::run_update_check(app, true); }

}  // namespace qvl::app::commands
