// Couple and parent-link edits with their snapshots and history steps.
#include "qvl/store/families/couple_edits.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/families/family_links.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// The tables whose rows go with a removed couple or one of its facts, in the
// order the removal snapshots them.
constexpr std::array<std::string_view, 6> couple_attachment_tables = {"note",     "citation_link", "media_link",
                                                                      "tag_link", "task",          "web_link"};

// Adds the rows of one read to the snapshot under the table's name.
[[nodiscard]] std::expected<void, StoreError> add_rows(RowSnapshot& snapshot, TreeDocument& doc, std::string_view table,
                                                       std::string_view clause, Params params) {
  // The read finishes before the merge, so a failed read leaves the snapshot as it was.
  QVL_TRY(part, snapshot_rows(doc, table, clause, params));
  merge_snapshot(snapshot, std::move(part));
  return {};
}

// The largest spouse order a couple may be given. Sorting numbers a
// person's couples from 1; the bound leaves room for any real count and
// keeps the next order (the highest plus one) far from overflow.
constexpr std::int64_t highest_spouse_order = 1'000'000;

// Refuses, before anything is written, a status or type outside the lists
// the relationship screens offer and an order outside 0..the bound.
[[nodiscard]] std::expected<void, StoreError> check_relationship_fields(std::optional<std::string_view> status,
                                                                        std::optional<std::string_view> nature,
                                                                        std::optional<std::int64_t> order1,
                                                                        std::optional<std::int64_t> order2) {
  // An unset field is not checked, so a caller can change one field without supplying the others.
  if (status && !is_vocabulary_key(couple_statuses(), *status))
    return std::unexpected(StoreError::message(vocabulary_refusal("Relationship status", couple_statuses())));
  if (nature && !is_vocabulary_key(couple_types(), *nature))
    return std::unexpected(StoreError::message(vocabulary_refusal("Relationship type", couple_types())));
  // Both orders follow one rule, and both ends of the range pass: 0 and 1000000 are accepted, -1
  // and 1000001 are refused.
  for (const std::optional<std::int64_t>& order : {order1, order2})
    if (order && (*order < 0 || *order > highest_spouse_order))
      return std::unexpected(
          StoreError::message(fmt::format("Spouse order must be a whole number from 0 to {}.", highest_spouse_order)));
  return {};
}

// Both partner slots of a couple, 0 for an empty one; no row is the access
// layer's no-rows error.
[[nodiscard]] std::expected<std::array<std::int64_t, 2>, StoreError> partner_slots(TreeDocument& doc,
                                                                                   std::int64_t relationship_id) {
  using Slots = std::array<std::int64_t, 2>;
  // COALESCE gives get_i64 a number to read where a slot is NULL, so both columns can be read as
  // required integers.
  return query_row<Slots>(doc, "SELECT COALESCE(person1_id,0), COALESCE(person2_id,0) FROM relationship WHERE id=?1",
                          {relationship_id}, [](const Row& row) -> std::expected<Slots, StoreError> {
                            QVL_TRY(first, row.get_i64(0));
                            QVL_TRY(second, row.get_i64(1));
                            return Slots{first, second};
                          });
}

// Holds child_link rows alone, which is enough for the edits that leave the couple's own row
// untouched.
[[nodiscard]] std::expected<RowSnapshot, StoreError> child_rows(TreeDocument& doc, std::string_view clause,
                                                                Params params) {
  return snapshot_rows(doc, "child_link", clause, params);
}

}  // namespace

// Collects the couple's row, its child links and the extra rows kept for it. The edits below call
// it around their writes, so that a history step holds both states. The couple's facts and
// attachments are not part of it, which is why delete_relationship_edit adds those itself.
std::expected<RowSnapshot, StoreError> snapshot_relationship(TreeDocument& doc, std::int64_t relationship_id) {
  RowSnapshot snapshot = RowSnapshot::object();
  QVL_CHECK(add_rows(snapshot, doc, "relationship", "id = ?1", {relationship_id}));
  QVL_CHECK(add_rows(snapshot, doc, "child_link", "relationship_id = ?1", {relationship_id}));
  QVL_TRY(extra, snapshot_gedcom_extra(doc, "relationship", relationship_id));
  merge_snapshot(snapshot, std::move(extra));
  return snapshot;
}

// Creates a couple for a person, with or without a spouse, and records it as one history step. The
// before state is an empty object, because the couple did not exist until this edit.
std::expected<std::int64_t, StoreError> link_spouse_edit(TreeDocument& doc, std::int64_t person_id,
                                                         std::optional<std::int64_t> spouse_id,
                                                         std::string_view status) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    // Asked before the write, so a pair that already has a couple gets an error naming that
    // couple's number instead of a second row.
    QVL_TRY(existing, find_couple(d, person_id, spouse_id));
    if (existing)
      return std::unexpected(StoreError::message(
          fmt::format("{} and {} already have couple #{}. Edit that relationship instead of attaching it again.",
                      person_name_label(d, person_id), person_name_label(d, spouse_id), *existing)));
    QVL_TRY(couple, link_spouse_relationship(d, person_id, spouse_id, status));
    // This has to follow the insert, since the couple's id is not known before it.
    QVL_TRY(after, snapshot_relationship(d, couple));
    std::vector<std::int64_t> affected = {person_id};
    if (spouse_id) affected.push_back(*spouse_id);
    QVL_CHECK(record_operation(d, "link_spouse", "Link spouse", affected, RowSnapshot::object(), after));
    return couple;
  });
}

