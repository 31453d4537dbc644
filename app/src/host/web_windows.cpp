// The web host's window table and event streams.
#include "qvl/app/host/web_windows.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qvl/app/shell/window_labels.hpp"

namespace qvl::app::host {

namespace {

// Tokens are compared in constant time: a page of another site cannot time
// its guesses, but a local process could.
bool same_token(std::string_view a, std::string_view b) {
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both sides; it
  // returns 0 only when every byte matches.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The window of a token in either a const or a mutable table.
template <class Windows>
auto find_token(Windows& windows, std::string_view token) {
  // The table is keyed by label, so a token is found by scanning it. The iterator points into the
  // table, so callers hold mutex_ for as long as they use it.
  return std::ranges::find_if(windows, [&](const auto& entry) { return same_token(entry.second.token, token); });
}

}  // namespace

// Queues one message for the reader waiting in take(). The limit counts messages, not bytes: the
// push that finds stream_queue_limit of them waiting ends the stream and drops them all. The lock
// is released before the notify, so a woken reader can take it at once.
void EventStream::push(std::string message) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    if (messages_.size() >= stream_queue_limit) {
      // A reader this far behind is stuck; its page reconnects and reloads
      // what it shows, which costs less than keeping every event for it.
      ended_ = true;
      messages_.clear();
    } else {
      messages_.push_back(std::move(message));
    }
  }
  ready_.notify_all();
}

// Returns everything queued, joined in order: "a" and "b" come back as "ab". An empty string means
// the wait ran out with nothing to send, while nullopt means the stream has ended. Ending wins
// over queued messages, which are then not delivered.
std::optional<std::string> EventStream::take(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // The predicate is also tested before sleeping, so a message pushed before this call is not
  // missed.
  ready_.wait_for(lock, wait, [&] { return ended_ || !messages_.empty(); });
  if (ended_) return std::nullopt;
  std::string text;
  for (auto& message : messages_) text += message;
  messages_.clear();
  return text;
}

void EventStream::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  ready_.notify_all();
}

bool EventStream::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

// Takes no lock itself; the caller must hold mutex_, as attach_stream does.
std::size_t WebWindows::stream_count_locked() const {
  std::size_t count = 0;
  for (const auto& [label, window] : windows_) count += window.streams.size();
  return count;
}

// A known token gets its own window back, so a reload keeps its label. Otherwise a new window is
// made, named main_window_label when that is free and by next_label() when not. next_label runs
// with mutex_ held, so it must not wait for a thread that needs this table.
OpenedWindow WebWindows::open_for_page(std::optional<std::string_view> token,
                                       const std::function<std::string()>& next_label, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (token) {
    if (auto it = find_token(windows_, *token); it != windows_.end()) {
      // A reloaded page connects its stream right after; one still
      // connected keeps the window open by itself.
      if (it->second.streams.empty()) {
        it->second.close_at = now + grace_;
      } else {
        it->second.close_at.reset();
      }
      return {it->first, it->second.token};
    }
  }
  std::string label = windows_.contains(main_window_label) ? next_label() : std::string(main_window_label);
  Window window;
  window.token = random_hex(16);
  // No stream is connected yet, so the window starts with a deadline; attach_stream clears it, or
  // expire removes the window.
  window.close_at = now + first_connect_grace;
  auto [it, inserted] = windows_.insert_or_assign(std::move(label), std::move(window));
  // The label was moved into the table, so the result is read from the entry.
  return {it->first, it->second.token};
}

std::string WebWindows::add(std::string_view label, std::string_view title, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Window window;
  window.token = random_hex(16);
  window.title = std::string(title);
  window.close_at = now + first_connect_grace;
  auto [it, inserted] = windows_.insert_or_assign(std::string(label), std::move(window));
  return it->second.token;
}

std::optional<std::string> WebWindows::label_of(std::string_view token) const {
  std::lock_guard lock(mutex_);
  auto it = find_token(windows_, token);
  if (it == windows_.end()) return std::nullopt;
  return it->first;
}

