// Loading and walking the family graph. The whole tree is read with three
// statements into flat sorted lists; every later question is a binary
// search, and the walks keep a seen set so bad data with cycles ends
// instead of looping.
#include "qvl/store/family_graph.hpp"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <unordered_set>

#include "expected_try.hpp"
#include "qvl/store/sqlite.hpp"
#include "qvl/store/tree_document.hpp"

namespace qvl::store {

namespace {

// One breadth-first walk; `next` gives the neighbours of a person in order.
template <class Next>
std::vector<std::int64_t> walk(std::int64_t start, std::uint32_t generations, Next next) {
  // Filled one generation at a time, so nearer relatives come before more distant ones. The start
  // person is not part of it.
  std::vector<std::int64_t> result;
  // Seeding the set with the start keeps a cycle that leads back to that person from listing them
  // among their own relatives.
  std::unordered_set<std::int64_t> seen{start};
  std::vector<std::int64_t> frontier{start};
  std::vector<std::int64_t> following;
  for (std::uint32_t walked = 0; walked < generations && !frontier.empty(); ++walked) {
    following.clear();
    for (std::int64_t person : frontier)
      next(person, [&](std::int64_t neighbour) {
        // Someone reached by two paths is kept once, at the nearest generation, and is not
        // expanded a second time.
        if (seen.insert(neighbour).second) {
          following.push_back(neighbour);
          result.push_back(neighbour);
        }
      });
    // Swapping reuses both buffers; the old frontier left in following is cleared when the next
    // round begins.
    frontier.swap(following);
  }
  return result;
}

// Takes the first link marked preferred, or the first link when none is marked. It is null exactly
// when the person has no links, which graph_ancestors relies on. The pointer leads into the graph
// and lives no longer than it does.
const ParentLink* chosen_link(const FamilyGraph& graph, std::int64_t person) {
  auto links = graph.parent_links.of(person);
  if (links.empty())
    return nullptr;
  for (const auto& link : links)
    if (link.preferred)
      return &link;
  return &links.front();
}

// The lists of (person, value) entries given in list order, grouped by
// person; id lists keep each id once, at its first place.
template <class T>
PersonLists<T> group_by_person(std::vector<std::pair<std::int64_t, T>> entries) {
  // The sort must be stable: it compares persons alone, and the order the caller gave has to
  // survive within each person.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // One person's values run from their own start up to the next start. The entries (2,7), (5,7),
  // (2,9) give persons 2, 5, starts 0, 2, 3 and values 7, 9, 7.
  PersonLists<T> lists;
  lists.values.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size();) {
    const std::int64_t person = entries[i].first;
    const std::size_t start = lists.values.size();
    lists.persons.push_back(person);
    lists.starts.push_back(start);
    for (; i < entries.size() && entries[i].first == person; ++i) {
      // Repeats are dropped for id lists alone, so a spouse from two relationships appears once,
      // while parent links are all kept. The search begins at this person's start, since the same
      // id may well stand in another person's list.
      if constexpr (std::is_same_v<T, std::int64_t>)
        if (std::find(lists.values.begin() + static_cast<std::ptrdiff_t>(start), lists.values.end(),
                      entries[i].second) != lists.values.end())
          continue;
      lists.values.push_back(entries[i].second);
    }
  }
  // The closing start gives the last person's values an end. With no entries it is the single 0.
  lists.starts.push_back(lists.values.size());
  return lists;
}

}  // namespace

