// The native host's main thread: the thread that runs GLib's main loop,
// where every GTK and WebKit call is made. It runs, one at a time and in the
// order they were handed in, the tasks anything hands it (the synchronous
// commands, the menu items, the window events, and the host's own calls
// into GTK), between the toolkit's own events.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qvl::app::host {

class GlibMainThread {
 public:
  //! The main thread is the one that makes it.
  GlibMainThread();
  //! Drops a wake-up still queued; on the main thread.
  ~GlibMainThread();
  GlibMainThread(const GlibMainThread&) = delete;
  GlibMainThread& operator=(const GlibMainThread&) = delete;

  //! Queues a task, from any thread; a task queued after `quit` never runs.
  void post(std::function<void()> task);
  //! Runs the default main context until `quit`; tasks still queued then are dropped.
  void run();
  //! Makes `run` return after the task it is running; from any thread.
  void quit();
  //! Whether `quit` has been called.
  bool quitting() const;
  //! On the main thread: runs `work` on a thread of its own and, until it
  //! has ended, the main context: the toolkit's events go on (windows are
  //! drawn), the tasks handed in wait. Works beside the main loop or after it.
  void run_beside(const std::function<void()>& work);
  //! Whether the calling thread is the main thread.
  bool on_main_thread() const { return std::this_thread::get_id() == owner_; }

 private:
  // Runs the tasks queued when it starts; a GLib idle callback.
  static int run_queued(void* self);

  const std::thread::id owner_;              //!< the main thread
  mutable std::mutex mutex_;                 //!< guards the members below
  std::deque<std::function<void()>> tasks_;  //!< waiting tasks, oldest first
  unsigned wake_source_ = 0;                 //!< the idle callback that will run the tasks, if any
  bool quitting_ = false;                    //!< run is to return
  bool holding_ = false;                     //!< run_beside runs: the tasks wait
};

}  // namespace qvl::app::host
