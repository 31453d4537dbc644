// The request bytes the web host holds in memory at once. Each call body is
// read into memory whole before its command runs; without a bound, a few
// large bodies sent together could take more memory than the machine has.
// A call takes its share before reading its body (the announced length, or
// the largest body when the length is not announced) and gives it back
// when its answer is sent, so a share never grows and a call that holds
// one never waits for another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace qvl::app::host {

class RequestBudget {
 public:
  explicit RequestBudget(std::uint64_t total) : total_(total) {}
  RequestBudget(const RequestBudget&) = delete;
  RequestBudget& operator=(const RequestBudget&) = delete;

  //! Bytes held by one call until it goes.
  class Share {
   public:
    Share(RequestBudget& budget, std::uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
    Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
    Share& operator=(Share&&) = delete;
    ~Share();

   private:
    RequestBudget* budget_;
    std::uint64_t bytes_;
  };

  //! Waits until `bytes` (at most the total) fit beside the shares held;
  //! none when `stopping` is set first.
  [[nodiscard]] std::optional<Share> take(std::uint64_t bytes, const std::atomic<bool>& stopping);

  //! The bytes held now.
  std::uint64_t held() const;

 private:
  void give_back(std::uint64_t bytes);

  const std::uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t held_ = 0;
};

}  // namespace qvl::app::host
