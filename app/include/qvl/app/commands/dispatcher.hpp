// The one road from a window to the program: the entry every call of the
// bridge goes through, and the hand-over to the command's handler.
#pragma once

#include <span>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/commands/command_table.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Runs one call on behalf of its window: remembers the window as the last
//! active one, makes its label the thread's current window label for the
//! length of the call, and hands the call to its command's handler, which
//! answers it once. A name the table does not hold (matched exactly, with
//! case) is answered "Command {name} not found" and gives false; every known
//! name gives true, also when the command failed.
bool invoke_handler(CommandCall call, const AppHandle& app);

//! The same road through another table (the tests' and benchmarks' own).
bool invoke_handler(CommandCall call, const AppHandle& app, std::span<const CommandEntry> table);

}  // namespace qvl::app::commands
