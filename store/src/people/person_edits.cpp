// Person edits with their snapshots and history steps.
#include "qvl/store/people/person_edits.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/facts/fact_edits.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Joins ids with commas, so 3 and 7 give "3,7". An empty list gives an empty string, which is why
// callers test the list before building an IN clause from it.
std::string id_list(const std::vector<std::int64_t>& ids) {
  std::string out;
  for (std::int64_t id : ids) {
    if (!out.empty()) out += ',';
    out += std::to_string(id);
  }
  return out;
}

// Appends the rows of one read to the table's array.
[[nodiscard]] std::expected<void, StoreError> append_rows(TreeDocument& doc, RowSnapshot& snapshot,
                                                          std::string_view table, std::string_view clause,
                                                          Params params) {
  QVL_TRY(rows, rows_as_json(doc, table, clause, params));
  // Indexing creates the entry on first use, and it is turned into an array even when the read
  // found no rows. Later reads of the same table append to it, as the two child_link and two fact
  // reads in person_snapshot do.
  nlohmann::json& list = snapshot[std::string(table)];
  if (!list.is_array()) list = nlohmann::json::array();
  for (RowObject& row : rows) list.push_back(std::move(row));
  return {};
}

// Text that is only white space counts as absent, the same as no value. The result is a copy,
// because the trimmed view points into the caller's string.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view t = core::trim_white_space(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// The small snapshot, for edits that touch only the person and its name rows. with_extra also
// takes the person's gedcom-extra setting row.
[[nodiscard]] std::expected<RowSnapshot, StoreError> person_rows(TreeDocument& doc, std::int64_t person_id,
                                                                 bool with_extra) {
  RowSnapshot snapshot = RowSnapshot::object();
  QVL_CHECK(append_rows(doc, snapshot, "person", "id=?1", {person_id}));
  QVL_CHECK(append_rows(doc, snapshot, "person_name", "person_id=?1", {person_id}));
  if (with_extra) {
    std::string name = fmt::format("gedcom-extra:person:{}", person_id);
    QVL_CHECK(append_rows(doc, snapshot, "setting", "name=?1", {SqlParam(name)}));
  }
  return snapshot;
}

}  // namespace

// Gathers the person and what hangs off it in dependency order: couple ids first, then the rows
// found through them, then facts. Those ids together form the target list that drives the setting,
// attachment and citation reads. One row can appear twice in child_link if both reads match it.
std::expected<RowSnapshot, StoreError> person_snapshot(TreeDocument& doc, std::int64_t person_id) {
  RowSnapshot snapshot = RowSnapshot::object();
  QVL_TRY(couples,
          query_id_column(doc, "SELECT id FROM relationship WHERE person1_id=?1 OR person2_id=?1", {person_id}));
  std::string couple_ids = id_list(couples);
  QVL_CHECK(append_rows(doc, snapshot, "person", "id = ?1", {person_id}));
  QVL_CHECK(append_rows(doc, snapshot, "person_name", "person_id = ?1", {person_id}));
  QVL_CHECK(append_rows(doc, snapshot, "relationship", "person1_id=?1 OR person2_id=?1", {person_id}));
  QVL_CHECK(append_rows(doc, snapshot, "child_link", "child_id = ?1", {person_id}));
  if (!couples.empty())
    QVL_CHECK(append_rows(doc, snapshot, "child_link", "relationship_id IN (" + couple_ids + ")", {}));
  QVL_CHECK(append_rows(doc, snapshot, "fact", "target_kind='person' AND target_id=?1", {person_id}));
  if (!couples.empty())
    QVL_CHECK(
        append_rows(doc, snapshot, "fact", "target_kind='relationship' AND target_id IN (" + couple_ids + ")", {}));
  std::vector<LinkTarget> targets = {{core::TargetKind::Person, person_id}};
  // Has to follow both fact reads, so that facts of the person and of the couples become targets.
  // A fact row without a readable id is left out.
  for (const auto& row : snapshot["fact"])
    if (auto id = json_row_id(row)) targets.push_back({core::TargetKind::Fact, *id});
  for (std::int64_t id : couples) targets.push_back({core::TargetKind::Relationship, id});
  snapshot["setting"] = nlohmann::json::array();
  for (const LinkTarget& target : targets) {
    std::string name = fmt::format("gedcom-extra:{}:{}", core::target_kind_text(target.kind), target.id);
    QVL_CHECK(append_rows(doc, snapshot, "setting", "name=?1", {SqlParam(name)}));
  }
  QVL_CHECK(snapshot_attachments(snapshot, doc, targets, record_attachment_tables));
  // targets starts with the person, so there is at least one term and the WHERE clause is never
  // empty.
  std::vector<std::string> terms;
  for (const LinkTarget& target : targets)
    terms.push_back(fmt::format("(target_kind='{}' AND target_id={})", core::target_kind_text(target.kind), target.id));
  QVL_TRY(citations,
          query_id_column(doc, "SELECT DISTINCT citation_id FROM citation_link WHERE " + join_texts(terms, " OR "), {},
                          StatementSource::Plain));
  // Citations are reached through their links. DISTINCT above keeps one that is cited by two
  // targets from being read twice.
  if (!citations.empty()) QVL_CHECK(append_rows(doc, snapshot, "citation", "id IN (" + id_list(citations) + ")", {}));
  return snapshot;
}