std::expected<FamilyGraph, StoreError> load_family_graph(TreeDocument& doc) {
  // Which ids name a person, for the partners and children the other two
  // statements give: a binary search instead of a join per row.
  std::vector<std::int64_t> persons;
  {
    // The ORDER BY is needed by the binary search in existing.
    QVL_TRY(stmt, prepare_statement(doc, "SELECT id FROM person ORDER BY id"));
    for (;;) {
      QVL_TRY(more, stmt.step());
      if (!more)
        break;
      QVL_TRY(id, stmt.row().get_i64(0));
      persons.push_back(id);
    }
  }
  // An id that has no person row is treated like an unknown partner, so no walk can return a
  // person who does not exist.
  auto existing = [&](std::optional<std::int64_t> id) -> std::optional<std::int64_t> {
    if (id && std::binary_search(persons.begin(), persons.end(), *id))
      return id;
    return std::nullopt;
  };
  // Couples in relationship-id order for binary search, their partners
  // only when existing persons.
  struct Couple {
    std::int64_t id;
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> second;
  };
  std::vector<Couple> couples;
  // (person, order, relationship id, spouse): sorted, they give each
  // person's couple order.
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> entries;
  {
    QVL_TRY(stmt, prepare_statement(doc, "SELECT id, person1_id, person2_id, order1, order2 FROM relationship"));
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
      Couple couple{id, existing(first), existing(second)};
      couples.push_back(couple);
      // A spouse needs both partners. A couple with one or none still stays in couples, because
      // its children need their parent links.
      if (couple.first && couple.second) {
        // Each partner is entered under their own order column, so the same couple may be first
        // for one and third for the other.
        entries.emplace_back(*couple.first, order1, id, *couple.second);
        entries.emplace_back(*couple.second, order2, id, *couple.first);
      }
    }
  }
  // The query has no ORDER BY, and the lower_bound for the child links needs the couples in id
  // order.
  std::sort(couples.begin(), couples.end(), [](const Couple& a, const Couple& b) { return a.id < b.id; });
  std::sort(entries.begin(), entries.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> spouses;
  spouses.reserve(entries.size());
  // Order and relationship id have done their work in the sort and are dropped; the stable sort in
  // group_by_person keeps the sequence they gave.
  for (const auto& [person, order, relationship, spouse] : entries)
    spouses.emplace_back(person, spouse);
  // The child links of existing children in (relationship, child order,
  // id) order, sorted here: cheaper than a sort inside SQLite.
  struct ChildRow {
    std::int64_t relationship;
    std::int64_t order;
    std::int64_t id;
    std::int64_t child;
    bool preferred;
  };
  std::vector<ChildRow> child_rows;
  {
    QVL_TRY(stmt, prepare_statement(doc, "SELECT child_id, relationship_id, preferred, child_order, id FROM child_link"));
    for (;;) {
      QVL_TRY(more, stmt.step());
      if (!more)
        break;
      Row row = stmt.row();
      QVL_TRY(child, row.get_i64(0));
      if (!existing(child))
        continue;
      QVL_TRY(relationship, row.get_i64(1));
      QVL_TRY(preferred, row.get_i64(2));
      QVL_TRY(order, row.get_i64(3));
      QVL_TRY(id, row.get_i64(4));
      child_rows.push_back({relationship, order, id, child, preferred != 0});
    }
  }
  // This decides the order of a person's children: by relationship id first, then by child order
  // within the couple. The spouse order plays no part in it.
  std::sort(child_rows.begin(), child_rows.end(), [](const ChildRow& a, const ChildRow& b) {
    return std::tie(a.relationship, a.order, a.id) < std::tie(b.relationship, b.order, b.id);
  });
  std::vector<std::pair<std::int64_t, ParentLink>> links;
  std::vector<std::pair<std::int64_t, std::int64_t>> children;
  links.reserve(child_rows.size());
  // A child link adds up to two entries, one for each existing parent.
  children.reserve(2 * child_rows.size());
  for (const ChildRow& row : child_rows) {
    auto couple = std::lower_bound(couples.begin(), couples.end(), row.relationship,
                                   [](const Couple& c, std::int64_t id) { return c.id < id; });
    // lower_bound stops at the first id not below the wanted one: looking for 6 among 4 and 9
    // lands on 9. The ids therefore have to be compared, and a link to a relationship that is not
    // there is dropped.
    if (couple == couples.end() || couple->id != row.relationship)
      continue;
    // Stored even when neither parent is known, so such a link can still be the chosen one and
    // give no parents.
    links.emplace_back(row.child, ParentLink{row.relationship, row.preferred, couple->first, couple->second});
    if (couple->first)
      children.emplace_back(*couple->first, row.child);
    if (couple->second)
      children.emplace_back(*couple->second, row.child);
  }
  FamilyGraph graph;
  graph.parent_links = group_by_person(std::move(links));
  graph.spouses = group_by_person(std::move(spouses));
  graph.children = group_by_person(std::move(children));
  return graph;
}

// Lists the parents link by link, parent1 before parent2, and keeps repeats: someone who is a
// parent in two links appears twice. graph_ancestors with one generation gives each of them once.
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
  for (const auto& link : graph.parent_links.of(person))
    add(link);
  return parents;
}

// The span views the graph's own list, so the graph must outlive it.
std::span<const std::int64_t> graph_spouses(const FamilyGraph& graph, std::int64_t person) {
  return graph.spouses.of(person);
}

// The first spouse in the person's own couple order, passing over couples in which a partner is
// unknown.
std::optional<std::int64_t> graph_first_link(const FamilyGraph& graph, std::int64_t person) {
  auto spouses = graph_spouses(graph, person);
  if (spouses.empty())
    return std::nullopt;
  return spouses.front();
}

// Two empty values can mean no parent link at all or a chosen link with both parents unknown; the
// result does not tell which.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> graph_preferred_link(const FamilyGraph& graph,
                                                                                          std::int64_t person) {
  const ParentLink* link = chosen_link(graph, person);
  if (!link)
    return {};
  return {link->parent1, link->parent2};
}

// preferred_only applies at every generation, so each ancestor in turn is followed through their
// own chosen link.
std::vector<std::int64_t> graph_ancestors(const FamilyGraph& graph, std::int64_t person, std::uint32_t generations,
                                          bool preferred_only) {
  return walk(person, generations, [&](std::int64_t p, auto&& visit) {
    auto links = graph.parent_links.of(p);
    // This check also guards the dereference of chosen_link below, which is null for a person
    // without links.
    if (links.empty())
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
      for (const auto& link : links)
        each(link);
  });
}

// Follows children alone, through all of a person's couples. A descendant's spouse is not added
// unless also a descendant.
std::vector<std::int64_t> graph_descendants(const FamilyGraph& graph, std::int64_t person,
                                            std::uint32_t generations) {
  return walk(person, generations, [&](std::int64_t p, auto&& visit) {
    for (std::int64_t child : graph.children.of(p))
      visit(child);
  });
}

// Each given person is followed by their descendants, and everyone is listed once, at their first
// place. If 2 is a child of 1 and 3 a child of 2, the persons 2, 1 give 2, 3, 1. The kept set
// spans all the walks, while each walk has its own seen set.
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
