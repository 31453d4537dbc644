// Finding persons who may be the same individual, for the duplicate tool,
// and the candidate list of the "Find Individual" window: every person with
// the texts of one chosen property, which the window matches and sorts
// itself. Both read only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! Pairs the find-duplicates command asks for when it is not told.
inline constexpr std::int64_t default_duplicate_limit = 100;

//! Two persons that may be one.
struct DuplicatePair {
  PersonSummary a;                      //!< the person with the lower id
  PersonSummary b;                      //!< the other person
  std::optional<bool> same_birth_year;  //!< equal years; false one year apart; absent when either is unknown

  bool operator==(const DuplicatePair&) const = default;
};

//! One person for the "Find Individual" window.
struct IndividualCandidate {
  std::int64_t id = 0;               //!< person id
  std::string display_name;          //!< '' when NULL
  std::optional<std::string> birth;  //!< stored birth date text
  std::optional<std::string> death;  //!< stored death date text
  std::vector<std::string> names;    //!< name property: full names and nicknames
  std::vector<std::string> dates;    //!< fact property: the facts' date texts
  std::vector<std::string> texts;    //!< fact property: the facts' places and descriptions

  bool operator==(const IndividualCandidate&) const = default;
};

//! Pairs of persons with the same surname key and given initial, birth
//! years (when both known) at most one apart: groups in key order, at most
//! the 100 lowest ids of a group, pairs by lower then higher id, at most
//! `limit` pairs (a limit below 1 counts as 1). Fails only when the
//! statement cannot be prepared; unreadable rows are left out.
[[nodiscard]] std::expected<std::vector<DuplicatePair>, StoreError> duplicate_candidates(TreeDocument& doc,
                                                                                         std::int64_t limit);

//! Every person in ascending id order with, for the property "name" (any
//! ASCII case), its full names and nicknames, preferred names first; for
//! any other property, taken as a fact tag exactly, the date texts, places
//! and descriptions of the facts of that tag that concern the person. A
//! tag that no fact type and no fact of the tree has is refused with
//! "Property must be "name" or the tag of a fact type of this tree.". The
//! first SQLite error is returned; nothing partial.
[[nodiscard]] std::expected<std::vector<IndividualCandidate>, StoreError> individual_candidate_rows(
    TreeDocument& doc, std::string_view property);

//! Writes {"a","b","same_birth_year"}.
void write_json(json::Writer& writer, const DuplicatePair& pair);

//! Writes {"id","display_name","birth","death","names","dates","texts"}.
void write_json(json::Writer& writer, const IndividualCandidate& candidate);

}  // namespace qvl::store::tools