// Creates the person, birth and death facts and an optional note in one transaction, recorded as a
// single history step. The date check runs before the transaction opens, and an error at any later
// step returns before the commit.
std::expected<std::int64_t, StoreError> create_person_standalone(TreeDocument& doc, const NewPerson& request) {
  QVL_CHECK(check_death_not_before_birth(request));
  QVL_TRY(transaction, Transaction::begin(doc));
  QVL_TRY(id, insert_person(doc, request.person));
  QVL_CHECK(refresh_person_summary(doc, id));
  struct Event {
    const char* tag;
    // References into the request, which outlives the loop, so the texts are not copied.
    const std::optional<std::string>& date;
    const std::optional<std::string>& place;
  };
  for (const Event& event : {Event{"BIRT", request.birth_date, request.birth_place},
                             Event{"DEAT", request.death_date, request.death_place}}) {
    FactInput fact;
    fact.owner = {core::TargetKind::Person, id};
    fact.tag = event.tag;
    fact.date_text = trimmed_or_none(event.date);
    fact.place = trimmed_or_none(event.place);
    // A place alone is enough for a fact: a birth place without a date still gives a BIRT fact.
    // With both blank, no fact is made.
    if (!fact.date_text && !fact.place) continue;
    fact.preferred = true;
    QVL_CHECK(insert_fact(doc, fact));
    QVL_CHECK(refresh_person_summary(doc, id));
  }
  // Both Add Person dialogs ask for a research note.
  if (auto note = trimmed_or_none(request.note))
    QVL_CHECK(insert_note(doc, core::TargetKind::Person, id, "research", *note, false, "plain"));
  // Taken after the last summary refresh, and with the full snapshot because facts may have been
  // added. The empty before state in the record stands for a person that did not exist yet.
  QVL_TRY(after, person_snapshot(doc, id));
  const std::int64_t affected[] = {id};
  QVL_CHECK(record_operation(doc, "create_person", "Add person", affected, RowSnapshot::object(), after));
  QVL_CHECK(transaction.commit());
  return id;
}

// Inserts no facts or notes, so the small snapshot without the setting row is enough for the
// history step.
std::expected<std::int64_t, StoreError> add_person_edit(TreeDocument& doc, const PersonInput& input) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(id, insert_person(d, input));
    QVL_CHECK(refresh_person_summary(d, id));
    QVL_TRY(after, person_rows(d, id, false));
    const std::int64_t affected[] = {id};
    QVL_CHECK(record_operation(d, "create_person", "Add person", affected, RowSnapshot::object(), after));
    return id;
  });
}

std::expected<void, StoreError> update_person_edit(TreeDocument& doc, std::int64_t person_id,
                                                   const PersonInput& input) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // Both reads use the same arguments, so before and after cover the same tables. This one must
    // come ahead of the update.
    QVL_TRY(before, person_rows(d, person_id, true));
    QVL_CHECK(update_person_flags(d, person_id, input));
    QVL_TRY(after, person_rows(d, person_id, true));
    const std::int64_t affected[] = {person_id};
    return record_operation(d, "update_person", "Edit person", affected, before, after);
  });
}