// Places a child under the couple made of the two given parents. Both checks run first, so a
// refused combination ends the edit before the snapshot and the write.
std::expected<std::int64_t, StoreError> set_parents_edit(TreeDocument& doc, std::int64_t child_id,
                                                         std::optional<std::int64_t> father_id,
                                                         std::optional<std::int64_t> mother_id,
                                                         std::string_view nature) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_CHECK(validate_couple_members(d, father_id, mother_id));
    QVL_CHECK(check_parent_set_unique(d, child_id, father_id, mother_id, std::nullopt));
    QVL_TRY(existing, find_couple(d, father_id, mother_id));
    // Stays empty when the parents have no couple yet, which makes the couple appear as new in the
    // history step. For an existing couple it holds the row and child links as they were before
    // the child joined.
    RowSnapshot before = RowSnapshot::object();
    if (existing) {
      QVL_TRY(rows, snapshot_relationship(d, *existing));
      before = std::move(rows);
    }
    // The after snapshot uses the id returned here, so it follows whichever couple the child was
    // really placed under.
    QVL_TRY(couple, set_parents_validated(d, child_id, father_id, mother_id, nature));
    QVL_TRY(after, snapshot_relationship(d, couple));
    const std::int64_t affected[] = {child_id};
    QVL_CHECK(record_operation(d, "set_parents", "Set parents", affected, before, after));
    return couple;
  });
}

// Adds a child to an existing couple. The couple is read first, because its two partners are what
// the parent-set check needs.
std::expected<void, StoreError> add_child_edit(TreeDocument& doc, std::int64_t relationship_id, std::int64_t child_id,
                                               std::string_view nature) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(couple, get_relationship_row(d, relationship_id));
    QVL_CHECK(check_parent_set_unique(d, child_id, couple.person1_id, couple.person2_id, std::nullopt));
    // One clause serves both snapshots, so they describe the same link. It can be this narrow
    // because add_child_link inserts one row and changes no other.
    constexpr std::string_view link = "child_id=?1 AND relationship_id=?2";
    QVL_TRY(before, child_rows(d, link, {child_id, relationship_id}));
    QVL_CHECK(add_child_link(d, relationship_id, child_id, nature));
    QVL_TRY(after, child_rows(d, link, {child_id, relationship_id}));
    const std::int64_t affected[] = {child_id};
    return record_operation(d, "add_child", "Add child", affected, before, after);
  });
}

// Removes one link and, if it was the preferred one, passes the flag to another link of the same
// child. It records no history step of its own; remove_child_edit wraps it with the validation and
// the snapshots.
std::expected<void, StoreError> unlink_child(TreeDocument& doc, std::int64_t child_id, std::int64_t relationship_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // The flag must be read before the delete, because it goes with the row. A link that is not
    // there counts as not preferred, so no flag moves.
    QVL_TRY(flag, query_first_row<bool>(d, "SELECT preferred FROM child_link WHERE child_id=?1 AND relationship_id=?2",
                                        {child_id, relationship_id}, [](const Row& row) { return row.get_bool(0); }));
    const bool was_preferred = flag.value_or(false);
    QVL_CHECK(
        execute_sql(d, "DELETE FROM child_link WHERE child_id=?1 AND relationship_id=?2", {child_id, relationship_id}));
    // The flag goes to the remaining link with the lowest id: if links 4, 7 and 9 belong to the
    // child and 4 was preferred, removing 4 marks 7. A false ?2 makes the statement match nothing,
    // as does a child with no links left, and NOT EXISTS prevents a second preferred link.
    QVL_CHECK(execute_sql(d,
                          "UPDATE child_link SET preferred=1 WHERE id=(SELECT id FROM child_link WHERE child_id=?1 "
                          "ORDER BY id LIMIT 1) AND ?2 AND NOT EXISTS(SELECT 1 FROM child_link WHERE child_id=?1 "
                          "AND preferred=1)",
                          {child_id, was_preferred}));
    return {};
  });
}

// Removes a child from a couple as one history step, with the validation ahead of the first
// snapshot so that a refused removal records nothing.
std::expected<void, StoreError> remove_child_edit(TreeDocument& doc, std::int64_t child_id,
                                                  std::int64_t relationship_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_CHECK(validate_child_link_edit(d, child_id, relationship_id, std::nullopt, std::nullopt, std::nullopt));
    // All the child's links: the preferred flag may move to another one.
    QVL_TRY(before, child_rows(d, "child_id = ?1", {child_id}));
    QVL_CHECK(unlink_child(d, child_id, relationship_id));
    QVL_TRY(after, child_rows(d, "child_id = ?1", {child_id}));
    const std::int64_t affected[] = {child_id};
    return record_operation(d, "remove_child", "Remove child link", affected, before, after);
  });
}

