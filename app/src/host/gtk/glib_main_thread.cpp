// The GLib main loop as the program's main thread.
#include "qvl/app/host/glib_main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <utility>

namespace qvl::app::host {

GlibMainThread::GlibMainThread() : owner_(std::this_thread::get_id()) {}

GlibMainThread::~GlibMainThread() {
  std::lock_guard lock(mutex_);
  if (wake_source_ != 0) g_source_remove(wake_source_);
}

void GlibMainThread::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (quitting_) return;
  tasks_.push_back(std::move(task));
  if (wake_source_ == 0 && !holding_) {
    // Safe from any thread; it wakes the loop.
    wake_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GlibMainThread::run_queued, this, nullptr);
  }
}

// Only the tasks that were waiting when it began run, so a task that posts
// another lets the toolkit's events in between.
int GlibMainThread::run_queued(void* raw) {
  auto& self = *static_cast<GlibMainThread*>(raw);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(self.mutex_);
    self.wake_source_ = 0;
    // Queued before run_beside began: they wait until it has ended.
    if (self.holding_) return G_SOURCE_REMOVE;
    batch.swap(self.tasks_);
  }
  for (auto& task : batch) {
    if (self.quitting()) break;
    task();
  }
  return G_SOURCE_REMOVE;
}

// The flag is read between iterations rather than through a GMainLoop, so a
// quit that comes before the loop has started is not lost.
void GlibMainThread::run() {
  while (!quitting()) g_main_context_iteration(nullptr, TRUE);
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

void GlibMainThread::run_beside(const std::function<void()>& work) {
  {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  std::atomic<bool> done{false};
  std::thread helper([&] {
    work();
    done = true;
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  helper.join();
  std::lock_guard lock(mutex_);
  holding_ = false;
  if (!tasks_.empty() && wake_source_ == 0 && !quitting_)
    wake_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GlibMainThread::run_queued, this, nullptr);
}

void GlibMainThread::quit() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  g_main_context_wakeup(nullptr);
}

bool GlibMainThread::quitting() const {
  std::lock_guard lock(mutex_);
  return quitting_;
}

}  // namespace qvl::app::host
