// The command table: every command the front end may call, by its exact
// name, with the kind of handler that serves it. The table is generated from
// the command manifest (app/commands/manifest.json); a command whose body is
// not built yet is listed without a handler.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Where a command runs.
enum class CommandKind : std::uint8_t {
  Inline,  //!< on the calling thread, run by the dispatcher itself
  Sync,    //!< on the calling thread, by its own handler
  Async,   //!< later, on a worker thread, through the asynchronous runner
};

//! A handler: decodes the call's arguments, runs the body and answers the
//! call exactly once before it returns.
using CommandHandler = void (*)(CommandCall& call, const AppHandle& app);

//! One row of the table.
struct CommandEntry {
  std::string_view name;   //!< the exact name, snake_case
  CommandKind kind;        //!< where it runs
  CommandHandler handler;  //!< null while the command's body is not built
  //! The body only reads the calling window's tree: it may run beside the
  //! main thread, on a read-only connection of its own.
  bool reads_only = false;
};

//! The rows, sorted by name (byte order).
std::span<const CommandEntry> command_table();

//! The row of exactly this name (bytes, case-sensitive), or null.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name);

}  // namespace qvl::app::commands
