// The order of one window's calls. The main thread runs the calls that may
// change something one at a time, in the order they came; calls that only
// read run beside it, each on the thread that brought it. A window's calls
// must still take effect in the order the host received them: a read sees
// every change its window asked for before it, and none asked for after it.
//
// So each window has a line of its unfinished calls. A read starts as soon
// as no earlier call of its window that changes things is unfinished, so
// reads of one window run together. A call that changes things starts once
// every earlier call of its window is a change that has started: it is then
// queued on the main thread behind them, which runs them in that order.
// Windows never wait for each other: what one window changed reaches the
// others through the "tree-changed" event, sent once the change is committed.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qvl::app::host {

class WindowCallOrder {
 public:
  //! What a call may do.
  enum class Access : std::uint8_t {
    Reads,    //!< only reads the window's tree
    Changes,  //!< anything else: runs on the main thread
  };

  //! A call's place in its window's line.
  struct Ticket {
    std::string label;         //!< the window
    std::uint64_t number = 0;  //!< arrival order, across all windows
  };

  //! Puts a call at the end of its window's line.
  Ticket arrive(std::string_view label, Access access);

  //! Waits until the call may start, then runs `start` (which must be
  //! quick: it queues the call) while no other call of the window can
  //! start; gives false, without starting it, once `stopping` is set
  //! (checked at least every `poll`).
  bool wait_turn(const Ticket& ticket, const std::atomic<bool>& stopping, const std::function<void()>& start = {},
                 std::chrono::milliseconds poll = std::chrono::milliseconds(100));

  //! Takes the call out of its line, started or not; a second call for the
  //! same ticket does nothing.
  void finish(const Ticket& ticket);

 private:
  struct Waiting {
    std::uint64_t number;  //!< the ticket's number
    Access access;         //!< what it may do
    bool started = false;  //!< its wait is over
  };

  // The caller holds mutex_.
  bool may_start_locked(const Ticket& ticket) const;

  std::mutex mutex_;                                               //!< guards the members below
  std::condition_variable finished_;                               //!< a call left its line
  std::map<std::string, std::deque<Waiting>, std::less<>> lines_;  //!< unfinished calls per window, oldest first
  std::uint64_t next_number_ = 0;                                  //!< the next ticket's number
};

}  // namespace qvl::app::host
