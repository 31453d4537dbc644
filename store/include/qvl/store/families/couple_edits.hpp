// The undoable edits of a tree's family structure: linking a spouse,
// setting a child's parents, adding a child to a couple, removing a child's
// link, editing a parent link, editing a couple and removing one. Each runs
// in the genealogy edit frame and records one history step (its kind and
// label are named on each function) as its last write; a failure leaves no
// row, change-log entry or step behind.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/families/child_link.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The couple's row, its child links and its kept GEDCOM lines; a missing
//! couple gives empty tables. A failing read is returned.
[[nodiscard]] std::expected<RowSnapshot, StoreError> snapshot_relationship(TreeDocument& doc,
                                                                           std::int64_t relationship_id);

//! Step link_spouse "Link spouse": the couple of the person and the spouse
//! (or of the person alone), created and given the status when it is not
//! empty. Fails with "{person} and {spouse} already have couple #{id}. Edit
//! that relationship instead of attaching it again." when they have one, or
//! with the store's couple checks. Gives the couple's id.
[[nodiscard]] std::expected<std::int64_t, StoreError> link_spouse_edit(TreeDocument& doc, std::int64_t person_id,
                                                                       std::optional<std::int64_t> spouse_id,
                                                                       std::string_view status);

//! Step set_parents "Set parents": links the child to the couple of the
//! parents (created when missing) with the nature on both sides ("birth"
//! when blank). The store's parent-set checks refuse a missing or repeated
//! parent, a second link to the same parents and an ancestor cycle. Gives
//! the couple's id.
[[nodiscard]] std::expected<std::int64_t, StoreError> set_parents_edit(TreeDocument& doc, std::int64_t child_id,
                                                                       std::optional<std::int64_t> father_id,
                                                                       std::optional<std::int64_t> mother_id,
                                                                       std::string_view nature);

//! Step add_child "Add child": links the child to an existing couple as its
//! last child. "relationship not found" for a missing couple; the store's
//! parent-set checks as for set_parents_edit.
[[nodiscard]] std::expected<void, StoreError> add_child_edit(TreeDocument& doc, std::int64_t relationship_id,
                                                             std::int64_t child_id, std::string_view nature);

//! Without a history step, in a frame of its own: deletes the child's link
//! to the couple; when it was the preferred one and no other link is, the
//! child's remaining link with the lowest id becomes preferred. A missing
//! link deletes nothing. SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> unlink_child(TreeDocument& doc, std::int64_t child_id,
                                                           std::int64_t relationship_id);

//! Step remove_child "Remove child link": unlink_child after checking that
//! the link exists (the store's missing-link message).
[[nodiscard]] std::expected<void, StoreError> remove_child_edit(TreeDocument& doc, std::int64_t child_id,
                                                                std::int64_t relationship_id);

//! Step update_child_link "Edit parent link": the checked apply of `edit`
//! (natures must be nature keys). A child order below 1 fails with "Child
//! order must be a whole number of 1 or greater."; the store's link checks
//! as they are. An edit that gives nothing still records its step.
[[nodiscard]] std::expected<void, StoreError> update_child_link_edit(TreeDocument& doc, const ChildLinkEdit& edit);

//! Step update_relationship "Edit relationship": writes the given fields
//! (orders without renumbering). A status or type that is not a key of
//! its vocabulary, or an order outside 0..1000000, is refused with a text
//! naming what is allowed before anything is written. "relationship not found"
//! for a missing couple when a field is given; with none given a missing
//! couple fails with "Query returned no rows". An edit that gives nothing
//! on an existing couple still records its step.
[[nodiscard]] std::expected<void, StoreError> update_relationship_edit(TreeDocument& doc, std::int64_t relationship_id,
                                                                       std::optional<std::string_view> status,
                                                                       std::optional<std::string_view> nature,
                                                                       std::optional<std::int64_t> order1,
                                                                       std::optional<std::int64_t> order2);

//! Step delete_relationship "Remove spouse link": deletes the couple with
//! its child links, facts, their attachments and kept GEDCOM lines, all of
//! which undo brings back. "relationship not found" for a missing couple.
[[nodiscard]] std::expected<void, StoreError> delete_relationship_edit(TreeDocument& doc, std::int64_t relationship_id);

}  // namespace qvl::store
