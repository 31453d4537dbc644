// The Manage Relationships view and its change.
#include "qvl/store/families/manage_relationships.hpp"

#include "qvl/store/families/manage_relationships_json.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/family_links.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::json {

// Lists couples or parent links of one relationship type as uniform rows, and changes the type or
// status of selected ones in a single workspace edit. Each listed row carries a key, and
// change_relationships_edit takes such keys back. It checks the parent links and the new values,
// gathers the couples involved, and passes them to relationship_kinds_edit, which snapshots those
// couples and runs the updates. The JSON descriptions at the top and the write_json functions at
// the bottom use the same names for a key's parts, so they have to change together.
const Enumeration<store::RelationshipGroup>& Describe<store::RelationshipGroup>::enumeration() {
  static const Enumeration<store::RelationshipGroup> e{{"couple", store::RelationshipGroup::Couple},
                                                       {"parent_child", store::RelationshipGroup::ParentChild}};
  return e;
}

// The static is built on the first call, and later calls return a reference to the same object.
const Record<store::CoupleKey>& Describe<store::CoupleKey>::record() {
  static const Record<store::CoupleKey> r{"CoupleKey",
                                          {required<&store::CoupleKey::relationship_id>("relationship_id")}};
  return r;
}

// The side text is taken as sent; the change refuses one it does not know.
const Record<store::ParentLinkKey>& Describe<store::ParentLinkKey>::record() {
  static const Record<store::ParentLinkKey> r{"ParentLinkKey",
                                              {
                                                  required<&store::ParentLinkKey::relationship_id>("relationship_id"),
                                                  required<&store::ParentLinkKey::child_id>("child_id"),
                                                  required<&store::ParentLinkKey::side>("side"),
                                              }};
  return r;
}

// The first text of each alternative equals the "kind" that write_json puts out for that key.
const Tagged<store::RelationshipKey>& Describe<store::RelationshipKey>::tagged() {
  static const Tagged<store::RelationshipKey> t{
      "RelationshipKey",
      {
          alternative<store::RelationshipKey, store::CoupleKey>("couple", "Couple"),
          alternative<store::RelationshipKey, store::ParentLinkKey>("parent_child", "ParentChild"),
      }};
  return t;
}

}  // namespace qvl::json

