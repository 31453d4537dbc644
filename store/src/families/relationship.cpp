// Couples: reads, creation, spouse order, fields, deletion with their facts,
// and the recorded husband slot.
#include "qvl/store/families/relationship.hpp"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// Three queries add their own ending to this text and hand the rows to relationship_from_row, so a
// change to the columns or their order has to be matched there.
constexpr std::string_view kRelationshipColumns =
    "SELECT id, person1_id, person2_id, rel_type, status, nature, order1, order2, private FROM relationship";

// IS treats two NULLs as equal where = would not, so a couple with one unknown partner can be
// found: 5 and none match a row holding 5 in either slot and NULL in the other. With several
// matching rows, which one comes back is not fixed.
constexpr std::string_view kCoupleSql =
    "SELECT id FROM relationship WHERE (person1_id IS ?1 AND person2_id IS ?2)\n"
    "OR (person1_id IS ?2 AND person2_id IS ?1) LIMIT 1";

// A person may stand in either slot, and each slot has its own order column, so both are searched:
// order1 = 2 in one couple and order2 = 3 in another give 4. A person's first couple gets 1, and
// an unknown partner gets 0.
[[nodiscard]] std::expected<std::int64_t, StoreError> next_spouse_order(TreeDocument& doc,
                                                                        std::optional<std::int64_t> person) {
  if (!person) return 0;
  QVL_TRY(highest, query_integer(doc,
                                 "SELECT COALESCE(MAX(o),0) FROM (SELECT order1 AS o FROM relationship "
                                 "WHERE person1_id=?1 UNION ALL SELECT order2 AS o FROM relationship "
                                 "WHERE person2_id=?1)",
                                 {*person}));
  // Orders are bounded where they are accepted, but a tree written
  // elsewhere may hold the largest order already: the newcomer then shares
  // it and still sorts last, by its id.
  std::int64_t next = highest;
  // On overflow the builtin still stores the wrapped, negative sum in next, so it has to be set
  // back to highest.
  if (__builtin_add_overflow(highest, 1, &next)) next = highest;
  return next;
}

}  // namespace

std::expected<std::vector<RelationshipRow>, StoreError> list_relationship_rows(TreeDocument& doc) {
  return collect_rows<RelationshipRow>(doc, std::string(kRelationshipColumns) + " ORDER BY id", {},
                                       relationship_from_row);
}

std::expected<RelationshipRow, StoreError> get_relationship_row(TreeDocument& doc, std::int64_t relationship_id) {
  return query_row_or_message<RelationshipRow>(doc, std::string(kRelationshipColumns) + " WHERE id=?1",
                                               {relationship_id}, "relationship not found", relationship_from_row);
}

// Sorts by the order column of the slot this person holds, with the id settling ties. Should one
// person hold both slots, order1 counts, the same choice renumber_spouse_order makes.
std::expected<std::vector<RelationshipRow>, StoreError> relationships_of_person(TreeDocument& doc,
                                                                                std::int64_t person_id) {
  return collect_rows<RelationshipRow>(
      doc,
      std::string(kRelationshipColumns) +
          " WHERE person1_id=?1 OR person2_id=?1 ORDER BY CASE WHEN person1_id=?1 THEN order1 ELSE order2 END, id",
      {person_id}, relationship_from_row);
}

// A missing partner is bound as NULL and matches a NULL slot, so two missing partners find a
// relationship with no partners at all. An empty result means no such couple and is not an error.
std::expected<std::optional<std::int64_t>, StoreError> find_couple(TreeDocument& doc, std::optional<std::int64_t> first,
                                                                   std::optional<std::int64_t> second) {
  return query_first_row<std::int64_t>(doc, kCoupleSql, {first, second}, [](const Row& row) { return row.get_i64(0); });
}

