// The runner of asynchronous commands on the worker pool.
#include "qvl/app/commands/async/async_commands.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "qvl/app/commands/guarded_call.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app::commands {

namespace {

constexpr const char* closing_text = "Quorvel is closing";

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace

void run_async_call(CommandCall& call, CommandHandler handler, const AppHandle& app) {
  {
    const WindowScope scope(call.window);
    call_guarded(call, handler, app);
  }
  // A handler that forgot to answer: the spent responder answers for it as
  // it is dropped, after the scope was left.
  call.responder = CommandResponder();
}

AsyncRunner worker_pool_runner(WorkerPool& pool) {
  return [&pool](CommandCall call, CommandHandler handler, const AppHandle& app) {
    // Shared, because a pool task is copyable; only the task uses it once
    // it is queued.
    auto queued = std::make_shared<CommandCall>(std::move(call));
    std::string name = queued->command;
    const bool taken =
        pool.submit(std::move(name), [queued, handler, handle = app] { run_async_call(*queued, handler, handle); });
    if (!taken) queued->responder.answer(CommandAnswer::error(closing_text));
  };
}

AsyncCommands::AsyncCommands(WorkerPool& pool) : pool_(pool) { set_async_runner(worker_pool_runner(pool_)); }

AsyncCommands::~AsyncCommands() {
  if (!finished_) finish(std::cerr);
  set_async_runner(nullptr);
}

void AsyncCommands::finish(std::ostream& out) {
  finished_ = true;
  if (const auto pending = pool_.pending_tasks(); !pending.empty())
    out << "Waiting for the running commands to finish: " << joined(pending) << std::endl;
  pool_.shutdown();
}

}  // namespace qvl::app::commands
