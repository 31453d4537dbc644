// Fact edits with their group snapshots and history steps.
#include "qvl/store/facts/fact_edits.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/date.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Changes facts as undoable-style units: inside with_genealogy_edit, a functions's rows are copied
// before and after the change, and both copies go to the history as one step. A copy takes in the
// whole group of facts sharing an owner and tag, because the preferred mark moves between them,
// and the person's row, because the summary is refreshed. Deleting also copies attachments, and
// saving a death also copies the person's couples. The order is fixed: check, copy, change,
// refresh, copy again, record; an error on the way returns before anything is recorded.
constexpr std::string_view death_couples =
    "person1_id IS NOT NULL AND person2_id IS NOT NULL AND (person1_id=?1 OR person2_id=?1)";

// The people a history step names: the owner when it is a person, nobody for another kind of
// owner.
std::vector<std::int64_t> affected_of(const LinkTarget& owner) {
  if (owner.kind == core::TargetKind::Person) return {owner.id};
  return {};
}

bool blank(const std::optional<std::string>& text) { return !text || core::trim_white_space(*text).empty(); }

// The group snapshots of both tags when a tag changes, the owner's row once.
[[nodiscard]] std::expected<RowSnapshot, StoreError> update_snapshot(TreeDocument& doc, const LinkTarget& owner,
                                                                     const std::string& old_tag,
                                                                     const std::string& new_tag) {
  // Both groups are needed because a preferred fact that changes its tag takes the mark from the
  // facts already under the new tag.
  QVL_TRY(first, fact_group_snapshot(doc, owner, old_tag));
  // With an unchanged tag, a second copy would list every row of the group twice.
  if (old_tag == new_tag) return first;
  QVL_TRY(second, fact_group_snapshot(doc, owner, new_tag));
  // The fact rows cannot repeat here, since the two groups have different tags; a person's row is
  // in both copies and does.
  for (auto& [table, rows] : second.items())
    for (auto& row : rows) first[table].push_back(std::move(row));
  if (first.contains("person")) {
    std::vector<RowObject> persons = first["person"].get<std::vector<RowObject>>();
    dedup_json_rows(persons);
    first["person"] = nlohmann::json(std::move(persons));
  }
  return first;
}

// Adds to the death group every couple of the person with both partners known, whatever its
// status, using the same condition that save_death_fact_edit uses to find couples to change. A
// relationship with an empty partner column is in neither.
[[nodiscard]] std::expected<RowSnapshot, StoreError> death_snapshot(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(snapshot, fact_group_snapshot(doc, {core::TargetKind::Person, person_id}, "DEAT"));
  QVL_TRY(couples, rows_as_json(doc, "relationship", death_couples, {person_id}));
  nlohmann::json& list = snapshot["relationship"];
  // Indexing a missing key yields null, so this leaves an empty list, not null, for a person
  // without couples.
  if (!list.is_array()) list = nlohmann::json::array();
  for (RowObject& row : couples) list.push_back(std::move(row));
  return snapshot;
}

}  // namespace

// Compares the first sort bound of the birth with the second bound of the death, so only a death
// range that ends before the birth range begins is refused. Overlapping or equal bounds pass, and
// so does a request where either date is blank.
std::expected<void, StoreError> check_death_not_before_birth(const NewPerson& request) {
  if (blank(request.birth_date) || blank(request.death_date)) return {};
  std::string birth(core::trim_white_space(*request.birth_date));
  std::string death(core::trim_white_space(*request.death_date));
  auto birth_lower = core::date_sort_bounds(core::parse_date(birth)).first;
  auto death_upper = core::date_sort_bounds(core::parse_date(death)).second;
  // A date that gives no bound cannot be compared, so it is accepted.
  if (!birth_lower || !death_upper) return {};
  if (*death_upper < *birth_lower)
    return std::unexpected(
        StoreError::message(fmt::format("death date ({}) cannot be earlier than the birth date ({})", death, birth)));
  return {};
}