// A couple that is found comes back as it is, with its slots and orders unchanged whichever way
// round the partners were given.
std::expected<std::int64_t, StoreError> find_or_create_couple(TreeDocument& doc, std::optional<std::int64_t> first,
                                                              std::optional<std::int64_t> second) {
  QVL_TRY(found, find_couple(doc, first, second));
  if (found) return *found;
  return create_couple(doc, first, second);
}

// Does not look for an existing couple; find_or_create_couple is the way to avoid a second row for
// the same pair.
std::expected<std::int64_t, StoreError> create_couple(TreeDocument& doc, std::optional<std::int64_t> first,
                                                      std::optional<std::int64_t> second) {
  // With both partners known the smaller id takes the first slot: 9 and 4 are stored as person1 =
  // 4, person2 = 9. The slot thus says nothing about who is the husband. With one partner unknown
  // the given places stay. The swap has to come before the orders are worked out, as each order
  // belongs to its slot.
  if (first && second && *second < *first) std::swap(first, second);
  // Both orders are read before the insert, otherwise the new row would count towards its own
  // maximum.
  QVL_TRY(order1, next_spouse_order(doc, first));
  QVL_TRY(order2, next_spouse_order(doc, second));
  QVL_CHECK(execute_sql(doc, "INSERT INTO relationship(person1_id, person2_id, order1, order2) VALUES(?1,?2,?3,?4)",
                        {first, second, order1, order2}));
  // Taken before log_change, because any later insert on the connection would replace SQLite's
  // last row id.
  std::int64_t id = doc.last_insert_rowid();
  log_change(doc, "relationship", id, "create", "");
  return id;
}

// Each call adds a row, even when another relationship without partners exists. The orders are
// left to the table's defaults.
std::expected<std::int64_t, StoreError> insert_empty_relationship(TreeDocument& doc) {
  QVL_CHECK(execute_sql(doc, "INSERT INTO relationship(person1_id, person2_id) VALUES(NULL, NULL)"));
  std::int64_t id = doc.last_insert_rowid();
  log_change(doc, "relationship", id, "create", "");
  return id;
}

// An id without a row changes nothing and still succeeds; update_relationship_fields is the one
// that reports it.
std::expected<void, StoreError> set_relationship_status(TreeDocument& doc, std::int64_t relationship_id,
                                                        std::string_view status) {
  QVL_CHECK(execute_sql(doc, "UPDATE relationship SET status=?2, updated_at=datetime('now') WHERE id=?1",
                        {relationship_id, status}));
  return {};
}

// An absent argument leaves its column alone, so this cannot set a column to NULL. With no
// argument given it succeeds at once, without checking that the relationship exists.
std::expected<void, StoreError> update_relationship_fields(TreeDocument& doc, std::int64_t relationship_id,
                                                           std::optional<std::string_view> status,
                                                           std::optional<std::string_view> nature,
                                                           std::optional<std::int64_t> order1,
                                                           std::optional<std::int64_t> order2) {
  // Only fixed column names enter the statement; every value is bound.
  std::vector<std::string> assignments;
  std::vector<SqlParam> values;
  auto add = [&](std::string_view column, SqlParam value) {
    // The value goes in first because the size after the push is the placeholder's number: the
    // first value is ?1.
    values.push_back(value);
    assignments.push_back(std::string(column) + " = ?" + std::to_string(values.size()));
  };
  if (status) add("status", *status);
  if (nature) add("nature", *nature);
  if (order1) add("order1", *order1);
  if (order2) add("order2", *order2);
  if (assignments.empty()) return {};
  // Added after the empty check, so the time stamp alone never makes an update. It takes no
  // parameter and leaves the numbering as it is.
  assignments.push_back("updated_at = datetime('now')");
  std::string sql = "UPDATE relationship SET ";
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += assignments[i];
  }
  // The id takes the last number. Status and order2 together give 'status = ?1, order2 = ?2,
  // updated_at = datetime('now') WHERE id = ?3'.
  values.push_back(relationship_id);
  sql += " WHERE id = ?" + std::to_string(values.size());
  QVL_TRY(changed, execute_sql(doc, sql, values));
  // SQLite counts a matched row even when its values stay the same, so zero means that the id has
  // no row.
  if (changed == 0) return std::unexpected(StoreError::message("relationship not found"));
  return {};
}

