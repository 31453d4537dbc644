// The windows of the web host. A window is a page session: the page asks for
// one on load and gets a label ("main", then "tree-N") and a random token
// that names it on every later request, so the server never takes a label
// from a page. Each window has its event streams; an event is queued on
// every stream of the windows it is for, and a stream whose reader falls too
// far behind is ended instead of holding up anyone else.
//
// A page that goes away (its close beacon, or its last stream gone) is given
// a grace period before its window is destroyed, so a reload, which presents
// the same token again, keeps its window and its tree.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/host/host.hpp"

namespace qvl::app::host {

//! The most event streams open at once in a session.
inline constexpr std::size_t max_event_streams = 64;
//! The most messages a stream holds for a reader that has not taken them.
inline constexpr std::size_t stream_queue_limit = 512;
//! How long a page that went away keeps its window.
inline constexpr std::chrono::milliseconds close_grace{5000};
//! How long a window waits for its page to connect the first time (the
//! browser may still be starting).
inline constexpr std::chrono::milliseconds first_connect_grace{30000};

//! One event stream of one window: a bounded queue of wire texts.
class EventStream {
 public:
  //! Queues one message; ends the stream when the queue is full.
  void push(std::string message);
  //! Waits at most `wait` for messages and gives them as one text (empty
  //! when none came); none once the stream has ended.
  std::optional<std::string> take(std::chrono::milliseconds wait);
  //! Ends the stream; its reader sees the end at its next take.
  void end();
  //! Whether the stream has ended.
  bool ended() const;

 private:
  mutable std::mutex mutex_;          //!< guards the members below
  std::condition_variable ready_;     //!< signalled on push and end
  std::deque<std::string> messages_;  //!< waiting wire texts, oldest first
  bool ended_ = false;                //!< no more messages will be taken
};

//! A window as a page holds it.
struct OpenedWindow {
  std::string label;  //!< "main" or "tree-N"
  std::string token;  //!< the page's key for its later requests (hex)
};

class WebWindows {
 public:
  using Clock = std::chrono::steady_clock;

  //! A table whose pages keep their windows for `grace` after going away.
  explicit WebWindows(std::chrono::milliseconds grace = close_grace) : grace_(grace) {}

  //! Opens the window for a page. A token of a window still known gives
  //! that window back (a reload, or a page claiming a window the program
  //! opened) and stops its grace period. Otherwise a new window opens:
  //! "main" when no window of that label is open, else `next_label()`.
  OpenedWindow open_for_page(std::optional<std::string_view> token, const std::function<std::string()>& next_label,
                             Clock::time_point now);
  //! Adds a window the program opened; its page has the first-connect
  //! grace to claim it. Gives its token.
  std::string add(std::string_view label, std::string_view title, Clock::time_point now);

  //! The label of the window a token names; none for an unknown token.
  std::optional<std::string> label_of(std::string_view token) const;

  //! Attaches a new event stream to the window of the token, stopping its
  //! grace period. None for an unknown token or when the session holds
  //! `max_event_streams` streams already.
  std::shared_ptr<EventStream> attach_stream(std::string_view token);
  //! Forgets a stream whose reader is gone; a window left without streams
  //! starts its grace period.
  void detach_stream(const std::shared_ptr<EventStream>& stream, Clock::time_point now);

  //! The page of the token said it is going away: its window starts its
  //! grace period. False for an unknown token.
  bool page_leaving(std::string_view token, Clock::time_point now);
  //! Removes the windows whose grace period has run out, ending their
  //! streams, and gives their labels.
  std::vector<std::string> expire(Clock::time_point now);
  //! Removes one window now, ending its streams; false when it is not open.
  bool remove(std::string_view label);
  //! Ends every stream (the server is stopping).
  void end_all_streams();

  //! Queues the wire text on every stream of the window; none: every window.
  void send(std::optional<std::string_view> label, const std::string& wire);

  //! Every open window's label.
  std::vector<std::string> labels() const;
  //! Whether a window of that label is open.
  bool contains(std::string_view label) const;
  //! The window's title.
  std::optional<std::string> title(std::string_view label) const;
  //! Sets the window's title; false when it is not open.
  bool set_title(std::string_view label, std::string_view title);
  //! The window's frame state.
  std::optional<WindowFlags> flags(std::string_view label) const;
  //! Changes the window's frame state; false when it is not open.
  bool change_flags(std::string_view label, const std::function<void(WindowFlags&)>& change);
  //! Makes the window the focused one (the one a page last acted in).
  void focus(std::string_view label);
  //! The nearest end of a grace period, if any window has one.
  std::optional<Clock::time_point> next_deadline() const;

 private:
  struct Window {
    std::string token;                                  //!< the page's key
    std::string title = "Quorvel";                      //!< last title set
    WindowFlags flags;                                  //!< frame state as the program set it
    std::vector<std::shared_ptr<EventStream>> streams;  //!< open event streams
    std::optional<Clock::time_point> close_at;          //!< end of the grace period, while one runs
  };
  std::size_t stream_count_locked() const;

  const std::chrono::milliseconds grace_;               //!< how long a page that went away keeps its window
  mutable std::mutex mutex_;                            //!< guards windows_
  std::map<std::string, Window, std::less<>> windows_;  //!< by label
};

//! The wire text of one server-sent event.
std::string event_wire(std::string_view event, std::string_view payload);

//! `bytes` random bytes as lower-case hex, from OpenSSL's generator.
std::string random_hex(std::size_t bytes);

}  // namespace qvl::app::host
