// The kept family-name order: one order, for one state.
#include "qvl/store/people/family_order_memo.hpp"

#include <algorithm>
#include <utility>

namespace qvl::store {

std::vector<std::int64_t> page_of(const std::vector<std::int64_t>& ordered_ids, std::int64_t offset,
                                  std::int64_t limit) {
  const auto size = static_cast<std::int64_t>(ordered_ids.size());
  const std::int64_t first = std::clamp<std::int64_t>(offset, 0, size);
  const std::int64_t last = limit < 0 ? size : first + std::min(limit, size - first);
  return {ordered_ids.begin() + first, ordered_ids.begin() + last};
}

std::optional<std::vector<std::int64_t>> FamilyOrderMemo::page(const DataState& state, std::int64_t offset,
                                                               std::int64_t limit) {
  std::lock_guard lock(mutex_);
  if (state_ != state) return std::nullopt;
  return page_of(ordered_ids_, offset, limit);
}

void FamilyOrderMemo::keep(const DataState& state, std::vector<std::int64_t> ordered_ids) {
  std::lock_guard lock(mutex_);
  state_ = state;
  ordered_ids_ = std::move(ordered_ids);
}

}  // namespace qvl::store
