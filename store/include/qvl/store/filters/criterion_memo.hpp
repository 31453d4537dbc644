// The persons recent criteria matched, kept with the data state they were
// read in. The Filter Individuals dialog evaluates its whole condition list
// after every change, and a criterion is checked alone before it joins the
// list, so the same criteria are evaluated again and again on unchanged
// data; each pass over a large tree takes long enough to be felt.
//
// A criterion's matches depend only on the criterion and the rows, never on
// the conditions around it, so they can be taken again whenever the state
// is the one they were read in (see data_state.hpp). The most recent are
// kept, up to a number of person ids in all: a tree of a million persons
// matches a million on a broad criterion.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

#include "qvl/store/db/data_state.hpp"
#include "qvl/store/filters/filter_criteria.hpp"
#include "qvl/store/filters/smart_filters.hpp"

namespace qvl::store {

class CriterionMemo {
 public:
  //! Person ids a memo keeps by default, all matches together (32 MB).
  static constexpr std::size_t default_capacity = 4'000'000;

  explicit CriterionMemo(std::size_t capacity = default_capacity) : capacity_(capacity) {}
  CriterionMemo(const CriterionMemo&) = delete;
  CriterionMemo& operator=(const CriterionMemo&) = delete;

  //! The matches kept for the criterion in this state, or null.
  [[nodiscard]] std::shared_ptr<const PersonIdSet> find(const DataState& state, const Criterion& criterion);
  //! Keeps the matches, then drops the least recently used ones while the
  //! ids kept exceed the capacity; the newest always stay.
  void keep(const DataState& state, const Criterion& criterion, std::shared_ptr<const PersonIdSet> matches);

 private:
  struct Entry {
    DataState state;
    Criterion criterion;
    std::shared_ptr<const PersonIdSet> matches;
  };

  const std::size_t capacity_;  //!< most ids kept, but for the newest matches
  std::mutex mutex_;            //!< guards the members below
  std::list<Entry> entries_;    //!< most recently used first
  std::size_t kept_ids_ = 0;    //!< ids in all the entries' matches
};

}  // namespace qvl::store
