// The installed runner of asynchronous commands. Until the worker pool is
// installed, each asynchronous call is answered at once.
#include "qvl/app/commands/async_runner.hpp"

#include <mutex>
#include <string>
#include <utility>

namespace qvl::app::commands {

namespace {

std::mutex runner_mutex;
AsyncRunner installed_runner;  // guarded by runner_mutex; empty: the default

void answer_not_available(CommandCall call, CommandHandler /*handler*/, const AppHandle& /*app*/) {
  call.responder.answer(CommandAnswer::error(call.command + " is not available yet"));
}

}  // namespace

void set_async_runner(AsyncRunner runner) {
  const std::lock_guard lock(runner_mutex);
  installed_runner = std::move(runner);
}

void run_async(CommandCall call, CommandHandler handler, const AppHandle& app) {
  AsyncRunner runner;
  {
    const std::lock_guard lock(runner_mutex);
    runner = installed_runner;
  }
  if (runner)
    runner(std::move(call), handler, app);
  else
    answer_not_available(std::move(call), handler, app);
}

}  // namespace qvl::app::commands
