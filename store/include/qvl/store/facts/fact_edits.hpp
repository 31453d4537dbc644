// The undoable fact edits: adding, editing, deleting and preferring a fact of
// a person or couple, saving a person's death (which marks the person's
// ongoing couples as ended by death), and the Add Person date check. Each
// edit runs in the genealogy edit frame and records one history step.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/facts/fact.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;
struct NewPerson;

//! What saving a death changed: the fact and the couples set to "deceased".
struct DeathFactResult {
  std::int64_t id = 0;                      //!< the death fact
  std::vector<std::int64_t> relationships;  //!< couples changed, in order
};

//! Writes {"id","relationships"}.
void write_json(json::Writer& writer, const DeathFactResult& result);

//! Fails with "death date ({}) cannot be earlier than the birth date ({})"
//! (death text, birth text) when the death's upper sort key lies before the
//! birth's lower one; blank dates and date phrases pass.
[[nodiscard]] std::expected<void, StoreError> check_death_not_before_birth(const NewPerson& request);

//! The owner of a fact; "fact not found", or "bad target" for an unknown kind.
[[nodiscard]] std::expected<LinkTarget, StoreError> fact_owner(TreeDocument& doc, std::int64_t fact_id);

//! The tag of a fact; SQLite errors (no row included) are returned.
[[nodiscard]] std::expected<std::string, StoreError> fact_tag(TreeDocument& doc, std::int64_t fact_id);

//! The facts of the owner with the tag, plus the owner's person row when the
//! owner is a person.
[[nodiscard]] std::expected<RowSnapshot, StoreError> fact_group_snapshot(TreeDocument& doc, const LinkTarget& owner,
                                                                         std::string_view tag);

//! record_operation under the name the fact and merge edits use.
[[nodiscard]] std::expected<void, StoreError> record_genealogy_edit(TreeDocument& doc, std::string_view kind,
                                                                    std::string_view label,
                                                                    std::span<const std::int64_t> affected,
                                                                    const RowSnapshot& before,
                                                                    const RowSnapshot& after);

//! Adds the fact as step add_fact "Add fact"; "The selected record no
//! longer exists in this tree" for a missing owner. Gives the new id.
[[nodiscard]] std::expected<std::int64_t, StoreError> add_fact_edit(TreeDocument& doc, const FactInput& input);

//! Saves the fact as step update_fact "Edit fact"; the owner cannot change
//! ("A fact edit cannot move it to a different person or couple.").
[[nodiscard]] std::expected<void, StoreError> update_fact_edit(TreeDocument& doc, std::int64_t fact_id,
                                                               const FactInput& input);

//! Deletes the fact with its attachments as step delete_fact "Delete fact".
[[nodiscard]] std::expected<void, StoreError> delete_fact_edit(TreeDocument& doc, std::int64_t fact_id);

//! Makes the fact the preferred one of its group as step prefer_fact "Make
//! preferred fact".
[[nodiscard]] std::expected<void, StoreError> prefer_fact_edit(TreeDocument& doc, std::int64_t fact_id);

//! Deletes one fact with its attachments, handing a preference to the
//! group's lowest id; no history step. "fact not found" when there is none.
[[nodiscard]] std::expected<void, StoreError> delete_fact_row(TreeDocument& doc, std::int64_t fact_id);

//! Adds (no id) or saves a person's DEAT fact and, when a date, place or
//! description is given, sets the person's ongoing couples to "deceased";
//! one step. Refusals: "Only a person's Death fact changes relationship
//! status.", "A fact edit cannot move it to a different person or fact
//! type.", "The selected record no longer exists in this tree".
[[nodiscard]] std::expected<DeathFactResult, StoreError> save_death_fact_edit(TreeDocument& doc,
                                                                              std::optional<std::int64_t> fact_id,
                                                                              const FactInput& input);

}  // namespace qvl::store
