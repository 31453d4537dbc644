// The program's main thread: one thread that runs, one at a time and in the
// order they were handed in, the synchronous commands, the menu events and
// the window events. Anything may hand it work; only the thread inside
// `run` carries it out.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace qvl::app::host {

class MainThread {
 public:
  //! Queues a task; a task queued after `quit` never runs.
  void post(std::function<void()> task);
  //! Runs queued tasks on the calling thread until `quit`; tasks still
  //! queued then are dropped.
  void run();
  //! Makes `run` return after the task it is running.
  void quit();

 private:
  std::mutex mutex_;                         //!< guards the members below
  std::condition_variable ready_;            //!< signalled on post and quit
  std::deque<std::function<void()>> tasks_;  //!< waiting tasks, oldest first
  bool quitting_ = false;                    //!< run is to return
};

}  // namespace qvl::app::host
