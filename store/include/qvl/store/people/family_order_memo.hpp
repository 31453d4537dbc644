// The whole family-name order of a tree's persons, kept for a connection's
// rows as they were when it was worked out. No index holds that order, so
// every page of the list sorts every person, and a page deep in a large
// tree costs the whole sort; with the order kept, a page is a slice of it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "qvl/store/db/data_state.hpp"

namespace qvl::store {

class FamilyOrderMemo {
 public:
  FamilyOrderMemo() = default;
  FamilyOrderMemo(const FamilyOrderMemo&) = delete;
  FamilyOrderMemo& operator=(const FamilyOrderMemo&) = delete;

  //! The ids of `limit` persons from `offset` (a negative limit: all the
  //! rest) of the order kept for this state, or none.
  [[nodiscard]] std::optional<std::vector<std::int64_t>> page(const DataState& state, std::int64_t offset,
                                                              std::int64_t limit);
  //! Keeps the whole order of the persons in this state, in place of any other.
  void keep(const DataState& state, std::vector<std::int64_t> ordered_ids);

 private:
  std::mutex mutex_;                //!< guards the members below
  std::optional<DataState> state_;  //!< the state `ordered_ids_` belongs to
  std::vector<std::int64_t> ordered_ids_;
};

//! The slice of `ordered_ids` that a page of `limit` rows from `offset`
//! takes, as SQL's LIMIT and OFFSET take it.
[[nodiscard]] std::vector<std::int64_t> page_of(const std::vector<std::int64_t>& ordered_ids, std::int64_t offset,
                                                std::int64_t limit);

}  // namespace qvl::store
