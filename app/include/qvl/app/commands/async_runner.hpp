// The hand-over of an asynchronous command: the dispatcher gives the call and
// its handler to the runner the program installed, which runs the handler
// later on a worker thread and lets the dispatcher return at once. Until a
// runner is installed every asynchronous command answers that it is not
// available yet.
#pragma once

#include <functional>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/commands/command_table.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Runs `handler` on `call` later, on another thread. The runner owns the
//! call from then on; the handler answers it. The call's window label is not
//! the worker's scope: the runner (or the body) enters it there itself.
using AsyncRunner = std::function<void(CommandCall call, CommandHandler handler, const AppHandle& app)>;

//! Installs the runner for every later asynchronous call; an empty runner
//! puts the default back. Installed at start-up, before the first call.
void set_async_runner(AsyncRunner runner);

//! Hands an asynchronous command's call to the installed runner.
void run_async(CommandCall call, CommandHandler handler, const AppHandle& app);

}  // namespace qvl::app::commands
