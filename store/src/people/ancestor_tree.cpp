// The ancestor tree, read one generation at a time: each generation costs
// a fixed handful of statements over all its persons (their partners, their
// parent sets, the parents' rows) instead of a handful per person, so an
// eight-generation tree of 511 persons takes a few dozen statements.
//
// The tree is what reading it person by person gives: the person's summary
// and partners in spouse order; of the parent sets (the preferred first,
// then by link id) the first in which a parent exists, its father and then
// its mother; a person reached through two children appears under each.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_detail.hpp"

namespace qvl::store {
namespace {

// The ids as the JSON array the statements expand with json_each.
std::string id_array(const std::set<std::int64_t>& ids) { return nlohmann::json(ids).dump(); }

// The persons of the ids that exist, with the summary of each that reads;
// one that exists but does not read maps to nothing.
struct PersonRows {
  std::map<std::int64_t, std::optional<PersonSummary>> by_id;

  bool exists(std::optional<std::int64_t> id) const { return id && by_id.contains(*id); }
  const std::optional<PersonSummary>* find(std::int64_t id) const {
    auto found = by_id.find(id);
    return found == by_id.end() ? nullptr : &found->second;
  }
};

[[nodiscard]] std::expected<PersonRows, StoreError> person_rows(TreeDocument& doc, const std::set<std::int64_t>& ids) {
  PersonRows rows;
  if (ids.empty()) return rows;
  QVL_CHECK(for_each_row(doc,
                         "SELECT id, display_name, sex, birth_display, death_display FROM person "
                         "WHERE id IN (SELECT value FROM json_each(?1))",
                         {id_array(ids)}, [&](const Row& row) -> std::expected<void, StoreError> {
                           QVL_TRY(id, row.get_i64(0));
                           auto summary = person_summary_from_row(row);
                           rows.by_id.emplace(id, summary ? std::optional(std::move(*summary)) : std::nullopt);
                           return {};
                         }));
  return rows;
}

// Per person: the partners of its couples in spouse order (by the person's
// own place in each couple, then couple id); an absent partner is nothing.
[[nodiscard]] std::expected<std::map<std::int64_t, std::vector<std::optional<std::int64_t>>>, StoreError> partners_of(
    TreeDocument& doc, const std::set<std::int64_t>& ids) {
  std::map<std::int64_t, std::vector<std::optional<std::int64_t>>> partners;
  QVL_CHECK(for_each_row(doc,
                         "SELECT j.value, r.person1_id, r.person2_id, r.order1, r.id FROM json_each(?1) j "
                         "JOIN relationship r ON r.person1_id = j.value "
                         "UNION ALL SELECT j.value, r.person1_id, r.person2_id, r.order2, r.id FROM json_each(?1) j "
                         "JOIN relationship r ON r.person2_id = j.value AND r.person1_id IS NOT j.value "
                         "ORDER BY 1, 4, 5",
                         {id_array(ids)}, [&](const Row& row) -> std::expected<void, StoreError> {
                           QVL_TRY(id, row.get_i64(0));
                           QVL_TRY(first, row.get_optional_i64(1));
                           QVL_TRY(second, row.get_optional_i64(2));
                           partners[id].push_back(first == id ? second : first);
                           return {};
                         }));
  return partners;
}

// One parent set of a child: the couple and its two partners.
struct ParentSet {
  std::int64_t relationship_id = 0;
  std::optional<std::int64_t> father, mother;
};

// Per child: its parent sets, the preferred first, then by link id.
[[nodiscard]] std::expected<std::map<std::int64_t, std::vector<ParentSet>>, StoreError> parent_sets_of(
    TreeDocument& doc, const std::set<std::int64_t>& ids) {
  std::map<std::int64_t, std::vector<ParentSet>> sets;
  QVL_CHECK(for_each_row(doc,
                         "SELECT cl.child_id, r.id, r.person1_id, r.person2_id FROM child_link cl "
                         "JOIN relationship r ON r.id = cl.relationship_id "
                         "WHERE cl.child_id IN (SELECT value FROM json_each(?1)) "
                         "ORDER BY cl.child_id, cl.preferred DESC, cl.id",
                         {id_array(ids)}, [&](const Row& row) -> std::expected<void, StoreError> {
                           QVL_TRY(child, row.get_i64(0));
                           QVL_TRY(id, row.get_i64(1));
                           QVL_TRY(father, row.get_optional_i64(2));
                           QVL_TRY(mother, row.get_optional_i64(3));
                           sets[child].push_back(ParentSet{id, father, mother});
                           return {};
                         }));
  return sets;
}

std::set<std::int64_t> ids_of(const std::vector<AncestorNode*>& nodes) {
  std::set<std::int64_t> ids;
  for (const AncestorNode* node : nodes) ids.insert(node->person.id);
  return ids;
}

// Gives every node of one generation its partners.
[[nodiscard]] std::expected<void, StoreError> add_spouses(TreeDocument& doc, const std::vector<AncestorNode*>& nodes) {
  QVL_TRY(partners, partners_of(doc, ids_of(nodes)));
  std::set<std::int64_t> partner_ids;
  for (const auto& [id, list] : partners)
    for (const auto& partner : list)
      if (partner) partner_ids.insert(*partner);
  QVL_TRY(rows, person_rows(doc, partner_ids));
  for (AncestorNode* node : nodes) {
    auto found = partners.find(node->person.id);
    if (found == partners.end()) continue;
    for (const auto& partner : found->second) {
      if (!partner) continue;
      if (const auto* summary = rows.find(*partner); summary && *summary) node->spouses.push_back(**summary);
    }
  }
  return {};
}

// Gives every node of one generation its parents and answers them, the
// next generation. A node's parents vector never grows past two, so the
// answered pointers stay valid while the tree is built.
[[nodiscard]] std::expected<std::vector<AncestorNode*>, StoreError> add_parents(
    TreeDocument& doc, const std::vector<AncestorNode*>& nodes) {
  QVL_TRY(sets, parent_sets_of(doc, ids_of(nodes)));
  std::set<std::int64_t> parent_ids;
  for (const auto& [child, list] : sets)
    for (const ParentSet& set : list)
      for (auto parent : {set.father, set.mother})
        if (parent) parent_ids.insert(*parent);
  QVL_TRY(rows, person_rows(doc, parent_ids));

  std::vector<AncestorNode*> next;
  for (AncestorNode* node : nodes) {
    auto found = sets.find(node->person.id);
    if (found == sets.end()) continue;
    for (const ParentSet& set : found->second) {
      if (!rows.exists(set.father) && !rows.exists(set.mother)) continue;
      node->parent_relationship_id = set.relationship_id;
      node->parents.reserve(2);
      for (auto [id, slot] : {std::pair{set.father, "father"}, std::pair{set.mother, "mother"}}) {
        if (!rows.exists(id)) continue;
        const std::optional<PersonSummary>& summary = *rows.find(*id);
        if (!summary) continue;
        const bool already = std::ranges::any_of(
            node->parents, [&](const AncestorNode& other) { return other.person.id == summary->id; });
        if (already) continue;
        AncestorNode& parent = node->parents.emplace_back();
        parent.person = *summary;
        parent.slot = slot;
        next.push_back(&parent);
      }
      break;
    }
  }
  return next;
}

// One generation read: its partners, then (when the tree goes deeper) its
// parents, which are answered.
[[nodiscard]] std::expected<std::vector<AncestorNode*>, StoreError> read_generation(
    TreeDocument& doc, const std::vector<AncestorNode*>& nodes, bool with_parents) {
  QVL_CHECK(add_spouses(doc, nodes));
  if (!with_parents) return std::vector<AncestorNode*>{};
  return add_parents(doc, nodes);
}

}  // namespace

std::expected<AncestorNode, StoreError> ancestor_rows(TreeDocument& doc, std::int64_t person_id, int generations,
                                                      std::optional<std::string> slot) {
  AncestorNode root;
  QVL_TRY(person, get_person_summary(doc, person_id));
  root.person = std::move(person);
  root.slot = std::move(slot);
  std::vector<AncestorNode*> children;
  std::vector<AncestorNode*> generation{&root};
  for (int level = 0; !generation.empty(); ++level) {
    auto parents = read_generation(doc, generation, level < generations);
    if (!parents) {
      // The root's failure is the answer; an ancestor that cannot be read
      // drops out with its branch, the couple that led to it kept.
      if (level == 0) return std::unexpected(std::move(parents).error());
      for (AncestorNode* child : children) child->parents.clear();
      break;
    }
    children = std::move(generation);
    generation = std::move(*parents);
  }
  return root;
}

}  // namespace qvl::store
