// The order of a window's calls: reads of one window run together, a read
// waits for its window's earlier changes to finish, a change for the earlier
// reads to finish and the earlier changes to be queued; other windows never
// wait; a stop ends every wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "qvl/app/host/window_call_order.hpp"

namespace qvl::app::host {
namespace {

using namespace std::chrono_literals;
using Access = WindowCallOrder::Access;

class WindowCallOrderTest : public ::testing::Test {
 protected:
  // Whether the call may start now: its wait ends at once.
  bool starts_now(const WindowCallOrder::Ticket& ticket) {
    // The wait runs on its own thread because a call that may not start would otherwise block the
    // test itself.
    auto started = std::async(std::launch::async, [&] { return order.wait_turn(ticket, stopping, {}, 5ms); });
    // No answer within 150ms counts as "not now". The stop flag then ends the wait, and it is
    // cleared only after the thread has returned, since an earlier reset could be missed by the
    // waiter and leave it waiting. A ticket whose wait was stopped keeps its place, so a test can
    // ask about it again later.
    if (started.wait_for(150ms) == std::future_status::ready) return started.get();
    stopping = true;
    started.wait();
    stopping = false;
    return false;
  }

  WindowCallOrder order;
  // Atomic because the waiting thread reads it while the test thread writes it.
  std::atomic<bool> stopping{false};
};

TEST_F(WindowCallOrderTest, EachCallStartsOnlyWhenTheRuleAllows) {
  struct Case {
    const char* name;
    std::vector<Access> earlier;  // unfinished calls of the same window, oldest first
    Access access;
    bool starts;
  };
  const Case cases[] = {
      {"a lone read", {}, Access::Reads, true},
      {"a lone change", {}, Access::Changes, true},
      {"a read beside earlier reads", {Access::Reads, Access::Reads}, Access::Reads, true},
      {"a read after a change", {Access::Changes}, Access::Reads, false},
      {"a read after a change and a read", {Access::Changes, Access::Reads}, Access::Reads, false},
      {"a change after a read", {Access::Reads}, Access::Changes, false},
      {"a change after a change not yet queued", {Access::Changes}, Access::Changes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new order for each case, so that no ticket of one row counts as an earlier call for the
    // next.
    WindowCallOrder fresh;
    std::vector<WindowCallOrder::Ticket> before;
    // The earlier calls have arrived but never take their turn, so a change among them is neither
    // queued nor finished.
    for (Access access : c.earlier) before.push_back(fresh.arrive("main", access));
    const auto ticket = fresh.arrive("main", c.access);
    std::atomic<bool> stop{false};
    auto started = std::async(std::launch::async, [&] { return fresh.wait_turn(ticket, stop, {}, 5ms); });
    const bool ready = started.wait_for(150ms) == std::future_status::ready;
    EXPECT_EQ(ready, c.starts);
    // Once the earlier calls finish, every call starts.
    for (const auto& earlier : before) fresh.finish(earlier);
    // A call that had to wait is still waiting on this same future. Finishing a change that never
    // took its turn releases it too; the five seconds merely bound a failing run.
    ASSERT_EQ(started.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(started.get());
  }
}

TEST_F(WindowCallOrderTest, AReadAfterAChangeStartsWhenTheChangeFinishesNotBefore) {
  const auto change = order.arrive("main", Access::Changes);
  const auto read = order.arrive("main", Access::Reads);
  const auto later_change = order.arrive("main", Access::Changes);
  // Taking its turn does not finish the change. The read therefore stays blocked until finish is
  // called, which is what the next three lines tell apart.
  EXPECT_TRUE(starts_now(change));
  EXPECT_FALSE(starts_now(read));
  order.finish(change);
  EXPECT_TRUE(starts_now(read));
  EXPECT_FALSE(starts_now(later_change)) << "a change waits for the read before it";
  order.finish(read);
  order.finish(read);  // a second finish changes nothing
  EXPECT_TRUE(starts_now(later_change));
}

TEST_F(WindowCallOrderTest, ChangesOfOneWindowAreQueuedInTurnWithoutWaitingForEachOther) {
  const auto first = order.arrive("main", Access::Changes);
  const auto second = order.arrive("main", Access::Changes);
  // Asked while the first change has arrived but has not had its turn.
  EXPECT_FALSE(starts_now(second)) << "a change was queued before an earlier one";
  std::vector<int> queued;
  // The callback runs as part of taking the turn, so the list records the order in which the
  // changes are queued. Neither change is finished yet when the second gets its turn.
  EXPECT_TRUE(order.wait_turn(first, stopping, [&] { queued.push_back(1); }));
  EXPECT_TRUE(order.wait_turn(second, stopping, [&] { queued.push_back(2); })) << "it waited for the first to finish";
  EXPECT_EQ(queued, (std::vector<int>{1, 2}));
  // The read arrives behind both changes. Finishing the first is not enough, because the second is
  // queued but still unfinished.
  const auto read = order.arrive("main", Access::Reads);
  order.finish(first);
  EXPECT_FALSE(starts_now(read)) << "a read ran before a change of its window finished";
}

TEST_F(WindowCallOrderTest, OtherWindowsNeverWait) {
  // This change starts and is never finished, so a later read of "main" would be held back while
  // the calls of the other two windows go ahead.
  const auto change = order.arrive("main", Access::Changes);
  EXPECT_TRUE(starts_now(change));
  EXPECT_TRUE(starts_now(order.arrive("tree-1", Access::Reads)));
  EXPECT_TRUE(starts_now(order.arrive("tree-2", Access::Changes)));
}

TEST_F(WindowCallOrderTest, AStopEndsAWaitWithoutStartingTheCall) {
  // The change never takes its turn, so nothing but the stop can end the read's wait.
  order.arrive("main", Access::Changes);
  const auto read = order.arrive("main", Access::Reads);
  auto waited = std::async(std::launch::async, [&] { return order.wait_turn(read, stopping, {}, 5ms); });
  // Gives the thread time to be inside its wait when the flag changes. If it comes late the result
  // is still false, as the change blocks the read either way.
  std::this_thread::sleep_for(20ms);
  stopping = true;
  ASSERT_EQ(waited.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(waited.get());
}

}  // namespace
}  // namespace qvl::app::host
