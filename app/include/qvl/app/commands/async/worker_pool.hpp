// The worker pool of the asynchronous commands: plain threads that take
// tasks one at a time. A task may block for as long as it likes (a dialog
// waiting for the user, a long import), so the pool never makes a task wait
// behind a busy worker: when no idle worker is free it starts another one,
// up to a hard limit that only a flood of blocked tasks reaches. Idle
// workers beyond a small number end, so a burst leaves no crowd behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qvl::app::commands {

class WorkerPool {
 public:
  //! How far the pool grows and how many idle workers it keeps.
  struct Limits {
    std::size_t max_workers = 64;  //!< tasks wait in line only beyond this many busy workers
    std::size_t max_idle = 4;      //!< idle workers kept for the next tasks
  };

  WorkerPool() : WorkerPool(Limits{}) {}
  explicit WorkerPool(Limits limits);
  //! Shuts the pool down (see `shutdown`).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  //! Hands `task` to a worker; `name` says what it is while it runs. The
  //! task must not throw (what escapes is dropped to keep the worker).
  //! False, and the task not taken, once the pool is shutting down.
  [[nodiscard]] bool submit(std::string name, std::function<void()> task);

  //! The names of the tasks that run or wait, in no particular order.
  std::vector<std::string> pending_tasks() const;

  //! The number of worker threads, busy or idle.
  std::size_t worker_count() const;

  //! Refuses new tasks, lets every running and waiting task finish and
  //! joins every worker. Never called from a task of this pool.
  void shutdown();

 private:
  struct Task {
    std::string name;
    std::function<void()> run;
  };

  void work();
  bool start_worker();  // needs mutex_ held

  const Limits limits_;
  mutable std::mutex mutex_;                        //!< guards every member below
  std::condition_variable work_ready_;              //!< a task is queued, or the pool stops
  std::deque<Task> queue_;                          //!< tasks no worker has taken yet
  std::multiset<std::string> running_;              //!< names of the tasks being run
  std::map<std::thread::id, std::thread> workers_;  //!< every live worker
  std::vector<std::thread> retired_;                //!< workers that ended, still to be joined
  std::size_t idle_ = 0;                            //!< workers waiting for a task
  bool stopping_ = false;                           //!< no task is taken any more
};

}  // namespace qvl::app::commands