// Facts point at their relationship by kind and id, so they are collected and removed while the
// relationship is still there. A missing id is reported only after those steps have run.
std::expected<void, StoreError> delete_relationship_row(TreeDocument& doc, std::int64_t relationship_id) {
  QVL_TRY(targets, relationship_fact_ids(doc, relationship_id));
  QVL_CHECK(delete_facts_cascade(doc, targets));
  QVL_TRY(deleted, execute_sql(doc, "DELETE FROM relationship WHERE id=?1", {relationship_id}));
  if (deleted == 0) return std::unexpected(StoreError::message("relationship not found"));
  return {};
}

// Gives the named couples places 1, 2, 3 in the order given, ignoring repeats, then the person's
// remaining couples in their present order. With couples 7, 8, 9 and the ids 9, 7, 9 the result is
// 9, 7, 8. Returns how many rows changed.
std::expected<std::int64_t, StoreError> renumber_spouse_order(TreeDocument& doc, std::int64_t person_id,
                                                              const std::vector<std::int64_t>& ordered_ids) {
  std::vector<std::int64_t> order;
  std::unordered_set<std::int64_t> seen;
  for (std::int64_t id : ordered_ids)
    if (seen.insert(id).second) order.push_back(id);
  // Read before the first update, so the couples that were not named keep their old order among
  // themselves.
  QVL_TRY(current, relationships_of_person(doc, person_id));
  for (const RelationshipRow& row : current)
    if (seen.insert(row.id).second) order.push_back(row.id);

  std::int64_t changed_total = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::int64_t place = static_cast<std::int64_t>(k + 1);
    // The WHERE part skips couples already in place, which keeps their updated_at and leaves them
    // out of the count. IS NOT is needed since person1_id may be NULL, where <> would give NULL
    // and miss the row. An id that is not one of this person's couples matches nothing but still
    // uses up its place.
    QVL_TRY(changed,
            execute_sql(doc,
                        "UPDATE relationship SET "
                        "order1=CASE WHEN person1_id=?2 THEN ?3 ELSE order1 END, "
                        "order2=CASE WHEN person1_id IS NOT ?2 AND person2_id=?2 THEN ?3 ELSE order2 END, "
                        "updated_at=datetime('now') WHERE id=?1 AND "
                        "((person1_id=?2 AND order1<>?3) OR (person1_id IS NOT ?2 AND person2_id=?2 AND order2<>?3))",
                        {order[k], person_id, place}));
    changed_total += changed;
  }
  return changed_total;
}

namespace {

// husb_slot is 1 when the first person is the husband, 2 when the second is, and empty while
// nothing has been recorded.
struct SlotRow {
  std::optional<std::int64_t> person1, person2, husb_slot;
};

[[nodiscard]] std::expected<SlotRow, StoreError> read_slot_row(TreeDocument& doc, std::int64_t relationship_id) {
  return query_row_or_message<SlotRow>(doc, "SELECT person1_id, person2_id, husb_slot FROM relationship WHERE id=?1",
                                       {relationship_id}, "relationship not found",
                                       [](const Row& row) -> std::expected<SlotRow, StoreError> {
                                         QVL_TRY(p1, row.get_optional_i64(0));
                                         QVL_TRY(p2, row.get_optional_i64(1));
                                         QVL_TRY(slot, row.get_optional_i64(2));
                                         return SlotRow{p1, p2, slot};
                                       });
}

}  // namespace

