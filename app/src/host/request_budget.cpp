// The web host's bound on the request bytes held at once.
#include "host/request_budget.hpp"

#include <algorithm>
#include <chrono>

namespace qvl::app::host {

RequestBudget::Share::~Share() {
  if (budget_) budget_->give_back(bytes_);
}

std::optional<RequestBudget::Share> RequestBudget::take(std::uint64_t bytes, const std::atomic<bool>& stopping) {
  bytes = std::min(bytes, total_);
  std::unique_lock lock(mutex_);
  // Woken by each share given back, and now and then to notice a stop.
  while (held_ + bytes > total_) {
    if (stopping) return std::nullopt;
    freed_.wait_for(lock, std::chrono::milliseconds(100));
  }
  held_ += bytes;
  return Share(*this, bytes);
}

std::uint64_t RequestBudget::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void RequestBudget::give_back(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  freed_.notify_all();
}

}  // namespace qvl::app::host
