// The per-chunk rule of a download's progress events.
#include "qvl/app/updates/update_download_state.hpp"

#include <algorithm>
#include <limits>

namespace qvl::app::updates {

namespace {

// Decides which chunks of a download deserve a progress event. apply_chunk adds each chunk to a
// saturating count and says whether to report; the mark it compares against moves only when it
// says yes. With a known total the step is one whole percent, otherwise it is step_without_length
// bytes since the last report.
constexpr std::uint64_t step_without_length = 262'144;
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// floor(min(x, total) × 100 ÷ total), the product saturating.
std::uint64_t whole_percent(std::uint64_t x, std::uint64_t total) {
  const std::uint64_t capped = std::min(x, total);
  const std::uint64_t product = capped > u64_max / 100 ? u64_max : capped * 100;
  return product / total;
}

}  // namespace

UpdateProgress downloading_progress(std::string version) {
  return UpdateProgress{std::move(version), "downloading", 0, std::nullopt};
}

UpdateProgress installing_progress(std::string version) {
  return UpdateProgress{std::move(version), "installing", 0, std::nullopt};
}

bool UpdateDownloadState::apply_chunk(std::uint64_t length, std::optional<std::uint64_t> announced) {
  progress_.received = length > u64_max - progress_.received ? u64_max : progress_.received + length;
  const bool had_total = progress_.total.has_value();
  // An announced length of zero counts as unknown, which also keeps whole_percent from dividing by
  // zero.
  progress_.total = announced && *announced != 0 ? announced : std::nullopt;
  bool due = false;
  if (!progress_.total) {
    due = progress_.received - last_emitted_ >= step_without_length;
  } else if (!had_total) {
    due = true;
  } else {
    const std::uint64_t total = *progress_.total;
    // With a total of 1000, going from 104 to 109 bytes stays at 10 percent and is not due; 110
    // makes 11 and is.
    due =
        progress_.received >= total || whole_percent(progress_.received, total) != whole_percent(last_emitted_, total);
  }
  if (due) last_emitted_ = progress_.received;
  return due;
}

}  // namespace qvl::app::updates