std::expected<void, StoreError> delete_person_edit(TreeDocument& doc, std::int64_t person_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // Deleting can change the preferred flag on these children's links to other couples, which
    // person_snapshot does not read. Say child 5 has link 8 here and link 11 elsewhere: once 8 is
    // gone, 11 may become preferred, so its old state belongs in before.
    QVL_TRY(children, preferred_children(d, person_id));
    QVL_TRY(before, person_snapshot(d, person_id));
    std::vector<RowObject> links;
    for (auto& row : before["child_link"]) links.push_back(std::move(row));
    // The ids travel as one bound JSON text, such as "[5,9]", which json_each expands into rows.
    // No children gives "[]", which matches nothing.
    std::string child_ids = nlohmann::json(children).dump();
    QVL_TRY(more, rows_as_json(d, "child_link", "child_id IN (SELECT value FROM json_each(?1))", {child_ids}));
    for (RowObject& row : more) links.push_back(std::move(row));
    // Link 8 can come from both reads. Sorting by id puts such copies side by side ahead of the
    // dedup; rows without an id sort as 0.
    std::stable_sort(links.begin(), links.end(), [](const RowObject& a, const RowObject& b) {
      return json_row_id(a).value_or(0) < json_row_id(b).value_or(0);
    });
    dedup_rows_by_id(links);
    before["child_link"] = nlohmann::json(std::move(links));
    QVL_CHECK(delete_person_rows(d, person_id));
    // before must be complete by now, since the after state is reread from it.
    QVL_TRY(after, reread_snapshot(d, before));
    const std::int64_t affected[] = {person_id};
    return record_operation(d, "delete_person", "Delete person", affected, before, after);
  });
}

// Collects the children and fact targets first, while the person's rows are still there to be
// queried. It writes no undo step itself; delete_person_edit does that around it.
std::expected<void, StoreError> delete_person_rows(TreeDocument& doc, std::int64_t person_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(children, preferred_children(d, person_id));
    QVL_TRY(targets, person_targets(d, person_id));
    QVL_CHECK(delete_facts_cascade(d, targets));
    QVL_TRY(deleted, execute_sql(d, "DELETE FROM person WHERE id=?1", {person_id}));
    if (deleted == 0) return std::unexpected(StoreError::message("person not found"));
    // Gives a child with no preferred link left its lowest-numbered one: with links 11 and 14, 11
    // is chosen. A child that still has a preferred link is untouched, and with no links MIN
    // yields NULL and no row matches. It runs after the delete so that removed links do not count.
    for (std::int64_t child : children)
      QVL_CHECK(execute_sql(d,
                            "UPDATE child_link SET preferred=1 WHERE id=(SELECT MIN(id) FROM child_link "
                            "WHERE child_id=?1) AND NOT EXISTS(SELECT 1 FROM child_link WHERE child_id=?1 "
                            "AND preferred=1)",
                            {child}));
    log_change(d, "person", person_id, "delete", "");
    return {};
  });
}

// Reads updated_at, rebuilds the summary, then writes the old value back, so a refresh does not
// look like a fresh edit.
void refresh_person_keep_timestamp(TreeDocument& doc, std::span<const std::int64_t> person_ids) {
  for (std::int64_t id : person_ids) {
    auto stamp = query_optional_text(doc, "SELECT updated_at FROM person WHERE id=?1", {id});
    // Skips a person that is no longer there, as after undoing its creation, and one whose
    // timestamp cannot be read.
    if (!stamp || !*stamp) continue;
    (void)refresh_person_summary(doc, id);
    (void)execute_sql(doc, "UPDATE person SET updated_at=?2 WHERE id=?1", {id, **stamp});
  }
}

// Refreshes the affected people only when a step was really undone. An error or an empty result
// goes back to the caller unchanged.
std::expected<std::optional<OpInfo>, StoreError> undo_and_refresh(TreeDocument& doc) {
  auto step = undo_step(doc);
  if (step && *step) refresh_person_keep_timestamp(doc, (*step)->affected);
  return step;
}

// Mirrors undo_and_refresh for the redo direction, with the same handling of errors and of nothing
// to redo.
std::expected<std::optional<OpInfo>, StoreError> redo_and_refresh(TreeDocument& doc) {
  auto step = redo_step(doc);
  if (step && *step) refresh_person_keep_timestamp(doc, (*step)->affected);
  return step;
}

}  // namespace qvl::store
