// The main thread's task queue.
#include "qvl/app/host/main_thread.hpp"

#include <utility>

namespace qvl::app::host {

void MainThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (quitting_) return;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void MainThread::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return quitting_ || !tasks_.empty(); });
      // Quitting is tested before the queue, so tasks still waiting are dropped unrun rather than
      // finished first.
      if (quitting_) {
        tasks_.clear();
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, so a task may itself call `post` or `quit` without
    // deadlocking.
    task();
  }
}

void MainThread::quit() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  ready_.notify_all();
}

}  // namespace qvl::app::host