// Puts the check of the user's order and the history step around update_child_link_validated. Both
// snapshots must use the same scope and the same four parameters, or a row covered by one of them
// alone would look added or removed.
std::expected<void, StoreError> update_child_link_edit(TreeDocument& doc, const ChildLinkEdit& edit) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // The store's own check lets 0 through; a user-chosen place starts at 1.
    if (edit.child_order && *edit.child_order <= 0)
      return std::unexpected(StoreError::message("Child order must be a whole number of 1 or greater."));
    // The edited link, all the child's links when the preferred flag moves
    // here, all the couple's links when its children are renumbered.
    constexpr std::string_view scope = "(child_id=?1 AND (?3 OR relationship_id=?2)) OR (relationship_id=?2 AND ?4)";
    // An unset flag and a flag set to false both give false here, since neither touches the
    // child's other links.
    const bool moves_flag = edit.preferred == true;
    // For child 5 in couple 2, an edit of the nature alone snapshots that one link. Setting an
    // order adds the links of the couple's other children, because the renumbering can rewrite
    // each of them.
    const bool renumbers = edit.child_order.has_value();
    QVL_TRY(before, child_rows(d, scope, {edit.child_id, edit.relationship_id, moves_flag, renumbers}));
    QVL_CHECK(update_child_link_validated(d, edit));
    QVL_TRY(after, child_rows(d, scope, {edit.child_id, edit.relationship_id, moves_flag, renumbers}));
    const std::int64_t affected[] = {edit.child_id};
    return record_operation(d, "update_child_link", "Edit parent link", affected, before, after);
  });
}

// Changes the status, type or spouse orders of a couple. The fields are checked before the edit is
// opened, so a refused value causes no snapshot, write or history step.
std::expected<void, StoreError> update_relationship_edit(TreeDocument& doc, std::int64_t relationship_id,
                                                         std::optional<std::string_view> status,
                                                         std::optional<std::string_view> nature,
                                                         std::optional<std::int64_t> order1,
                                                         std::optional<std::int64_t> order2) {
  QVL_CHECK(check_relationship_fields(status, nature, order1, order2));
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(before, snapshot_relationship(d, relationship_id));
    QVL_CHECK(update_relationship_fields(d, relationship_id, status, nature, order1, order2));
    QVL_TRY(after, snapshot_relationship(d, relationship_id));
    // Both slots, 0 for an empty one, so undo and redo refresh both partners.
    QVL_TRY(partners, partner_slots(d, relationship_id));
    return record_operation(d, "update_relationship", "Edit relationship", partners, before, after);
  });
}

// Removes a couple along with its facts and what is attached to them. All that belongs in the
// before state has to be collected ahead of the delete, because afterwards the reads would no
// longer find it.
std::expected<void, StoreError> delete_relationship_edit(TreeDocument& doc, std::int64_t relationship_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // The full list is needed for the attachments, while the fact ids picked out of it serve the
    // fact rows and their kept lines.
    QVL_TRY(targets, relationship_fact_ids(d, relationship_id));
    std::vector<std::int64_t> fact_ids;
    for (const LinkTarget& target : targets)
      if (target.kind == core::TargetKind::Fact) fact_ids.push_back(target.id);
    QVL_TRY(before, snapshot_relationship(d, relationship_id));
    // The ids are bound as one JSON array, such as [3,8], which json_each turns into rows. The
    // statement text stays the same for any number of facts, and a couple without facts gives [],
    // which matches no row.
    QVL_CHECK(
        add_rows(before, d, "fact", "id IN (SELECT value FROM json_each(?1))", {nlohmann::json(fact_ids).dump()}));
    QVL_CHECK(snapshot_attachments(before, d, targets, couple_attachment_tables));
    // The couple's own kept lines are already there; the facts' join them.
    for (std::int64_t fact_id : fact_ids) {
      QVL_TRY(extra, snapshot_gedcom_extra(d, "fact", fact_id));
      // Appending row by row extends the setting rows already collected for the couple instead of
      // replacing them.
      for (RowObject& row : extra["setting"]) before["setting"].push_back(std::move(row));
    }
    // The last read of the old state is behind this line; a new kind of row to restore must be
    // added to the snapshot above it.
    QVL_CHECK(delete_relationship_row(d, relationship_id));
    // Works from the before snapshot, so the after state covers the same rows without a new search
    // that would start from the deleted couple.
    QVL_TRY(after, reread_snapshot(d, before));
    return record_operation(d, "delete_relationship", "Remove spouse link", {}, before, after);
  });
}

}  // namespace qvl::store