std::expected<HusbSlot, StoreError> read_husb_slot(TreeDocument& doc, std::int64_t relationship_id) {
  QVL_TRY(row, read_slot_row(doc, relationship_id));
  // Takes the first person as husband unless slot 2 is recorded. The third member tells a recorded
  // answer from this default, as the pair looks the same for slot 1 and for none.
  HusbSlot out{row.person1, row.person2, row.husb_slot.has_value()};
  if (row.husb_slot == 2) std::swap(out.husband, out.wife);
  return out;
}

// Turns the two given people into a slot number by comparing them with the stored pair: with
// person1 = 4 and person2 = 9, husband 9 and wife 4 give slot 2.
std::expected<HusbSlotOutcome, StoreError> set_husb_slot(TreeDocument& doc, std::int64_t relationship_id,
                                                         std::optional<std::int64_t> husband,
                                                         std::optional<std::int64_t> wife) {
  // Without this, two absent partners would match a relationship whose slots are both empty and
  // record slot 1 for it.
  if (!husband && !wife) return HusbSlotOutcome::Skipped;
  QVL_TRY(row, read_slot_row(doc, relationship_id));
  std::int64_t slot = 0;
  // Optionals compare equal when both are empty, so an unknown partner must be passed as absent:
  // for a couple of 4 and NULL, no husband and wife 4 give slot 2.
  if (husband == row.person1 && wife == row.person2)
    slot = 1;
  else if (husband == row.person2 && wife == row.person1)
    slot = 2;
  else
    return std::unexpected(StoreError::message("These partners do not belong to this relationship."));
  // The first recorded answer stays. Giving the same one again succeeds without a write, and the
  // opposite one returns Conflict with the row unchanged.
  if (row.husb_slot) return *row.husb_slot == slot ? HusbSlotOutcome::Recorded : HusbSlotOutcome::Conflict;
  QVL_CHECK(execute_sql(doc, "UPDATE relationship SET husb_slot=?2 WHERE id=?1", {relationship_id, slot}));
  return HusbSlotOutcome::Recorded;
}

std::expected<std::vector<LinkTarget>, StoreError> relationship_fact_ids(TreeDocument& doc,
                                                                         std::int64_t relationship_id) {
  QVL_TRY(fact_ids, query_id_column(doc, "SELECT id FROM fact WHERE target_kind='relationship' AND target_id=?1",
                                    {relationship_id}));
  // The relationship itself heads the list so that its own attachments go too: relationship 3 with
  // facts 10 and 11 gives three targets. The list is never empty, even for a couple without facts.
  std::vector<LinkTarget> targets{{core::TargetKind::Relationship, relationship_id}};
  for (std::int64_t id : fact_ids) targets.push_back({core::TargetKind::Fact, id});
  return targets;
}

// Attachments are deleted for every target, rows only for those of kind Fact; a relationship in
// the list keeps its row, which delete_relationship_row removes afterwards.
std::expected<void, StoreError> delete_facts_cascade(TreeDocument& doc, const std::vector<LinkTarget>& targets) {
  QVL_CHECK(delete_attachments(doc, targets, record_attachment_tables));
  nlohmann::json fact_ids = nlohmann::json::array();
  for (const LinkTarget& target : targets)
    if (target.kind == core::TargetKind::Fact) fact_ids.push_back(target.id);
  if (fact_ids.empty()) return {};
  // The ids travel as one JSON text such as [10,11], so a single parameter serves any number of
  // facts.
  QVL_CHECK(execute_sql(doc, "DELETE FROM fact WHERE id IN (SELECT value FROM json_each(?1))", {fact_ids.dump()}));
  return {};
}

// Counts couples, not facts: a relationship with two MARR facts adds one, and one without any adds
// nothing.
std::expected<std::int64_t, StoreError> count_marriages(TreeDocument& doc) {
  return query_count(doc,
                     "SELECT COUNT(*) FROM relationship r WHERE EXISTS (SELECT 1 FROM fact f WHERE "
                     "f.target_kind='relationship' AND f.target_id=r.id AND f.tag='MARR')");
}

}  // namespace qvl::store
