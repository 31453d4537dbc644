// How the running program carries out asynchronous commands: each call moves
// to a worker of the pool, runs there inside the calling window's label
// scope, and is answered exactly once, also when its handler throws or
// forgets to answer. The program owns one `AsyncCommands` for its whole run.
#pragma once

#include <iosfwd>

#include "qvl/app/commands/async/worker_pool.hpp"
#include "qvl/app/commands/async_runner.hpp"

namespace qvl::app::commands {

//! Runs one asynchronous call on this thread as a worker does: enters the
//! calling window's scope, runs the handler, leaves the scope, and answers
//! the call with an error text when the handler threw or did not answer.
void run_async_call(CommandCall& call, CommandHandler handler, const AppHandle& app);

//! The runner that hands each call to `pool`; once the pool shuts down a
//! call is answered "Quorvel is closing".
AsyncRunner worker_pool_runner(WorkerPool& pool);

//! The asynchronous runner on the program's one worker pool, installed from
//! construction until `finish`. The pool outlives this object.
class AsyncCommands {
 public:
  explicit AsyncCommands(WorkerPool& pool);
  //! Finishes, if that has not happened yet.
  ~AsyncCommands();
  AsyncCommands(const AsyncCommands&) = delete;
  AsyncCommands& operator=(const AsyncCommands&) = delete;

  //! Refuses further calls and waits for those that run or wait, shutting
  //! the pool down; first names them on `out` when there are any, so a
  //! person who closed the program knows what it still waits for.
  void finish(std::ostream& out);

 private:
  WorkerPool& pool_;
  bool finished_ = false;
};

}  // namespace qvl::app::commands
