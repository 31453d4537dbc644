// The test host.
#include "qvl/app/host/fake_host.hpp"

namespace qvl::app::host {

// Recorded once under the label "*", not once per window, and even when no window exists.
void FakeHost::emit_all(std::string_view event, std::string_view payload) {
  std::lock_guard lock(mutex_);
  events_.push_back({"*", std::string(event), std::string(payload)});
}

// An event for an unknown label is dropped without a sign to the caller. The others share one list
// with emit_all, so the order between both kinds is kept.
void FakeHost::emit_to(std::string_view label, std::string_view event, std::string_view payload) {
  std::lock_guard lock(mutex_);
  if (windows_.contains(label)) events_.push_back({std::string(label), std::string(event), std::string(payload)});
}

std::expected<void, std::string> FakeHost::create_window(const WindowRequest& request) {
  std::lock_guard lock(mutex_);
  // While a failure text is set, each call fails with it and no window is added.
  if (!create_failure_.empty()) return std::unexpected(create_failure_);
  // A label already in use gets a fresh entry: the new title, and flags back at their defaults.
  windows_[request.label] = Window{request.title, {}};
  return {};
}

std::vector<std::string> FakeHost::window_labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

bool FakeHost::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

// Tells a missing window (nullopt) from one whose title is empty (an empty string).
std::optional<std::string> FakeHost::window_title(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.title;
}

bool FakeHost::set_window_title(std::string_view label, std::string_view title) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  it->second.title = std::string(title);
  return true;
}

std::optional<WindowFlags> FakeHost::window_flags(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.flags;
}

bool FakeHost::focus_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  // Focus belongs to one window at a time. The loop clears the target's flag as well, so it must
  // run before the flag is set.
  for (auto& [other, window] : windows_) window.flags.focused = false;
  it->second.flags.focused = true;
  it->second.flags.minimized = false;
  return true;
}

bool FakeHost::set_maximized(std::string_view label, bool maximized) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  it->second.flags.maximized = maximized;
  return true;
}

bool FakeHost::set_minimized(std::string_view label, bool minimized) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  it->second.flags.minimized = minimized;
  return true;
}

// Only notes the request: the window stays in the map, has_window still finds it, and a second
// close is noted again.
bool FakeHost::close_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!windows_.contains(label)) return false;
  closed_.emplace_back(label);
  return true;
}

std::expected<void, std::string> FakeHost::open_url(std::string_view url) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(url);
  return {};
}

// Shares its list with open_url, so opened() returns addresses and paths mixed, in the order of
// the calls.
std::expected<void, std::string> FakeHost::reveal_path(std::string_view path) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(path);
  return {};
}

// Does not look at the failure text, so a window can be put in place even while create_window is
// set to fail.
void FakeHost::add_window(std::string label, std::string title) {
  std::lock_guard lock(mutex_);
  windows_[std::move(label)] = Window{std::move(title), {}};
}

// Empties the list as it hands it over, so each call returns just the events since the last one;
// opened() and closed() return copies and keep theirs.
std::vector<RecordedEvent> FakeHost::take_events() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

std::vector<std::string> FakeHost::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<std::string> FakeHost::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void FakeHost::run_showing_progress(std::string_view label, std::string_view title,
                                    const std::function<void(const ProgressReport&)>& work) {
  // The work runs on the caller's thread without the lock held, so it may call the host's other
  // methods.
  ShownProgress shown{std::string(label), std::string(title), {}};
  work([&](std::string_view step, double) {
    // Repeats in a row are kept once: "copy", "copy", "sync", "copy" becomes "copy", "sync",
    // "copy". The fraction done is ignored.
    if (shown.steps.empty() || shown.steps.back() != step) shown.steps.emplace_back(step);
  });
  // Locked only now, so shown_progress() lists a run once its work has returned.
  std::lock_guard lock(mutex_);
  progress_.push_back(std::move(shown));
}

std::vector<ShownProgress> FakeHost::shown_progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

// An empty text lets create_window succeed again.
void FakeHost::fail_create_window(std::string text) {
  std::lock_guard lock(mutex_);
  create_failure_ = std::move(text);
}

}  // namespace qvl::app::host
