// The worker pool: every task runs, a blocked task never holds up the others,
// the pool grows only up to its limit and keeps few idle workers, a throwing
// task does not cost a worker, and the shutdown lets every task finish.
#include "qvl/app/commands/async/worker_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

namespace qvl::app::commands {
namespace {

using namespace std::chrono_literals;

// Generous: only a pool that starves a task ever waits this long.
constexpr auto patience = 20s;

// Waits until `done` holds or patience runs out; gives whether it held.
template <class Condition>
bool eventually(Condition done) {
  // Uses the steady clock, so a change of the system time neither shortens nor stretches the wait.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    // The condition is tested before the deadline in each round, so one that holds in the end
    // counts even if it came late.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(WorkerPool, RunsEveryTaskOfABurstAndKeepsFewIdleWorkers) {
  WorkerPool pool({.max_workers = 16, .max_idle = 2});
  std::atomic<int> ran = 0;
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(pool.submit("count", [&ran] { ++ran; }));
  // The counter can reach 500 while the last task is still listed as pending, so both are waited
  // for.
  ASSERT_TRUE(eventually([&] { return ran == 500 && pool.pending_tasks().empty(); }));
  EXPECT_LE(pool.worker_count(), 16u);
  // Surplus workers end some time after their last task, hence the polling instead of a single
  // look.
  EXPECT_TRUE(eventually([&] { return pool.worker_count() <= 2; }));
  pool.shutdown();
  EXPECT_EQ(ran, 500);
  EXPECT_EQ(pool.worker_count(), 0u);
}

TEST(WorkerPool, BlockedTasksDoNotStarveTheOthers) {
  WorkerPool pool({.max_workers = 64, .max_idle = 1});
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  // Each task holds its own copy of the shared future and blocks one worker. With 20 blocked, the
  // quick task below needs a 21st worker, well within the limit of 64.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(pool.submit("choose_path", [released] { released.wait(); }));

  std::promise<void> quick;
  ASSERT_TRUE(pool.submit("media_for", [&quick] { quick.set_value(); }));
  EXPECT_EQ(quick.get_future().wait_for(patience), std::future_status::ready);

  auto pending = pool.pending_tasks();
  EXPECT_EQ(std::ranges::count(pending, "choose_path"), 20);
  // Must come before the shutdown, which waits for running tasks and would otherwise never return.
  release.set_value();
  pool.shutdown();
}

TEST(WorkerPool, BeyondItsLimitATaskWaitsForAFreeWorker) {
  WorkerPool pool({.max_workers = 2, .max_idle = 2});
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  // Counts down inside the tasks, so that both workers are known to be busy before the third task
  // is handed in.
  std::latch both_started(2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pool.submit("import_gedcom", [released, &both_started] {
      both_started.count_down();
      released.wait();
    }));
  }
  both_started.wait();
  std::atomic<bool> third_ran = false;
  ASSERT_TRUE(pool.submit("media_for", [&third_ran] { third_ran = true; }));
  EXPECT_EQ(pool.worker_count(), 2u);
  // Cannot fail by bad timing: both allowed workers are held until the release below, so nothing
  // is free to run the third task.
  EXPECT_FALSE(third_ran);
  release.set_value();
  EXPECT_TRUE(eventually([&] { return third_ran.load(); }));
}

TEST(WorkerPool, AThrowingTaskLeavesItsWorkerWorking) {
  // With a limit of one worker, a thread lost to the exception or still counted after it would
  // leave the second task waiting.
  WorkerPool pool({.max_workers = 1, .max_idle = 1});
  std::promise<void> after;
  ASSERT_TRUE(pool.submit("broken", [] { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(pool.submit("next", [&after] { after.set_value(); }));
  EXPECT_EQ(after.get_future().wait_for(patience), std::future_status::ready);
  EXPECT_EQ(pool.worker_count(), 1u);
}

TEST(WorkerPool, ShutdownFinishesRunningAndWaitingTasksThenRefusesNewOnes) {
  WorkerPool pool({.max_workers = 1, .max_idle = 1});
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished = 0;
  ASSERT_TRUE(pool.submit("backup_create", [released, &finished] {
    released.wait();
    ++finished;
  }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.submit("queued", [&finished] { ++finished; }));

  // Needs its own thread because shutdown() blocks until the held task is released, which this
  // thread does later.
  std::thread closer([&pool] { pool.shutdown(); });
  // A refused task shows that the shutdown has begun. Attempts accepted before that are empty
  // tasks and do not touch the counter.
  EXPECT_TRUE(eventually([&] { return !pool.submit("late", [] {}); }));
  release.set_value();
  closer.join();
  // One released task and three queued ones make 4, so the waiting tasks ran although the shutdown
  // had started before them.
  EXPECT_EQ(finished, 4);
  EXPECT_EQ(pool.worker_count(), 0u);
}

}  // namespace
}  // namespace qvl::app::commands