// Reads the owner from the stored row, so callers can compare it with what the input claims. A
// missing fact and an unrecognised kind text are separate errors, and a returned owner never has
// NoKind.
std::expected<LinkTarget, StoreError> fact_owner(TreeDocument& doc, std::int64_t fact_id) {
  struct Owner {
    std::string kind;
    std::int64_t id = 0;
  };
  QVL_TRY(row, query_first_row<Owner>(doc, "SELECT target_kind, target_id FROM fact WHERE id=?1", {fact_id},
                                      [](const Row& r) -> std::expected<Owner, StoreError> {
                                        QVL_TRY(kind, r.get_text(0));
                                        QVL_TRY(id, r.get_i64(1));
                                        return Owner{std::move(kind), id};
                                      }));
  if (!row) return std::unexpected(StoreError::message("fact not found"));
  core::TargetKind kind = core::parse_target_kind(row->kind);
  if (kind == core::TargetKind::NoKind) return std::unexpected(StoreError::message("bad target"));
  return LinkTarget{kind, row->id};
}

// The edits here call fact_owner first, so a missing fact has already been reported as "fact not
// found" by the time the tag is read.
std::expected<std::string, StoreError> fact_tag(TreeDocument& doc, std::int64_t fact_id) {
  return query_row<std::string>(doc, "SELECT tag FROM fact WHERE id=?1", {fact_id},
                                [](const Row& r) { return r.get_text(0); });
}

// Copies every fact of the owner with this tag, not just the edited one. The "person" key is
// present only for a person owner, which update_snapshot relies on when it merges two copies.
std::expected<RowSnapshot, StoreError> fact_group_snapshot(TreeDocument& doc, const LinkTarget& owner,
                                                           std::string_view tag) {
  RowSnapshot snapshot = RowSnapshot::object();
  QVL_TRY(facts, rows_as_json(doc, "fact", "target_kind=?1 AND target_id=?2 AND tag=?3",
                              {core::target_kind_text(owner.kind), owner.id, tag}));
  snapshot["fact"] = nlohmann::json(std::move(facts));
  if (owner.kind == core::TargetKind::Person) {
    QVL_TRY(person, rows_as_json(doc, "person", "id=?1", {owner.id}));
    snapshot["person"] = nlohmann::json(std::move(person));
  }
  return snapshot;
}

std::expected<void, StoreError> record_genealogy_edit(TreeDocument& doc, std::string_view kind, std::string_view label,
                                                      std::span<const std::int64_t> affected, const RowSnapshot& before,
                                                      const RowSnapshot& after) {
  return record_operation(doc, kind, label, affected, before, after);
}

// Adding a preferred fact also rewrites its siblings: if fact 4 held the mark and fact 9 is
// inserted preferred, the first copy has 4 marked, and the second has 4 unmarked and 9 marked.
std::expected<std::int64_t, StoreError> add_fact_edit(TreeDocument& doc, const FactInput& input) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_CHECK(target_exists(d, input.owner));
    QVL_TRY(before, fact_group_snapshot(d, input.owner, input.tag));
    QVL_TRY(id, insert_fact(d, input));
    // insert_fact leaves the person's summary alone, so it is refreshed here, before the second
    // copy, or the recorded person row would be stale.
    if (input.owner.kind == core::TargetKind::Person) QVL_CHECK(refresh_person_summary(d, input.owner.id));
    QVL_TRY(after, fact_group_snapshot(d, input.owner, input.tag));
    QVL_CHECK(record_operation(d, "add_fact", "Add fact", affected_of(input.owner), before, after));
    return id;
  });
}

// The tag may change but the owner may not: the copies cover one owner's groups and would miss
// rows of another.
std::expected<void, StoreError> update_fact_edit(TreeDocument& doc, std::int64_t fact_id, const FactInput& input) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(owner, fact_owner(d, fact_id));
    if (!(owner == input.owner))
      return std::unexpected(StoreError::message("A fact edit cannot move it to a different person or couple."));
    // The old tag has to be read before the row is updated, because the second copy needs it as
    // well.
    QVL_TRY(old_tag, fact_tag(d, fact_id));
    QVL_TRY(before, update_snapshot(d, owner, old_tag, input.tag));
    QVL_CHECK(update_fact_row(d, fact_id, input));
    // update_fact_row leaves the preferred flag as it was. If the fact is preferred, this clears
    // the mark from others under its possibly new tag; for a person it refreshes the summary in
    // either case.
    QVL_CHECK(reassert_preferred_fact(d, owner, fact_id));
    QVL_TRY(after, update_snapshot(d, owner, old_tag, input.tag));
    return record_genealogy_edit(d, "update_fact", "Edit fact", affected_of(owner), before, after);
  });
}

