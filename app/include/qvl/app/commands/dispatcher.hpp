// The one road from a window to the program: the entry every call of the
// bridge goes through, and the hand-over to the command's handler.
#pragma once

#include <span>
#include <string_view>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/commands/command_table.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Runs one call on behalf of its window: remembers the window as the last
//! active one, makes its label the thread's current window label for the
//! length of the call, and hands the call to its command's handler, which
//! answers it once. A name the table does not hold (matched exactly, with
//! case) is answered "Command {name} not found" and gives false; every known
//! name gives true, also when the command failed. A command that only reads
//! runs inside a ReadOnlyTreeScope, so it may run on any thread, beside the
//! main thread's work.
bool invoke_handler(CommandCall call, const AppHandle& app);

//! Whether the program's table names `name` as a command that only reads.
bool command_reads_only(std::string_view name);

//! The same road through another table (the tests' and benchmarks' own).
bool invoke_handler(CommandCall call, const AppHandle& app, std::span<const CommandEntry> table);

}  // namespace qvl::app::commands
