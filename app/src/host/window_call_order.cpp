// The per-window order of calls that read beside the main thread.
#include "qvl/app/host/window_call_order.hpp"

#include <algorithm>

namespace qvl::app::host {

WindowCallOrder::Ticket WindowCallOrder::arrive(std::string_view label, Access access) {
  std::lock_guard lock(mutex_);
  Ticket ticket{std::string(label), next_number_++};
  auto line = lines_.find(label);
  if (line == lines_.end()) line = lines_.emplace(std::string(label), std::deque<Waiting>{}).first;
  line->second.push_back({ticket.number, access});
  return ticket;
}

bool WindowCallOrder::may_start_locked(const Ticket& ticket) const {
  const auto line = lines_.find(ticket.label);
  if (line == lines_.end()) return true;
  const std::deque<Waiting>& calls = line->second;
  const auto own = std::ranges::find(calls, ticket.number, &Waiting::number);
  if (own == calls.end()) return true;
  for (auto earlier = calls.begin(); earlier != own; ++earlier) {
    // A read waits for the changes before it; a change for the reads
    // before it and for the changes before it to be queued first.
    if (own->access == Access::Reads ? earlier->access == Access::Changes
                                     : earlier->access == Access::Reads || !earlier->started)
      return false;
  }
  return true;
}

bool WindowCallOrder::wait_turn(const Ticket& ticket, const std::atomic<bool>& stopping,
                                const std::function<void()>& start, std::chrono::milliseconds poll) {
  std::unique_lock lock(mutex_);
  while (!may_start_locked(ticket)) {
    if (stopping) return false;
    finished_.wait_for(lock, poll);
  }
  if (stopping) return false;
  if (auto line = lines_.find(ticket.label); line != lines_.end())
    for (Waiting& waiting : line->second)
      if (waiting.number == ticket.number) waiting.started = true;
  if (start) start();
  lock.unlock();
  // A started change may let the next change of its window start.
  finished_.notify_all();
  return true;
}

void WindowCallOrder::finish(const Ticket& ticket) {
  {
    std::lock_guard lock(mutex_);
    auto line = lines_.find(ticket.label);
    if (line == lines_.end()) return;
    std::erase_if(line->second, [&](const Waiting& waiting) { return waiting.number == ticket.number; });
    if (line->second.empty()) lines_.erase(line);
  }
  finished_.notify_all();
}

}  // namespace qvl::app::host