namespace qvl::store {

namespace {

using PersonId = std::optional<std::int64_t>;

// Filters in code because the type key is worked out from nature and status together, not read
// from one column. Couples with an empty place are left out.
[[nodiscard]] std::expected<std::vector<ManagedRelationship>, StoreError> couple_rows(
    TreeDocument& doc, const std::string& type, const std::optional<std::string>& status) {
  QVL_TRY(couples, list_relationship_rows(doc));
  std::vector<ManagedRelationship> rows;
  for (const RelationshipRow& couple : couples) {
    if (!couple.person1_id || !couple.person2_id) continue;
    std::string type_key = relationship_type_key(couple.nature, couple.status);
    std::string status_key = relationship_status_key(couple.status);
    // Without a status filter, couples of every status pass. The comparison has to come before the
    // push below, which moves both key strings away.
    if (type_key != type || (status && status_key != *status)) continue;
    rows.push_back({CoupleKey{couple.id}, person_name_label(doc, couple.person1_id),
                    person_name_label(doc, couple.person2_id), std::move(type_key), std::move(status_key)});
  }
  return rows;
}

// One child link joined with its couple's members. It can yield two listed rows, one per parent; a
// NULL nature is held as empty text.
struct LinkRow {
  std::int64_t child_id = 0;
  std::int64_t relationship_id = 0;
  PersonId person1, person2;
  std::string father_nature, mother_nature;
};

[[nodiscard]] std::expected<std::vector<ManagedRelationship>, StoreError> parent_link_rows(TreeDocument& doc,
                                                                                           const std::string& type) {
  // Ordering by link id gives rows with equal names a fixed order, which the stable sort in
  // manage_relationships_rows keeps.
  QVL_TRY(links, collect_rows<LinkRow>(
                     doc,
                     "SELECT cl.child_id, cl.relationship_id, r.person1_id, r.person2_id, cl.father_nature, "
                     "cl.mother_nature FROM child_link cl JOIN relationship r ON r.id = cl.relationship_id "
                     "ORDER BY cl.id",
                     {}, [](const Row& row) -> std::expected<LinkRow, StoreError> {
                       // The indexes follow the order of the SELECT list, so the two must change
                       // together.
                       QVL_TRY(child, row.get_i64(0));
                       QVL_TRY(couple, row.get_i64(1));
                       QVL_TRY(first, row.get_optional_i64(2));
                       QVL_TRY(second, row.get_optional_i64(3));
                       QVL_TRY(father, row.get_optional_text(4));
                       QVL_TRY(mother, row.get_optional_text(5));
                       return LinkRow{child, couple, first, second, father.value_or(""), mother.value_or("")};
                     }));
  std::vector<ManagedRelationship> rows;
  for (const LinkRow& link : links) {
    // A child or parent whose summary can't be read drops its rows from the list instead of
    // failing the whole listing.
    auto child = get_person_summary(doc, link.child_id);
    if (!child) continue;
    // nature refers into the link being visited, so a Side must not outlive that loop step.
    struct Side {
      std::string_view name;
      PersonId parent;
      const std::string& nature;
    };
    // person1 goes with "father" and person2 with "mother", the same pairing nature_column relies
    // on when the key comes back. For couple 4 with members (5, NULL) and child 9, only the key
    // {4, 9, "father"} can result.
    for (const Side& side :
         {Side{"father", link.person1, link.father_nature}, Side{"mother", link.person2, link.mother_nature}}) {
      if (!side.parent) continue;
      auto parent = get_person_summary(doc, *side.parent);
      if (!parent) continue;
      std::string key = child_nature_key(side.nature);
      if (key != type) continue;
      rows.push_back({ParentLinkKey{link.relationship_id, link.child_id, std::string(side.name)}, parent->display_name,
                      child->display_name, std::move(key), std::nullopt});
    }
  }
  return rows;
}

// The one place a link key's side becomes a column name: only these two
// fixed names ever enter the statement.
std::string_view nature_column(std::string_view side) { return side == "mother" ? "mother_nature" : "father_nature"; }

// Returns how many rows really changed, couples and links together. scope_ids is a JSON array of
// couple ids and must cover each couple named in couples and links, or the snapshot would miss
// rows the change touches.
[[nodiscard]] std::expected<std::int64_t, StoreError> relationship_kinds_edit(
    TreeDocument& doc, std::string_view label, const std::vector<std::int64_t>& couples,
    const std::vector<ParentLinkKey>& links, const std::optional<std::string>& new_type,
    const std::optional<std::string>& new_status, const std::string& scope_ids) {
  // Every link of every couple touched, so undo also restores the sides
  // and children this change left alone.
  WorkspaceScope scope = [&](TreeDocument& d) -> std::expected<nlohmann::json, StoreError> {
    // The ids travel as one bound text, such as "[3,8]", which json_each turns into rows, so the
    // statement stays the same for any number of couples.
    QVL_TRY(snapshot, snapshot_rows(d, "relationship", "id IN (SELECT value FROM json_each(?1))", {scope_ids}));
    QVL_TRY(children,
            snapshot_rows(d, "child_link", "relationship_id IN (SELECT value FROM json_each(?1))", {scope_ids}));
    merge_snapshot(snapshot, std::move(children));
    return snapshot;
  };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    std::int64_t changed = 0;
    for (std::int64_t couple : couples) {
      // COALESCE keeps a column whose new value is not given. For a status change alone ?2 is
      // NULL, so the nature test compares the column with itself and only the status test counts.
      // Couples that already hold the values are not matched, which keeps their updated_at and
      // leaves them out of the count.
      QVL_TRY(rows, execute_sql(d,
                                "UPDATE relationship SET nature=COALESCE(?2, nature), status=COALESCE(?3, status), "
                                "updated_at=datetime('now') WHERE id=?1 AND (nature IS NOT COALESCE(?2, nature) OR "
                                "status IS NOT COALESCE(?3, status))",
                                {couple, new_type, new_status}));
      changed += rows;
    }
    // A link has a nature but no status, so a change of status alone touches no link.
    if (new_type) {
      for (const ParentLinkKey& link : links) {
        std::string_view column = nature_column(link.side);
        // A column name can't be a bound parameter, so it is formatted in while the values stay
        // bound. IS NOT also matches a NULL nature, which <> would pass over.
        QVL_TRY(rows, execute_sql(d,
                                  fmt::format("UPDATE child_link SET {0}=?3 WHERE relationship_id=?1 AND child_id=?2 "
                                              "AND {0} IS NOT ?3",
                                              column),
                                  {link.relationship_id, link.child_id, *new_type}));
        // A link key sent twice counts once, because the second update finds the value already in
        // place.
        changed += rows;
      }
    }
    return changed;
  });
}

