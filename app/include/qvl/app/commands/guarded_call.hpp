// Running a handler so that an exception leaving it cannot end the program.
// An exception that escapes a body is a fatal error of that body: any lock
// it held is poisoned as it unwinds, the failure is reported (with consent),
// and the call is answered with it, on whatever thread the call ran.
#pragma once

#include "qvl/app/commands/command_table.hpp"

namespace qvl::app::commands {

//! Runs `handler` on `call`; when it throws, reports the failure and, if the
//! call is still unanswered, answers "{command} failed: {what}" (or
//! "{command} failed" for an exception that is not a std::exception).
void call_guarded(CommandCall& call, CommandHandler handler, const AppHandle& app);

}  // namespace qvl::app::commands
