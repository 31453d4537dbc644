// Persons and their names: creating a person, saving its sex, private flag
// and names, asking whether it exists, reading its summary, and computing the
// person summary columns (display name, soundex, given initial, birth and
// death text, sort keys and years) from which lists, searches, the duplicate
// finder and the full-text index take their data.
//
// No other code computes those columns: every edit of a person, a name or a
// person's facts ends with refresh_person_summary. None of these operations
// opens a transaction; the caller's savepoint makes them atomic.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/core/person_name.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class PlaceResolver;

class TreeDocument;

//! The input of creating or saving a person.
struct PersonInput {
  std::vector<core::PersonName> names;  //!< in the order the user gave them
  core::Sex sex = core::Sex::Unknown;   //!< stored as its letter
  bool is_private = false;              //!< `private`, stored as 0 or 1
};

//! The most names a person keeps; later ones are ignored when saving.
inline constexpr std::size_t max_person_names = 32;

//! Creates a person with a new random guid and writes its names; gives the
//! new id. The summary columns keep their defaults: the caller runs
//! refresh_person_summary before its edit ends. Fails with the SQLite error,
//! or the Message of a failed random source (nothing is written then).
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_person(TreeDocument& doc, const PersonInput& input);

//! Saves sex, private flag and names over an existing person and refreshes
//! its summary; "person not found" when there is no such row.
[[nodiscard]] std::expected<void, StoreError> update_person_flags(TreeDocument& doc, std::int64_t person_id,
                                                                  const PersonInput& input);

//! Replaces all names of a person: at most the first 32 listed (a blank one
//! uses up a place but is not stored); a name keeps its row id only when the
//! id was this person's; when none is preferred, the lowest-id primary name
//! (else the lowest-id name) is made preferred. SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> write_person_names(TreeDocument& doc, std::int64_t person_id,
                                                                 const std::vector<core::PersonName>& names);

//! Whether a person row with this id exists; SQLite errors are returned.
[[nodiscard]] std::expected<bool, StoreError> person_exists(TreeDocument& doc, std::int64_t person_id);

//! The ids of every person, ascending (the table is walked in rowid order,
//! nothing is sorted); SQLite errors are returned.
[[nodiscard]] std::expected<std::vector<std::int64_t>, StoreError> person_ids_in_order(TreeDocument& doc);

//! The person's summary; "person not found" when there is no row.
[[nodiscard]] std::expected<PersonSummary, StoreError> get_person_summary(TreeDocument& doc, std::int64_t person_id);

//! Recomputes the nine summary columns and updated_at of the person row
//! from its best name and its preferred BIRT and DEAT facts. An id without
//! a row changes nothing and is no error; SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> refresh_person_summary(TreeDocument& doc, std::int64_t person_id);

//! One new person and the facts it is created with.
struct NewPersonRecord {
  PersonInput person;
  std::vector<FactInput> facts;  //!< in order; each becomes a fact of the new person (`owner` is not read)
  //! By name: the surname particle an exchanged file named for it (kept
  //! with the person's GEDCOM details), empty for none; the person's
  //! phonetic key is made from the surname without it.
  std::vector<std::string> surname_particles;
};

//! The ids given to one new person and to its facts.
struct CreatedPerson {
  std::int64_t id = 0;                 //!< the person
  std::vector<std::int64_t> fact_ids;  //!< in the order of the record's facts
};

//! Creates the persons in order, each with its names and facts, in a few
//! statements for many persons. The rows are exactly those of insert_person,
//! then insert_fact for each fact in order, then refresh_person_summary, one
//! person after the other: the same ids, names, preferred flags, places,
//! summary columns, full-text entries and change-log rows. Opens no
//! transaction; fails with the first SQLite error or a failed random source.
[[nodiscard]] std::expected<std::vector<CreatedPerson>, StoreError> insert_persons_with_facts(
    TreeDocument& doc, std::span<const NewPersonRecord> records);

//! insert_persons_with_facts with the places named through `places`, a
//! resolver of the same tree, so that a run of calls (an import's groups of
//! persons) looks each place text up once. The rows are the same.
[[nodiscard]] std::expected<std::vector<CreatedPerson>, StoreError> insert_persons_with_facts(
    TreeDocument& doc, PlaceResolver& places, std::span<const NewPersonRecord> records);

//! The year field of a date sort key: the eight characters after the first,
//! as a decimal integer with an optional sign; nothing for a shorter text or
//! any other character.
std::optional<std::int64_t> sort_key_year(std::string_view sort_key);

}  // namespace qvl::store
