// The command entry: the window's scope around the call, the look-up by
// exact name and the hand-over by kind. A command whose body is not built
// yet is still known, and says so.
#include "qvl/app/commands/dispatcher.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "qvl/app/commands/async_runner.hpp"
#include "qvl/app/commands/guarded_call.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app::commands {

namespace {

// Hands a known call over; the call has been answered, or belongs to a task
// that will answer it, when this returns.
void dispatch(const CommandEntry& entry, CommandCall call, const AppHandle& app) {
  if (entry.handler == nullptr) {
    call.responder.answer(CommandAnswer::error(std::string(entry.name) + " is not available yet"));
    return;
  }
  if (entry.kind == CommandKind::Async) {
    run_async(std::move(call), entry.handler, app);
    return;
  }
  if (entry.reads_only) {
    const ReadOnlyTreeScope reading;
    call_guarded(call, entry.handler, app);
    return;
  }
  call_guarded(call, entry.handler, app);
}

}  // namespace

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const CommandEntry& entry, std::string_view wanted) { return entry.name < wanted; });
  return it != table.end() && it->name == name ? &*it : nullptr;
}

bool invoke_handler(CommandCall call, const AppHandle& app) {
  return invoke_handler(std::move(call), app, command_table());
}

bool command_reads_only(std::string_view name) {
  const CommandEntry* entry = find_command(command_table(), name);
  return entry != nullptr && entry->reads_only;
}

bool invoke_handler(CommandCall call, const AppHandle& app, std::span<const CommandEntry> table) {
  app.state.windows.remember_active_window(call.window);
  // The scope holds its own copy: the call, label and all, may move on to a
  // task before the scope ends.
  const WindowScope scope(call.window);
  const CommandEntry* entry = find_command(table, call.command);
  if (entry == nullptr) {
    call.responder.answer(CommandAnswer::error("Command " + call.command + " not found"));
    return false;
  }
  dispatch(*entry, std::move(call), app);
  return true;
}

}  // namespace qvl::app::commands