// Empty text counts as not given; otherwise COALESCE would take it as a value and overwrite the
// stored one.
std::optional<std::string> given_text(const std::optional<std::string>& text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

// Sorts by first name, then second, ignoring case. The status filter applies to couples only.
std::expected<std::vector<ManagedRelationship>, StoreError> manage_relationships_rows(
    TreeDocument& doc, RelationshipGroup group, const std::string& type, const std::optional<std::string>& status) {
  auto listed = group == RelationshipGroup::Couple ? couple_rows(doc, type, status) : parent_link_rows(doc, type);
  if (!listed) return listed;
  // Holds the lowercased names beside the row, so they are computed once per row and not at each
  // comparison.
  struct Sorted {
    std::string first, second;
    ManagedRelationship row;
  };
  std::vector<Sorted> sorted;
  for (ManagedRelationship& row : *listed) {
    // Both sort texts are made before the row is moved, since the move may empty its names.
    std::string first = core::to_lower(row.person1);
    std::string second = core::to_lower(row.person2);
    sorted.push_back({std::move(first), std::move(second), std::move(row)});
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
  });
  std::vector<ManagedRelationship> rows;
  for (Sorted& entry : sorted) rows.push_back(std::move(entry.row));
  return rows;
}

// All checks finish before the edit starts, so one bad key or value leaves the document unchanged.
// Returns the number of rows changed.
std::expected<std::int64_t, StoreError> change_relationships_edit(TreeDocument& doc,
                                                                  const std::vector<RelationshipKey>& keys,
                                                                  const std::optional<std::string>& new_type,
                                                                  const std::optional<std::string>& new_status) {
  const std::optional<std::string> type = given_text(new_type);
  const std::optional<std::string> status = given_text(new_status);
  // With nothing to set, this returns before the keys are looked at, and no edit is run.
  if (!type && !status) return 0;
  std::vector<std::int64_t> couples;
  std::vector<ParentLinkKey> links;
  // Takes couple ids from both kinds of key, because a link is snapshotted through its couple.
  std::vector<std::int64_t> scope;
  for (const RelationshipKey& key : keys) {
    if (const auto* couple = std::get_if<CoupleKey>(&key)) {
      couples.push_back(couple->relationship_id);
      scope.push_back(couple->relationship_id);
      continue;
    }
    const ParentLinkKey& link = std::get<ParentLinkKey>(key);
    // nature_column treats any text other than "mother" as the father's side, so an unknown side
    // has to be stopped here.
    if (link.side != "father" && link.side != "mother")
      return std::unexpected(StoreError::message("Choose the first or second parent link explicitly."));
    // The type goes in as the father's nature for either side, which is enough because both
    // natures are checked against the same vocabulary. If only a status is given, this just
    // confirms that the link exists.
    QVL_CHECK(validate_child_link_edit(doc, link.child_id, link.relationship_id, type, std::nullopt, std::nullopt));
    links.push_back(link);
    scope.push_back(link.relationship_id);
  }
  // In a mixed selection the type must be valid for parent links and for couples alike, since one
  // value is written to both.
  if (!couples.empty()) {
    if (type && !is_vocabulary_key(couple_types(), *type))
      return std::unexpected(StoreError::message(*type + " is not a couple relationship type"));
    if (status && !is_vocabulary_key(couple_statuses(), *status))
      return std::unexpected(StoreError::message(*status + " is not a relationship status"));
  }
  // std::unique removes only neighbouring repeats, so the sort must come first: [8, 3, 8] becomes
  // [3, 8, 8] and then [3, 8].
  std::sort(scope.begin(), scope.end());
  scope.erase(std::unique(scope.begin(), scope.end()), scope.end());
  // Counts the keys as sent, before repeats are dropped.
  std::string_view label = keys.size() == 1 ? "Change relationship" : "Change relationships";
  return relationship_kinds_edit(doc, label, couples, links, type, status, nlohmann::json(scope).dump());
}

void write_json(json::Writer& writer, const RelationshipKey& key) {
  writer.begin_object();
  if (const auto* couple = std::get_if<CoupleKey>(&key)) {
    writer.member("kind", "couple");
    writer.member("relationship_id", couple->relationship_id);
  } else {
    // The else branch relies on there being just two kinds of key; std::get would throw for a
    // third.
    const ParentLinkKey& link = std::get<ParentLinkKey>(key);
    writer.member("kind", "parent_child");
    writer.member("relationship_id", link.relationship_id);
    writer.member("child_id", link.child_id);
    writer.member("side", link.side);
  }
  writer.end_object();
}

// In a parent link row person1 is the parent, person2 the child, and status holds no value; a
// couple row has both partners and a status key.
void write_json(json::Writer& writer, const ManagedRelationship& row) {
  writer.begin_object();
  writer.member("key", row.key);
  writer.member("person1", row.person1);
  writer.member("person2", row.person2);
  writer.member("rel_type", row.rel_type);
  writer.member("status", row.status);
  writer.end_object();
}

}  // namespace qvl::store
