// The criteria of smart filters: the subjects a criterion can look at, the
// one-pass queries that gather each subject's values for every person, how
// rows about couples, facts and links reach the persons they concern, and
// evaluate_criterion, which matches the values with the criterion's test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvl/store/store_error.hpp"

namespace qvl::store {

class TreeDocument;
struct Criterion;

//! Person ids in ascending order, each once (a sorted vector: the sets of
//! an evaluation are built whole and merged, rarely changed one by one).
using PersonIdSet = std::vector<std::int64_t>;

//! The values a subject yields, gathered in one pass: each distinct text
//! once, and per row the person and the position of its text (-1 for a
//! blank value). A tree-sized list is then a few allocations, and a text is
//! cleaned and tested once, not once per person.
class GatheredValues {
 public:
  //! `collapse`: runs of white space inside a text count as one blank.
  explicit GatheredValues(bool collapse = false) : collapse_(collapse) {}

  //! Adds a value of `person`: the text trimmed (and collapsed), blank or
  //! absent as -1.
  void add(std::int64_t person, std::optional<std::string_view> text);

  //! The distinct cleaned texts, by position.
  const std::vector<std::string>& texts() const { return texts_; }
  //! (person, text position) per value, in the order added.
  const std::vector<std::pair<std::int64_t, std::int32_t>>& rows() const { return rows_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  bool collapse_;
  std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> positions_;  // as read → position
  std::vector<std::string> texts_;
  std::vector<std::pair<std::int64_t, std::int32_t>> rows_;
};

//! At most two persons (a couple's partners, in slot order), held without
//! an allocation of its own: a tree has one per couple and per fact.
struct PersonPair {
  std::array<std::int64_t, 2> ids{};  //!< the persons, first `count` valid
  std::uint8_t count = 0;             //!< 0, 1 or 2

  void add(std::int64_t id) { ids[count++] = id; }
  const std::int64_t* begin() const { return ids.data(); }
  const std::int64_t* end() const { return ids.data() + count; }
};

//! The persons that couples and facts concern, read once per evaluation.
struct TargetPersons {
  std::unordered_map<std::int64_t, PersonPair> relationship_partners; //!< couple → partners
  std::unordered_map<std::int64_t, PersonPair> fact_owners;           //!< fact → owners
};

//! Fills an empty slot from the relationship and fact tables; a filled slot
//! stays as it is. On an SQLite error the slot stays empty.
std::expected<void, StoreError> load_target_persons(TreeDocument& doc, std::optional<TargetPersons>& slot);

//! The persons a record concerns: a person itself, a couple's partners, a
//! fact's owners; empty for anything else or an unknown id.
std::vector<std::int64_t> persons_of_target(const TargetPersons& targets, std::string_view kind, std::int64_t id);

//! The candidates whose values under the criterion's subject pass its test,
//! ascending. An empty `candidates` slot stands for every person and is
//! filled with their ids (as all_person_ids does). Fails with the value
//! test's messages, "Unknown filter subject: {}", "Unknown fact field: {}"
//! or an SQLite error; the whole tree is read for the subject even when
//! there are no candidates.
std::expected<PersonIdSet, StoreError> evaluate_criterion(TreeDocument& doc, std::optional<TargetPersons>& slot,
                                                          std::optional<PersonIdSet>& candidates,
                                                          const Criterion& criterion);

}  // namespace qvl::store
