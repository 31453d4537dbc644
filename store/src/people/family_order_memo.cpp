// The kept family-name orders: a short list, one order per state.
#include "qvl/store/people/family_order_memo.hpp"

#include <algorithm>
#include <utility>

#include "db/name_writes.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::store {

// An empty result means names_key gave no key, so there is no state to keep or look up an order
// under. The privatized flag is part of the state beside the two key values.
std::expected<std::optional<NameOrderState>, StoreError> name_order_state(TreeDocument& doc) {
  QVL_TRY(key, names_key(doc));
  if (!key) return std::nullopt;
  return NameOrderState{key->ledger, key->changes, is_privatized(doc)};
}

// A negative limit takes the rest. With 10 ids, offset 8 and limit 5, first is 8 and last is 8 +
// min(5, 2) = 10, so two ids come back.
std::vector<std::int64_t> page_of(const std::vector<std::int64_t>& ordered_ids, std::int64_t offset,
                                  std::int64_t limit) {
  const auto size = static_cast<std::int64_t>(ordered_ids.size());
  const std::int64_t first = std::clamp<std::int64_t>(offset, 0, size);
  // Taking the minimum before adding keeps a huge limit from overflowing the sum.
  const std::int64_t last = limit < 0 ? size : first + std::min(limit, size - first);
  return {ordered_ids.begin() + first, ordered_ids.begin() + last};
}

std::optional<std::vector<std::int64_t>> FamilyOrderMemo::page(const NameOrderState& state, std::int64_t offset,
                                                               std::int64_t limit) {
  std::lock_guard lock(mutex_);
  auto at = std::ranges::find_if(orders_, [&](const Order& order) { return order.state == state; });
  if (at == orders_.end()) return std::nullopt;
  // Moves the found node to the front without copying its ids, so the back holds the order unused
  // for longest.
  orders_.splice(orders_.begin(), orders_, at);
  return page_of(orders_.front().ids, offset, limit);
}

void FamilyOrderMemo::keep(const NameOrderState& state, std::vector<std::int64_t> ordered_ids) {
  std::lock_guard lock(mutex_);
  std::erase_if(orders_, [&](const Order& order) { return order.state == state; });
  orders_.push_front(Order{state, std::move(ordered_ids)});
  // One call adds at most one order, so one pop restores the bound.
  if (orders_.size() > kept_orders) orders_.pop_back();
}

void FamilyOrderMemo::forget() {
  std::lock_guard lock(mutex_);
  orders_.clear();
}

}  // namespace qvl::store
