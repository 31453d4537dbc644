// Loading and walking the family graph. The whole tree is read with two
// statements; every later question is a hash lookup, and the walks keep a
// seen set so bad data with cycles ends instead of looping.
#include "qvl/store/family_graph.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "expected_try.hpp"
#include "qvl/store/sqlite.hpp"
#include "qvl/store/tree_document.hpp"

namespace qvl::store {

namespace {

using Partners = std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>;

const std::vector<std::int64_t> no_ids;

void append_once(std::vector<std::int64_t>& list, std::int64_t id) {
  if (std::find(list.begin(), list.end(), id) == list.end())
    list.push_back(id);
}

// One breadth-first walk; `next` gives the neighbours of a person in order.
template <class Next>
std::vector<std::int64_t> walk(std::int64_t start, std::uint32_t generations, Next next) {
  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> seen{start};
  std::vector<std::int64_t> frontier{start};
  std::vector<std::int64_t> following;
  for (std::uint32_t walked = 0; walked < generations && !frontier.empty(); ++walked) {
    following.clear();
    for (std::int64_t person : frontier)
      next(person, [&](std::int64_t neighbour) {
        if (seen.insert(neighbour).second) {
          following.push_back(neighbour);
          result.push_back(neighbour);
        }
      });
    frontier.swap(following);
  }
  return result;
}

const ParentLink* chosen_link(const FamilyGraph& graph, std::int64_t person) {
  auto it = graph.parent_links.find(person);
  if (it == graph.parent_links.end())
    return nullptr;
  for (const auto& link : it->second)
    if (link.preferred)
      return &link;
  return &it->second.front();
}

}  // namespace

std::expected<FamilyGraph, StoreError> load_family_graph(TreeDocument& doc) {
  FamilyGraph graph;
  // Flat working lists instead of maps of lists: one allocation each, sorted
  // once. Couples are kept in relationship-id order for binary search.
  struct Couple {
    std::int64_t id;
    Partners partners;
  };
  std::vector<Couple> couples;
  // (person, order, relationship id, spouse): sorted, they give each
  // person's couple order.
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> entries;
  {
    QVL_TRY(stmt, prepare_statement(doc, "SELECT r.id, p1.id, p2.id, r.order1, r.order2 FROM relationship r\n"
                                         "LEFT JOIN person p1 ON p1.id = r.person1_id\n"
                                         "LEFT JOIN person p2 ON p2.id = r.person2_id"));
    for (;;) {
      QVL_TRY(more, stmt.step());
      if (!more)
        break;
      Row row = stmt.row();
      QVL_TRY(id, row.get_i64(0));
      QVL_TRY(first, row.get_optional_i64(1));
      QVL_TRY(second, row.get_optional_i64(2));
      QVL_TRY(order1, row.get_i64(3));
      QVL_TRY(order2, row.get_i64(4));
      couples.push_back({id, {first, second}});
      if (first && second) {
        entries.emplace_back(*first, order1, id, *second);
        entries.emplace_back(*second, order2, id, *first);
      }
    }
  }
  std::sort(couples.begin(), couples.end(), [](const Couple& a, const Couple& b) { return a.id < b.id; });
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 0; i < entries.size();) {
    std::int64_t person = std::get<0>(entries[i]);
    auto& spouses = graph.spouses[person];
    for (; i < entries.size() && std::get<0>(entries[i]) == person; ++i)
      append_once(spouses, std::get<3>(entries[i]));
  }
  QVL_TRY(stmt, prepare_statement(doc, "SELECT cl.child_id, cl.relationship_id, cl.preferred FROM child_link cl\n"
                                       "JOIN person p ON p.id = cl.child_id\n"
                                       "ORDER BY cl.relationship_id, cl.child_order, cl.id"));
  for (;;) {
    QVL_TRY(more, stmt.step());
    if (!more)
      break;
    Row row = stmt.row();
    QVL_TRY(child, row.get_i64(0));
    QVL_TRY(relationship, row.get_i64(1));
    QVL_TRY(preferred, row.get_i64(2));
    auto couple = std::lower_bound(couples.begin(), couples.end(), relationship,
                                   [](const Couple& c, std::int64_t id) { return c.id < id; });
    if (couple == couples.end() || couple->id != relationship)
      continue;
    const auto& [first, second] = couple->partners;
    graph.parent_links[child].push_back(ParentLink{relationship, preferred != 0, first, second});
    if (first)
      append_once(graph.children[*first], child);
    if (second)
      append_once(graph.children[*second], child);
  }
  return graph;
}

std::vector<std::int64_t> graph_parents(const FamilyGraph& graph, std::int64_t person, bool preferred_only) {
  std::vector<std::int64_t> parents;
  auto add = [&](const ParentLink& link) {
    if (link.parent1)
      parents.push_back(*link.parent1);
    if (link.parent2)
      parents.push_back(*link.parent2);
  };
  if (preferred_only) {
    if (const ParentLink* link = chosen_link(graph, person))
      add(*link);
    return parents;
  }
  auto it = graph.parent_links.find(person);
  if (it != graph.parent_links.end())
    for (const auto& link : it->second)
      add(link);
  return parents;
}

const std::vector<std::int64_t>& graph_spouses(const FamilyGraph& graph, std::int64_t person) {
  auto it = graph.spouses.find(person);
  return it == graph.spouses.end() ? no_ids : it->second;
}

std::optional<std::int64_t> graph_first_link(const FamilyGraph& graph, std::int64_t person) {
  const auto& spouses = graph_spouses(graph, person);
  if (spouses.empty())
    return std::nullopt;
  return spouses.front();
}

std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> graph_preferred_link(const FamilyGraph& graph,
                                                                                          std::int64_t person) {
  const ParentLink* link = chosen_link(graph, person);
  if (!link)
    return {};
  return {link->parent1, link->parent2};
}

std::vector<std::int64_t> graph_ancestors(const FamilyGraph& graph, std::int64_t person, std::uint32_t generations,
                                          bool preferred_only) {
  return walk(person, generations, [&](std::int64_t p, auto&& visit) {
    auto it = graph.parent_links.find(p);
    if (it == graph.parent_links.end())
      return;
    auto each = [&](const ParentLink& link) {
      if (link.parent1)
        visit(*link.parent1);
      if (link.parent2)
        visit(*link.parent2);
    };
    if (preferred_only)
      each(*chosen_link(graph, p));
    else
      for (const auto& link : it->second)
        each(link);
  });
}

std::vector<std::int64_t> graph_descendants(const FamilyGraph& graph, std::int64_t person,
                                            std::uint32_t generations) {
  return walk(person, generations, [&](std::int64_t p, auto&& visit) {
    auto it = graph.children.find(p);
    if (it != graph.children.end())
      for (std::int64_t child : it->second)
        visit(child);
  });
}

std::vector<std::int64_t> collect_person_set(const FamilyGraph& graph, const std::vector<std::int64_t>& persons) {
  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> kept;
  for (std::int64_t person : persons) {
    if (kept.insert(person).second)
      result.push_back(person);
    for (std::int64_t d : graph_descendants(graph, person, all_generations))
      if (kept.insert(d).second)
        result.push_back(d);
  }
  return result;
}

}  // namespace qvl::store
