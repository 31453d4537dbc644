// The growing worker pool. A worker that ends while the pool runs cannot
// join itself, so it moves its thread to the retired list and the next
// submit (or the shutdown) joins it.
#include "qvl/app/commands/async/worker_pool.hpp"

#include <system_error>
#include <utility>

#include "qvl/app/updates/crash_reports.hpp"

namespace qvl::app::commands {

WorkerPool::WorkerPool(Limits limits) : limits_(limits) {}

WorkerPool::~WorkerPool() { shutdown(); }

bool WorkerPool::submit(std::string name, std::function<void()> task) {
  std::vector<std::thread> ended;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back({std::move(name), std::move(task)});
    // Idle workers that were woken but have not taken their task yet still
    // count as idle, and their tasks are still queued: one idle worker for
    // each queued task means someone is on the way to this one.
    if (idle_ >= queue_.size()) {
      work_ready_.notify_one();
    } else if (workers_.size() < limits_.max_workers && !start_worker() && workers_.empty()) {
      // Nobody will ever run it.
      queue_.pop_back();
      return false;
    }
    ended.swap(retired_);
  }
  for (auto& thread : ended) thread.join();
  return true;
}

bool WorkerPool::start_worker() {
  try {
    std::thread thread([this] { work(); });
    const auto id = thread.get_id();
    workers_.emplace(id, std::move(thread));
    return true;
  } catch (const std::system_error&) {
    // The system has no thread to spare: the task waits for a busy worker.
    return false;
  }
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Enough idle workers wait already; also a worker started for a task
    // that another one took.
    if (!stopping_ && queue_.empty() && idle_ >= limits_.max_idle) {
      auto self = workers_.extract(std::this_thread::get_id());
      retired_.push_back(std::move(self.mapped()));
      return;
    }
    ++idle_;
    work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, and nothing is left to do
    {
      Task task = std::move(queue_.front());
      queue_.pop_front();
      const auto running = running_.insert(task.name);
      lock.unlock();
      try {
        task.run();
      } catch (...) {
        // The task broke its promise not to throw: a fatal error, reported;
        // the worker carries on.
        updates::capture_panic({updates::PanicInfo::Payload::Other, {}, std::nullopt});
      }
      // What the task held goes before the lock is taken again: dropping a
      // command call may still answer it.
      task.run = nullptr;
      lock.lock();
      running_.erase(running);
    }
  }
}

std::vector<std::string> WorkerPool::pending_tasks() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names(running_.begin(), running_.end());
  for (const auto& task : queue_) names.push_back(task.name);
  return names;
}

std::size_t WorkerPool::worker_count() const {
  const std::lock_guard lock(mutex_);
  return workers_.size();
}

void WorkerPool::shutdown() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    work_ready_.notify_all();
    // From now on no worker touches these lists: each ends once the queue
    // is empty.
    for (auto& [id, thread] : workers_) threads.push_back(std::move(thread));
    workers_.clear();
    for (auto& thread : retired_) threads.push_back(std::move(thread));
    retired_.clear();
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace qvl::app::commands
