// Couples (relationship rows) of a tree: reading them, finding or creating
// the couple of two persons, a person's spouse order, the status and other
// fields of a couple, deleting one, and which GEDCOM partner slot was the
// husband. The checked edits that users trigger are in family_links.hpp.
//
// Nothing here opens a transaction: multi-statement operations rely on the
// caller's savepoint for atomicity.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Which partner slot a GEDCOM family named as husband, as read.
struct HusbSlot {
  std::optional<std::int64_t> husband;  //!< person1, or person2 when the slot is 2
  std::optional<std::int64_t> wife;     //!< the other partner
  bool slot_known = false;              //!< a slot was recorded
};

//! Outcome of set_husb_slot.
enum class HusbSlotOutcome : std::uint8_t {
  Skipped,   //!< neither partner given; nothing read
  Recorded,  //!< written now, or already the same
  Conflict,  //!< a different slot was recorded; it stays
};

//! Every relationship ordered by id.
[[nodiscard]] std::expected<std::vector<RelationshipRow>, StoreError> list_relationship_rows(TreeDocument& doc);

//! One relationship; "relationship not found" when there is none.
[[nodiscard]] std::expected<RelationshipRow, StoreError> get_relationship_row(TreeDocument& doc,
                                                                              std::int64_t relationship_id);

//! The person's relationships in the person's spouse order, then by id.
[[nodiscard]] std::expected<std::vector<RelationshipRow>, StoreError> relationships_of_person(TreeDocument& doc,
                                                                                              std::int64_t person_id);

//! The couple of the two (either may be absent, matching an empty slot), in
//! either slot order; nothing when there is none.
[[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> find_couple(TreeDocument& doc,
                                                                                 std::optional<std::int64_t> first,
                                                                                 std::optional<std::int64_t> second);

//! The couple of the two, created when missing (the lower id as person1,
//! each partner one place after its last in the spouse order).
[[nodiscard]] std::expected<std::int64_t, StoreError> find_or_create_couple(TreeDocument& doc,
                                                                            std::optional<std::int64_t> first,
                                                                            std::optional<std::int64_t> second);

//! A new couple of the two even when they have one already (the lower id as
//! person1, each partner one place after its last in the spouse order).
[[nodiscard]] std::expected<std::int64_t, StoreError> create_couple(TreeDocument& doc,
                                                                    std::optional<std::int64_t> first,
                                                                    std::optional<std::int64_t> second);

//! A new relationship with both slots empty; gives its id.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_empty_relationship(TreeDocument& doc);

//! Sets the status text; a missing row is no error.
[[nodiscard]] std::expected<void, StoreError> set_relationship_status(TreeDocument& doc, std::int64_t relationship_id,
                                                                      std::string_view status);

//! Writes the given fields (none given: nothing, success); "relationship not
//! found" when no row changed.
[[nodiscard]] std::expected<void, StoreError> update_relationship_fields(
    TreeDocument& doc, std::int64_t relationship_id, std::optional<std::string_view> status,
    std::optional<std::string_view> nature, std::optional<std::int64_t> order1, std::optional<std::int64_t> order2);

//! Deletes the relationship with its facts and their attachments (child
//! links go by cascade); "relationship not found" when no row was deleted.
[[nodiscard]] std::expected<void, StoreError> delete_relationship_row(TreeDocument& doc, std::int64_t relationship_id);

//! Gives the listed relationships (repeats dropped), then the person's
//! others in their current order, the places 1, 2, 3 ...; gives the number
//! of rows changed (rows already in place are not rewritten).
[[nodiscard]] std::expected<std::int64_t, StoreError> renumber_spouse_order(
    TreeDocument& doc, std::int64_t person_id, const std::vector<std::int64_t>& ordered_ids);

//! Husband and wife of the relationship by its recorded slot; "relationship
//! not found" when there is no row.
[[nodiscard]] std::expected<HusbSlot, StoreError> read_husb_slot(TreeDocument& doc, std::int64_t relationship_id);

//! Records which slot the given husband and wife occupy; "These partners do
//! not belong to this relationship." when they do not match its slots.
[[nodiscard]] std::expected<HusbSlotOutcome, StoreError> set_husb_slot(TreeDocument& doc, std::int64_t relationship_id,
                                                                       std::optional<std::int64_t> husband,
                                                                       std::optional<std::int64_t> wife);

//! The relationship itself, then each of its facts.
[[nodiscard]] std::expected<std::vector<LinkTarget>, StoreError> relationship_fact_ids(TreeDocument& doc,
                                                                                       std::int64_t relationship_id);

//! Deletes what points at each target in note, citation_link, media_link,
//! tag_link, task and web_link, then the facts among the targets. The first
//! SQLite error is returned; earlier deletions stay until rolled back.
[[nodiscard]] std::expected<void, StoreError> delete_facts_cascade(TreeDocument& doc,
                                                                   const std::vector<LinkTarget>& targets);

//! The number of couples that married: those with a marriage fact. A couple
//! is not a marriage by being one, and a marriage whose partner is unknown
//! is one all the same.
[[nodiscard]] std::expected<std::int64_t, StoreError> count_marriages(TreeDocument& doc);

}  // namespace qvl::store
