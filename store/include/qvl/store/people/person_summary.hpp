// The two short records nearly every list carries: PersonSummary (a person
// in lists, trees, searches and pickers) and RelationshipRow (a couple as
// lists and the relationship editor show it), each with its row mapper.
//
// The mappers read columns by name, so any query that selects the right
// column names, in any order and with any table alias, can be mapped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/core/record_codes.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

//! The short form of a person, from the summary columns of its row.
struct PersonSummary {
  std::int64_t id = 0;                 //!< person id
  std::string display_name;            //!< best name's display text; empty when none
  core::Sex sex = core::Sex::Unknown;  //!< from the stored letter
  std::optional<std::string> birth;    //!< stored date text of the preferred birth
  std::optional<std::string> death;    //!< stored date text of the preferred death

  bool operator==(const PersonSummary&) const = default;
};

//! A relationship (couple) row as lists and the editor show it.
struct RelationshipRow {
  std::int64_t id = 0;                     //!< relationship id
  std::optional<std::int64_t> person1_id;  //!< first partner slot ("father" slot)
  std::optional<std::int64_t> person2_id;  //!< second partner slot ("mother" slot)
  std::string rel_type;                    //!< "couple" unless imported otherwise
  std::string status;                      //!< free status text
  std::string nature;                      //!< free nature text
  std::int64_t order1 = 0;                 //!< place in person1's spouse order
  std::int64_t order2 = 0;                 //!< place in person2's spouse order
  bool is_private = false;                 //!< `private`: true for any non-zero value

  bool operator==(const RelationshipRow&) const = default;
};

//! Maps a row with the columns id, display_name, sex, birth_display and
//! death_display. A NULL display_name is the empty text. A missing column or
//! a value of the wrong storage class is the access layer's error.
[[nodiscard]] std::expected<PersonSummary, StoreError> person_summary_from_row(const Row& row);

//! Maps a row with the columns id, person1_id, person2_id, rel_type, status,
//! nature, order1, order2 and private; errors as person_summary_from_row.
[[nodiscard]] std::expected<RelationshipRow, StoreError> relationship_from_row(const Row& row);

//! Writes {"id","display_name","sex","birth","death"}; absent texts as null.
void write_json(json::Writer& writer, const PersonSummary& summary);

//! Writes the nine members in declaration order ("private" for is_private).
void write_json(json::Writer& writer, const RelationshipRow& row);

}  // namespace qvl::store
