// The undoable person edits: Add Person (with its birth, death and note),
// adding a person from names alone, editing names, sex and privacy, and
// deleting a person with everything that hangs on it. Each records one
// history step; person_snapshot is the standard before or after state of
// everything that belongs to one person.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The Add Person request: the person plus optional birth and death dates
//! (already in the store's date text) and places, and a note.
struct NewPerson {
  PersonInput person;                      //!< names, sex, private flag
  std::optional<std::string> birth_date;   //!< date text of the BIRT fact
  std::optional<std::string> birth_place;  //!< place text of the BIRT fact
  std::optional<std::string> death_date;   //!< date text of the DEAT fact
  std::optional<std::string> death_place;  //!< place text of the DEAT fact
  std::optional<std::string> note;         //!< text of a plain note
};

//! Every row that hangs on the person: the person and its names, its
//! couples with their child links and facts, its own child links and facts,
//! the kept GEDCOM lines and attachments of all of those, and the linked
//! citations. A failing read is returned (a delete must be able to restore
//! everything it removes).
[[nodiscard]] std::expected<RowSnapshot, StoreError> person_snapshot(TreeDocument& doc, std::int64_t person_id);

//! Add Person in a transaction of its own (call it outside any): checks the
//! dates, writes the person, a preferred BIRT and DEAT fact when a date or
//! place is given, the note, and the step create_person "Add person". Gives
//! the new id; on failure nothing of the request stays.
[[nodiscard]] std::expected<std::int64_t, StoreError> create_person_standalone(TreeDocument& doc,
                                                                               const NewPerson& request);

//! A person from names, sex and private flag, as step create_person "Add
//! person" inside the edit frame; gives the new id.
[[nodiscard]] std::expected<std::int64_t, StoreError> add_person_edit(TreeDocument& doc, const PersonInput& input);

//! Saves names, sex and private flag of the person as step update_person
//! "Edit person"; "person not found" when there is none.
[[nodiscard]] std::expected<void, StoreError> update_person_edit(TreeDocument& doc, std::int64_t person_id,
                                                                 const PersonInput& input);

//! Deletes the person with its couples, facts and attachments as step
//! delete_person "Delete person"; children whose preferred parent set went
//! with it get their oldest remaining link preferred. "person not found"
//! when there is none.
[[nodiscard]] std::expected<void, StoreError> delete_person_edit(TreeDocument& doc, std::int64_t person_id);

//! The deletion of delete_person_edit without a history step.
[[nodiscard]] std::expected<void, StoreError> delete_person_rows(TreeDocument& doc, std::int64_t person_id);

//! Recomputes each person's summary but keeps its updated_at; persons that
//! are gone and failures are passed over.
void refresh_person_keep_timestamp(TreeDocument& doc, std::span<const std::int64_t> person_ids);

//! undo_step, then the summaries of the step's affected persons.
[[nodiscard]] std::expected<std::optional<OpInfo>, StoreError> undo_and_refresh(TreeDocument& doc);

//! redo_step, then the summaries of the step's affected persons.
[[nodiscard]] std::expected<std::optional<OpInfo>, StoreError> redo_and_refresh(TreeDocument& doc);

}  // namespace qvl::store
