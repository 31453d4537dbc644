// Evaluating smart-filter conditions: the conditions act in order on one
// working set, sharing per-evaluation caches (all person ids, the family
// graph, the criteria's target persons); and the colours that the saved,
// coloured smart filters give each person.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/filters/criterion_memo.hpp"
#include "qvl/store/filters/filter_criteria.hpp"
#include "qvl/store/filters/smart_filters.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The outcome of one evaluation.
struct FilterEvaluation {
  std::vector<std::int64_t> ids;          //!< selected persons, ascending
  std::vector<std::string> descriptions;  //!< one line per condition, in order

  bool operator==(const FilterEvaluation&) const = default;
};

//! The colours the coloured smart filters give one person.
struct SmartFilterMark {
  std::int64_t id = 0;              //!< person id
  std::vector<std::string> colors;  //!< colour keys in filter order, each once

  bool operator==(const SmartFilterMark&) const = default;
};

//! Applies the conditions in order to an empty working set and describes
//! each. The first failure (an SQLite error or a criterion's message) ends
//! it with no partial result; a missing person selects nobody. With a
//! memo, a criterion's matches are taken from it when it holds them for
//! the document's present state, and kept in it otherwise.
[[nodiscard]] std::expected<FilterEvaluation, StoreError> evaluate_filter_conditions(
    TreeDocument& doc, const std::vector<FilterCondition>& conditions, CriterionMemo* memo = nullptr);

//! Every person id, read on first use into `cache`; the cache's list.
[[nodiscard]] std::expected<const PersonIdSet*, StoreError> all_person_ids(TreeDocument& doc,
                                                                           std::optional<PersonIdSet>& cache);

//! Per selected person, the colours of the saved smart filters that have a
//! colour, ascending by person. A filter whose evaluation fails marks
//! nobody; only an unreadable saved list fails.
[[nodiscard]] std::expected<std::vector<SmartFilterMark>, StoreError> smart_filter_marks(TreeDocument& doc);

}  // namespace qvl::store
