// Saved smart filters: the records a filter is made of (the filter, its
// conditions and the criterion of a criteria condition), their compact
// stored form and the reading of the tree's list from the setting
// "smart_filters". Evaluation, saving and describing live beside this file
// (filter_evaluation.hpp, smart_filter_save.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! One test of a person's data: what is looked at, how it is compared.
struct Criterion {
  std::string subject;               //!< "sex", "name", … or "fact:" and a tag
  std::optional<std::string> field;  //!< part of a fact subject; none elsewhere
  std::string condition;             //!< the comparison, e.g. "equals"
  std::string value;                 //!< the operand; empty where none is taken
  bool match_all = true;             //!< "contains": every word must occur
  bool alternate = false;            //!< test all names and facts, not only primary/preferred

  bool operator==(const Criterion&) const = default;
};

//! Adds (include) or removes one person.
struct PersonCondition {
  bool include = false;        //!< add or remove
  std::int64_t person_id = 0;  //!< the person's id

  bool operator==(const PersonCondition&) const = default;
};

//! Adds every person, or empties the selection.
struct AllCondition {
  bool include = false;  //!< add everybody or remove everybody

  bool operator==(const AllCondition&) const = default;
};

//! Adds a person's ancestors with their spouses.
struct AncestorsCondition {
  std::int64_t person_id = 0;                           //!< the person whose ancestors are taken
  std::uint32_t generations = 999;                      //!< generations of ancestors
  bool preferred_parents = false;                       //!< follow only the preferred parents
  bool preferred_spouses = false;                       //!< take only each person's first spouse
  std::optional<std::uint32_t> descendant_generations;  //!< the ancestors' descendants, so deep

  bool operator==(const AncestorsCondition&) const = default;
};

//! Adds a person's descendants with their spouses.
struct DescendantsCondition {
  std::int64_t person_id = 0;  //!< the person whose descendants are taken

  bool operator==(const DescendantsCondition&) const = default;
};

//! Adds or removes the persons that meet a criterion.
struct CriteriaCondition {
  bool include = false;  //!< add or remove the matching persons
  Criterion criterion;   //!< the test

  bool operator==(const CriteriaCondition&) const = default;
};

//! One condition of a filter; the alternatives in the order of their "kind"
//! names person, all, ancestors, descendants, criteria.
struct FilterCondition
    : std::variant<PersonCondition, AllCondition, AncestorsCondition, DescendantsCondition, CriteriaCondition> {
  using variant::variant;
};

//! A saved, named list of conditions, optionally with a colour.
struct SmartFilter {
  std::int64_t id = 0;                      //!< 0 until stored
  std::string name;                         //!< listed name
  std::optional<std::string> color;         //!< colour key of its marks, or none
  std::vector<FilterCondition> conditions;  //!< applied in order

  bool operator==(const SmartFilter&) const = default;
};

//! Reads a JSON text holding an array of filters (object or array form of
//! each record). Fails with the reader's message followed by " at line {l}
//! column {c}"; no filter is returned when any one is unreadable.
[[nodiscard]] std::expected<std::vector<SmartFilter>, std::string> smart_filters_from_json(std::string_view text);

//! The compact stored form of the list: every member written, in record
//! order, optional values as null. Never fails.
std::string smart_filters_to_json(const std::vector<SmartFilter>& filters);

//! The compact JSON object of one condition ("kind" first). Never fails.
std::string filter_condition_to_json(const FilterCondition& condition);

//! The tree's saved filters in stored order; the empty list when the setting
//! has no row. An unreadable text fails with "Saved filters are unreadable: "
//! and the reader's message; SQLite failures are passed on.
[[nodiscard]] std::expected<std::vector<SmartFilter>, StoreError> load_smart_filters(TreeDocument& doc);

}  // namespace qvl::store
