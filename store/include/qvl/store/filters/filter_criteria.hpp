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
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvl/core/text_map.hpp"
#include "qvl/store/filters/filter_value_test.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;
struct Criterion;

//! Person ids in ascending order, each once (a sorted vector: the sets of
//! an evaluation are built whole and merged, rarely changed one by one).
using PersonIdSet = std::vector<std::int64_t>;

//! What the values a subject yields come to per candidate, summed in the
//! one pass that reads them: each distinct text is cleaned and tested once,
//! and each value only marks its candidate's byte, so no list of rows is
//! kept and a tree's worth of sums stays small.
class GatheredValues {
 public:
  //! The marks of a candidate's byte: it has a value, a value that is not
  //! blank, and one of those passes the test.
  static constexpr std::uint8_t any_value = 1, any_present = 2, any_passed = 4;

  //! Sums for the ascending `candidates` (values of other persons are
  //! dropped), or, without them, for the persons in the order added, each
  //! once and ascending (a pass over every person). `test`: none for the
  //! conditions without a value; kept by address. `collapse`: runs of white
  //! space inside a text count as one blank.
  GatheredValues(const PersonIdSet* candidates, const ValueTest* test, bool collapse = false);

  //! Adds a value of `person`: the text trimmed (and collapsed), blank or
  //! absent as no value present.
  void add(std::int64_t person, std::optional<std::string_view> text);

  //! The persons summed when no candidates were given, in the order added.
  PersonIdSet& listed() { return listed_; }
  //! The marks per candidate (or listed person), by position.
  const std::vector<std::uint8_t>& sums() const { return sums_; }

 private:
  std::uint8_t sum_of(std::string_view text);
  std::uint8_t sum_of_cleaned(std::string_view cleaned) const;

  const PersonIdSet* candidates_;
  const ValueTest* test_;
  bool collapse_;
  // Whether a text's marks are worth remembering: its cleaning or test
  // costs more than a look-up.
  bool remembers_;
  core::TextMap<std::uint8_t> remembered_;  // as read → marks
  std::size_t at_ = 0;                      // position of the last candidate marked
  PersonIdSet listed_;
  std::vector<std::uint8_t> sums_;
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
  std::unordered_map<std::int64_t, PersonPair> relationship_partners;  //!< couple → partners
  std::unordered_map<std::int64_t, PersonPair> fact_owners;            //!< fact → owners
};

//! Fills an empty slot from the relationship and fact tables; a filled slot
//! stays as it is. On an SQLite error the slot stays empty.
[[nodiscard]] std::expected<void, StoreError> load_target_persons(TreeDocument& doc,
                                                                  std::optional<TargetPersons>& slot);

//! The persons a record concerns: a person itself, a couple's partners, a
//! fact's owners; empty for anything else or an unknown id.
std::vector<std::int64_t> persons_of_target(const TargetPersons& targets, std::string_view kind, std::int64_t id);

//! The candidates whose values under the criterion's subject pass its test,
//! ascending. An empty `candidates` slot stands for every person and is
//! filled with their ids (as all_person_ids does). Fails with the value
//! test's messages, "Unknown filter subject: {}", "Unknown fact field: {}"
//! or an SQLite error; the whole tree is read for the subject even when
//! there are no candidates.
[[nodiscard]] std::expected<PersonIdSet, StoreError> evaluate_criterion(TreeDocument& doc,
                                                                        std::optional<TargetPersons>& slot,
                                                                        std::optional<PersonIdSet>& candidates,
                                                                        const Criterion& criterion);

}  // namespace qvl::store