// Returns null for an unknown token, or when the streams of all windows together have reached
// max_event_streams. Connecting cancels any pending close, including one set by page_leaving.
std::shared_ptr<EventStream> WebWindows::attach_stream(std::string_view token) {
  std::lock_guard lock(mutex_);
  auto it = find_token(windows_, token);
  if (it == windows_.end() || stream_count_locked() >= max_event_streams) return nullptr;
  auto stream = std::make_shared<EventStream>();
  it->second.streams.push_back(stream);
  it->second.close_at.reset();
  return stream;
}

// Losing its last stream starts a window's grace period. A deadline already set by page_leaving
// stands, so the disconnect that follows does not push it back. If the window is already gone, the
// stream is just ended.
void WebWindows::detach_stream(const std::shared_ptr<EventStream>& stream, Clock::time_point now) {
  stream->end();
  std::lock_guard lock(mutex_);
  for (auto& [label, window] : windows_) {
    if (std::erase(window.streams, stream) != 0 && window.streams.empty() && !window.close_at) {
      window.close_at = now + grace_;
    }
  }
}

bool WebWindows::page_leaving(std::string_view token, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = find_token(windows_, token);
  if (it == windows_.end()) return false;
  it->second.close_at = now + grace_;
  return true;
}

// Removes windows whose deadline has come, one equal to now included, and returns their labels.
// Ending the streams wakes their readers, whose shared pointers keep the stream objects alive
// after the erase.
std::vector<std::string> WebWindows::expire(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> gone;
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second.close_at && *it->second.close_at <= now) {
      for (auto& stream : it->second.streams) stream->end();
      gone.push_back(it->first);
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

bool WebWindows::remove(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  for (auto& stream : it->second.streams) stream->end();
  windows_.erase(it);
  return true;
}

// The ended streams stay listed, and count towards the limit, until detach_stream takes them out.
void WebWindows::end_all_streams() {
  std::lock_guard lock(mutex_);
  for (auto& [label, window] : windows_) {
    for (auto& stream : window.streams) stream->end();
  }
}

// Without a label, the message goes to every window. A window with no stream connected misses it,
// as nothing is stored for later.
void WebWindows::send(std::optional<std::string_view> label, const std::string& wire) {
  std::lock_guard lock(mutex_);
  for (auto& [name, window] : windows_) {
    if (label && name != *label) continue;
    for (auto& stream : window.streams) stream->push(wire);
  }
}

std::vector<std::string> WebWindows::labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

bool WebWindows::contains(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

std::optional<std::string> WebWindows::title(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.title;
}

bool WebWindows::set_title(std::string_view label, std::string_view title) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  it->second.title = std::string(title);
  return true;
}

std::optional<WindowFlags> WebWindows::flags(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.flags;
}

// The change runs under the lock on the stored flags, so no other update can fall between its read
// and its write.
bool WebWindows::change_flags(std::string_view label, const std::function<void(WindowFlags&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  change(it->second.flags);
  return true;
}

// At most one window is focused; an unknown label leaves none focused.
void WebWindows::focus(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (auto& [name, window] : windows_) window.flags.focused = name == label;
}

// Gives the earliest time at which expire would have work, or nullopt when no window is due to
// close.
std::optional<WebWindows::Clock::time_point> WebWindows::next_deadline() const {
  std::lock_guard lock(mutex_);
  std::optional<Clock::time_point> nearest;
  for (const auto& [label, window] : windows_) {
    if (window.close_at && (!nearest || *window.close_at < *nearest)) nearest = window.close_at;
  }
  return nearest;
}

// Builds one server-sent event, ended by the blank line. The payload must be a single line, since
// a line break inside it would end the data field early.
std::string event_wire(std::string_view event, std::string_view payload) {
  std::string wire = "event: ";
  wire.append(event);
  wire += "\ndata: ";
  wire.append(payload);
  wire += "\n\n";
  return wire;
}

// Each byte gives two digits, high half first: 0xaf becomes "af", and 16 bytes make a 32-character
// token.
std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  // Without random bytes no secret can be made; nothing would be safe to
  // serve, so this is not a state the program can go on from.
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) std::abort();
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes * 2);
  for (unsigned char byte : raw) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0x0f];
  }
  return hex;
}

}  // namespace qvl::app::host