// Gathers everything tied to the fact while it still exists: its group, its extra GEDCOM rows and
// its attachments.
std::expected<void, StoreError> delete_fact_edit(TreeDocument& doc, std::int64_t fact_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(owner, fact_owner(d, fact_id));
    QVL_TRY(tag, fact_tag(d, fact_id));
    QVL_TRY(before, fact_group_snapshot(d, owner, tag));
    QVL_TRY(extra, snapshot_gedcom_extra(d, "fact", fact_id));
    merge_snapshot(before, std::move(extra));
    const LinkTarget target[] = {{core::TargetKind::Fact, fact_id}};
    QVL_CHECK(snapshot_attachments(before, d, target, record_attachment_tables));
    QVL_CHECK(delete_fact_row(d, fact_id));
    // Rereads from the first copy instead of the group alone, since that copy by now covers more
    // tables than fact_group_snapshot reads.
    QVL_TRY(after, reread_snapshot(d, before));
    return record_operation(d, "delete_fact", "Delete fact", affected_of(owner), before, after);
  });
}

// Copies the whole group because choosing one fact unmarks the others. set_preferred_fact_row
// refreshes a person's summary itself, so no separate refresh is needed before the second copy.
std::expected<void, StoreError> prefer_fact_edit(TreeDocument& doc, std::int64_t fact_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(owner, fact_owner(d, fact_id));
    QVL_TRY(tag, fact_tag(d, fact_id));
    QVL_TRY(before, fact_group_snapshot(d, owner, tag));
    QVL_CHECK(set_preferred_fact_row(d, fact_id));
    QVL_TRY(after, fact_group_snapshot(d, owner, tag));
    return record_operation(d, "prefer_fact", "Make preferred fact", affected_of(owner), before, after);
  });
}

// Opens its own edit even when delete_fact_edit has already opened one, so it can also be called
// alone. It writes to the change log but records no history step; that is left to the caller.
std::expected<void, StoreError> delete_fact_row(TreeDocument& doc, std::int64_t fact_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    struct Stored {
      std::string kind;
      std::int64_t owner = 0;
      std::string tag;
      std::int64_t preferred = 0;
    };
    // Owner, tag and flag are read first because they are needed after the row is gone.
    QVL_TRY(row, query_first_row<Stored>(d, "SELECT target_kind, target_id, tag, preferred FROM fact WHERE id=?1",
                                         {fact_id}, [](const Row& r) -> std::expected<Stored, StoreError> {
                                           QVL_TRY(kind, r.get_text(0));
                                           QVL_TRY(owner, r.get_i64(1));
                                           QVL_TRY(tag, r.get_text(2));
                                           QVL_TRY(preferred, r.get_i64(3));
                                           return Stored{std::move(kind), owner, std::move(tag), preferred};
                                         }));
    if (!row) return std::unexpected(StoreError::message("fact not found"));
    QVL_CHECK(delete_facts_cascade(d, {{core::TargetKind::Fact, fact_id}}));
    // Passes the mark to the remaining fact with the lowest id, but only if the deleted one was
    // preferred and no other is. With facts 4 (preferred), 7 and 9, deleting 4 marks 7, while
    // deleting 9 changes nothing. If the group is now empty, the inner SELECT gives NULL and no
    // row matches.
    QVL_CHECK(execute_sql(d,
                          "UPDATE fact SET preferred=1 WHERE id=(SELECT id FROM fact\n"
                          "                    WHERE target_kind=?1 AND target_id=?2 AND tag=?3 ORDER BY id LIMIT 1)\n"
                          "                 AND ?4 AND NOT EXISTS(SELECT 1 FROM fact WHERE target_kind=?1 AND "
                          "target_id=?2 AND tag=?3 AND preferred=1)",
                          {row->kind, row->owner, row->tag, row->preferred}));
    if (core::parse_target_kind(row->kind) == core::TargetKind::Person)
      QVL_CHECK(refresh_person_summary(d, row->owner));
    log_change(d, "fact", fact_id, "delete", "");
    return {};
  });
}

