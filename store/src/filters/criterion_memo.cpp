// The memo of recent criteria's matches: a short list, searched in order.
#include "qvl/store/filters/criterion_memo.hpp"

#include <algorithm>
#include <utility>

namespace qvl::store {

// Remembers which persons matched recent criteria, so that the same criterion on the same data
// state can be answered from the list. Both methods hold the mutex, and `kept_ids_` stays the sum
// of the entries' set sizes.
std::shared_ptr<const PersonIdSet> CriterionMemo::find(const DataState& state, const Criterion& criterion) {
  std::lock_guard lock(mutex_);
  auto at = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return entry.state == state && entry.criterion == criterion; });
  if (at == entries_.end()) return nullptr;
  // Moves the entry to the front without copying it, so the longest unused ones gather at the
  // back.
  entries_.splice(entries_.begin(), entries_, at);
  return entries_.front().matches;
}

void CriterionMemo::keep(const DataState& state, const Criterion& criterion,
                         std::shared_ptr<const PersonIdSet> matches) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) {
    const bool same = entry.state == state && entry.criterion == criterion;
    if (same) kept_ids_ -= entry.matches->size();
    return same;
  });
  kept_ids_ += matches->size();
  entries_.push_front(Entry{state, criterion, std::move(matches)});
  // The newest entry stays even when it alone exceeds the capacity.
  while (kept_ids_ > capacity_ && entries_.size() > 1) {
    kept_ids_ -= entries_.back().matches->size();
    entries_.pop_back();
  }
}

}  // namespace qvl::store