// Updates the given fact, or adds one when fact_id is empty, and moves the person's ongoing
// couples to "deceased" in the same history step.
std::expected<DeathFactResult, StoreError> save_death_fact_edit(TreeDocument& doc, std::optional<std::int64_t> fact_id,
                                                                const FactInput& input) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<DeathFactResult, StoreError> {
    if (input.tag != "DEAT" || input.owner.kind != core::TargetKind::Person)
      return std::unexpected(StoreError::message("Only a person's Death fact changes relationship status."));
    std::int64_t person = input.owner.id;
    if (fact_id) {
      QVL_TRY(owner, fact_owner(d, *fact_id));
      QVL_TRY(tag, fact_tag(d, *fact_id));
      // Unlike update_fact_edit, the stored tag must match too, so one copy of the DEAT group is
      // enough for both the old and new state.
      if (!(owner == input.owner) || tag != "DEAT")
        return std::unexpected(StoreError::message("A fact edit cannot move it to a different person or fact type."));
    } else {
      QVL_CHECK(target_exists(d, input.owner));
    }
    QVL_TRY(before, death_snapshot(d, person));
    DeathFactResult result;
    if (fact_id) {
      QVL_CHECK(update_fact_row(d, *fact_id, input));
      QVL_CHECK(reassert_preferred_fact(d, input.owner, *fact_id));
      result.id = *fact_id;
    } else {
      QVL_TRY(id, insert_fact_and_refresh(d, input));
      result.id = id;
    }
    std::vector<std::int64_t> affected = {person};
    // A death fact with no date, place or description is saved but leaves the couples as they are.
    if (!blank(input.date_text) || !blank(input.place) || !blank(input.description)) {
      struct Couple {
        std::int64_t id = 0;
        std::optional<std::int64_t> first, second;
        std::string status;
      };
      QVL_TRY(couples,
              collect_rows<Couple>(d,
                                   std::string("SELECT id, person1_id, person2_id, status FROM relationship WHERE ") +
                                       std::string(death_couples),
                                   {person}, [](const Row& r) -> std::expected<Couple, StoreError> {
                                     QVL_TRY(id, r.get_i64(0));
                                     QVL_TRY(first, r.get_optional_i64(1));
                                     QVL_TRY(second, r.get_optional_i64(2));
                                     QVL_TRY(status, r.get_text(3));
                                     return Couple{id, first, second, std::move(status)};
                                   }));
      for (const Couple& couple : couples) {
        // Any status other than ongoing is kept, and such a couple is not reported in the result.
        if (relationship_status_key(couple.status) != "ongoing") continue;
        QVL_CHECK(set_relationship_status(d, couple.id, "deceased"));
        result.relationships.push_back(couple.id);
        // Adds the other partner to the affected people: for person 5, the couple (5, 8) adds 8
        // and (3, 5) adds 3. The fallback to 0 is not reached, because death_couples requires both
        // partners.
        affected.push_back(couple.first != person ? couple.first.value_or(0) : couple.second.value_or(0));
      }
    }
    // Only the label tells whether couples changed; the kind depends solely on whether a fact was
    // updated or added.
    bool changed = !result.relationships.empty();
    std::string_view kind = fact_id ? "update_fact" : "add_fact";
    std::string_view label = fact_id ? (changed ? "Edit death fact; relationship status Deceased" : "Edit fact")
                                     : (changed ? "Add death fact; relationship status Deceased" : "Add fact");
    QVL_TRY(after, death_snapshot(d, person));
    QVL_CHECK(record_genealogy_edit(d, kind, label, affected, before, after));
    return result;
  });
}

void write_json(json::Writer& writer, const DeathFactResult& result) {
  writer.begin_object();
  writer.member("id", result.id);
  writer.member("relationships", result.relationships);
  writer.end_object();
}

}  // namespace qvl::store
