// Loading and walking the family graph. The whole tree is read with three
// statements into flat sorted lists, where every later question is a binary
// search; or each person's lists are read as they are asked for, with the
// same orders. The walks keep a seen set so bad data with cycles ends
// instead of looping.
#include "qvl/store/families/family_graph.hpp"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <unordered_set>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// One breadth-first walk; `next` gives the neighbours of a person in order.
template <class Next>
std::vector<std::int64_t> walk(std::int64_t start, std::uint32_t generations, Next next) {
  // Filled in the order people are met, so nearer generations come first. The start person is in
  // the seen set from the beginning and therefore stays out of the result, even when a cycle leads
  // back to them.
  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> seen{start};
  std::vector<std::int64_t> frontier{start};
  std::vector<std::int64_t> following;
  // Each pass covers one generation: with children as neighbours, 2 gives the children and then
  // the grandchildren, and 0 gives nothing. The test for an empty frontier ends the walk when no
  // new person was found, however large the limit is.
  for (std::uint32_t walked = 0; walked < generations && !frontier.empty(); ++walked) {
    following.clear();
    for (std::int64_t person : frontier)
      next(person, [&](std::int64_t neighbour) {
        // The insert reports whether the id is new. A person reached along two paths is kept at
        // the first place they were met and has their own neighbours visited once.
        if (seen.insert(neighbour).second) {
          following.push_back(neighbour);
          result.push_back(neighbour);
        }
      });
    // The people just found become the next generation to expand; the old list is cleared at the
    // top of the next pass, so both buffers are reused.
    frontier.swap(following);
  }
  return result;
}

// Gives the first link marked preferred, or the first link in list order when none is marked, and
// null for a person without links. The pointer leads into the list held by the graph, so it must
// not outlive that list.
const ParentLink* chosen_link(const FamilyLinks& graph, std::int64_t person) {
  auto links = graph.parent_links_of(person);
  if (links.empty()) return nullptr;
  for (const auto& link : links)
    if (link.preferred) return &link;
  return &links.front();
}

// The lists of (person, value) entries given in list order, grouped by
// person; id lists keep each id once, at its first place.
template <class T>
PersonLists<T> group_by_person(std::vector<std::pair<std::int64_t, T>> entries) {
  // The sort has to be stable: it compares persons alone, and the entries of one person must keep
  // the couple or child order they arrived in.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  PersonLists<T> lists;
  lists.values.reserve(entries.size());
  // The inner loop moves i past all entries of one person, so the outer loop has no step of its
  // own. The id entries (1,5), (1,6), (1,5), (3,7) give persons 1 and 3, values 5, 6, 7 and starts
  // 0, 2, 3.
  for (std::size_t i = 0; i < entries.size();) {
    const std::int64_t person = entries[i].first;
    const std::size_t start = lists.values.size();
    lists.persons.push_back(person);
    lists.starts.push_back(start);
    for (; i < entries.size() && entries[i].first == person; ++i) {
      // Applies to id lists alone; parent links are all kept. The search begins at this person's
      // first value, so an id already listed for another person does not count as a repeat.
      if constexpr (std::is_same_v<T, std::int64_t>)
        if (std::find(lists.values.begin() + static_cast<std::ptrdiff_t>(start), lists.values.end(),
                      entries[i].second) != lists.values.end())
          continue;
      lists.values.push_back(entries[i].second);
    }
  }
  // Closes the range of the last person, which leaves one more start than there are persons. With
  // no entries it is the single start, 0.
  lists.starts.push_back(lists.values.size());
  return lists;
}

}  // namespace

// Reads persons, couples and child links, puts them in order in memory and groups them by person.
// The couples must be loaded and sorted before the child links are resolved, because a link takes
// its two partners from its couple.
std::expected<FamilyGraph, StoreError> load_family_graph(TreeDocument& doc) {
  // Which ids name a person, for the partners and children the other two
  // statements give: a binary search instead of a join per row.
  QVL_TRY(persons, person_ids_in_order(doc));
  // An empty id and an id that names no person both come out empty, so later code treats a
  // dangling partner like an open slot. The binary search depends on the persons being in
  // ascending order.
  auto existing = [&](std::optional<std::int64_t> id) -> std::optional<std::int64_t> {
    if (id && std::binary_search(persons.begin(), persons.end(), *id)) return id;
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
  QVL_CHECK(for_each_row(
      doc, "SELECT id, person1_id, person2_id, order1, order2 FROM relationship", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(first, row.get_optional_i64(1));
        QVL_TRY(second, row.get_optional_i64(2));
        QVL_TRY(order1, row.get_i64(3));
        QVL_TRY(order2, row.get_i64(4));
        Couple couple{id, existing(first), existing(second)};
        couples.push_back(couple);
        // A couple with one known partner gives no spouse entry, but it stays in the couples list
        // because its child links still need it. Each partner is entered with their own order,
        // order1 for the first and order2 for the second, so the same couple can rank differently
        // for the two.
        if (couple.first && couple.second) {
          entries.emplace_back(*couple.first, order1, id, *couple.second);
          entries.emplace_back(*couple.second, order2, id, *couple.first);
        }
        return {};
      },
      StatementSource::Plain));
  // The statement asks for no order, and the lower_bound over the couples further down needs
  // ascending ids.
  std::sort(couples.begin(), couples.end(), [](const Couple& a, const Couple& b) { return a.id < b.id; });
  // Tuples compare from left to right, so a person's couples are ranked by order and then by
  // relationship id. Order 2 in couple 10 and order 1 in couples 12 and 11 come out as 11, 12, 10.
  std::sort(entries.begin(), entries.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> spouses;
  spouses.reserve(entries.size());
  for (const auto& [person, order, relationship, spouse] : entries) spouses.emplace_back(person, spouse);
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
  QVL_CHECK(for_each_row(
      doc, "SELECT child_id, relationship_id, preferred, child_order, id FROM child_link", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(child, row.get_i64(0));
        // A link whose child is not a person is dropped here, before its remaining columns are
        // read.
        if (!existing(child)) return {};
        QVL_TRY(relationship, row.get_i64(1));
        QVL_TRY(preferred, row.get_i64(2));
        QVL_TRY(order, row.get_i64(3));
        QVL_TRY(id, row.get_i64(4));
        child_rows.push_back({relationship, order, id, child, preferred != 0});
        return {};
      },
      StatementSource::Plain));
  // With the couple as first key, a parent's children come out couple by couple in relationship id
  // order, and by child order within each couple. The grouping below keeps that sequence.
  std::sort(child_rows.begin(), child_rows.end(), [](const ChildRow& a, const ChildRow& b) {
    return std::tie(a.relationship, a.order, a.id) < std::tie(b.relationship, b.order, b.id);
  });
  std::vector<std::pair<std::int64_t, ParentLink>> links;
  std::vector<std::pair<std::int64_t, std::int64_t>> children;
  links.reserve(child_rows.size());
  // A link adds up to two entries, one under each partner.
  children.reserve(2 * child_rows.size());
  for (const ChildRow& row : child_rows) {
    auto couple = std::lower_bound(couples.begin(), couples.end(), row.relationship,
                                   [](const Couple& c, std::int64_t id) { return c.id < id; });
    // lower_bound stops at the first id that is not smaller, which may belong to another couple,
    // so the id is compared again. A link to a couple that does not exist is skipped.
    if (couple == couples.end() || couple->id != row.relationship) continue;
    links.emplace_back(row.child, ParentLink{row.relationship, row.preferred, couple->first, couple->second});
    // A partner who is absent gets no child entry, while the parent link above still carries the
    // other partner.
    if (couple->first) children.emplace_back(*couple->first, row.child);
    if (couple->second) children.emplace_back(*couple->second, row.child);
  }
  FamilyGraph graph;
  graph.parent_links = group_by_person(std::move(links));
  graph.spouses = group_by_person(std::move(spouses));
  graph.children = group_by_person(std::move(children));
  return graph;
}

namespace {

// Runs `statement` for one person, compiling it from `sql` on first use,
// and hands each row to `each`, which may fail.
template <class Each>
[[nodiscard]] std::expected<void, StoreError> person_rows(TreeDocument& doc, Statement& statement, const char* sql,
                                                          std::int64_t person, Each each) {
  // The statement lives with the caller, so its SQL is compiled once and used again for each
  // further person.
  if (statement.empty()) {
    QVL_TRY(compiled, prepare_statement(doc, sql));
    statement = std::move(compiled);
  }
  // SQLite refuses to bind a value to a statement that has been stepped and not reset, so on reuse
  // the reset must come before the bind.
  QVL_CHECK(statement.reset());
  QVL_CHECK(statement.bind(person));
  return for_each_row(statement, each);
}

// The ids in order, each once at its first place.
void keep_first(std::vector<std::int64_t>& ids) {
  // Looks through the kept ids for each new one, which preserves the order a sort would lose. The
  // cost grows with the square of the length, acceptable for the relatives of one person.
  std::vector<std::int64_t> kept;
  kept.reserve(ids.size());
  for (std::int64_t id : ids)
    if (std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
  ids.swap(kept);
}

// A person's lists as load_family_graph builds them: only existing persons
// have lists, absent partners are NULL, a link to a missing couple or of a
// missing child is not read, and the orders are those of the whole load.
// The columns the whole load reads as integers are read here too, so a row
// that fails it fails here once a walk reaches it.
constexpr const char* parent_links_sql =
    "SELECT cl.relationship_id, cl.preferred, cl.child_order, p1.id, p2.id FROM child_link cl\n"
    "JOIN relationship r ON r.id = cl.relationship_id\n"
    "LEFT JOIN person p1 ON p1.id = r.person1_id\n"
    "LEFT JOIN person p2 ON p2.id = r.person2_id\n"
    "WHERE cl.child_id = ?1 AND EXISTS (SELECT 1 FROM person WHERE id = ?1)\n"
    "ORDER BY cl.relationship_id, cl.child_order, cl.id";
// There is no ORDER BY, because the key depends on which side the person stands: order1 as first
// partner, order2 as second. spouses_of picks the key and sorts. The inner joins leave out a
// couple with an absent partner, as the whole load does.
constexpr const char* spouses_sql =
    "SELECT r.id, r.person1_id, r.person2_id, r.order1, r.order2 FROM relationship r\n"
    "JOIN person p1 ON p1.id = r.person1_id\n"
    "JOIN person p2 ON p2.id = r.person2_id\n"
    "WHERE r.person1_id = ?1 OR r.person2_id = ?1";
// A couple with the same person in both slots gives each child one row here, where the whole load
// enters it twice; dropping repeats brings both to the same list.
constexpr const char* children_sql =
    "SELECT cl.child_id, cl.child_order, cl.preferred FROM relationship r\n"
    "JOIN child_link cl ON cl.relationship_id = r.id\n"
    "JOIN person c ON c.id = cl.child_id\n"
    "WHERE (r.person1_id = ?1 OR r.person2_id = ?1) AND EXISTS (SELECT 1 FROM person WHERE id = ?1)\n"
    "ORDER BY r.id, cl.child_order, cl.id";

}  // namespace

// Answers from the first source that has the list: the whole graph if it was loaded, then a list
// read earlier, then a new read for this person. When the allowed number of single reads is used
// up, the whole graph is loaded instead and serves each later question. The first failure is kept
// and turns later answers into empty lists, so callers need status() to notice it.
template <class T, class Read>
std::span<const T> FamilyGraphOnDemand::list_of(std::int64_t person, Lists<T>& lists,
                                                const PersonLists<T> FamilyGraph::*whole_lists, Read read) const {
  if (failure_) return {};
  if (whole_) return ((*whole_).*whole_lists).of(person);
  // A stored list costs no read, and an empty one counts as found, so a person without relatives
  // is not looked up again.
  if (auto at = lists.find(person); at != lists.end()) return at->second;
  // The three kinds of list share this count. With 2 left, reading a person's parents and spouses
  // uses it up, and the next list not yet stored loads the whole graph.
  if (reads_left_ == 0) {
    auto graph = load_family_graph(doc_);
    if (!graph) {
      failure_ = std::move(graph).error();
      return {};
    }
    whole_ = std::move(*graph);
    return ((*whole_).*whole_lists).of(person);
  }
  --reads_left_;
  std::expected<std::vector<T>, StoreError> list = read();
  if (!list) {
    failure_ = std::move(list).error();
    return {};
  }
  // emplace gives back the stored entry, so the returned span refers to the list kept in the map
  // and not to the local one, which ends with this call.
  return lists.emplace(person, std::move(*list)).first->second;
}

std::span<const ParentLink> FamilyGraphOnDemand::parent_links_of(std::int64_t person) const {
  return list_of(person, parent_links_, &FamilyGraph::parent_links,
                 [&]() -> std::expected<std::vector<ParentLink>, StoreError> {
                   std::vector<ParentLink> links;
                   QVL_CHECK(person_rows(doc_, parents_statement_, parent_links_sql, person,
                                         [&](const Row& row) -> std::expected<void, StoreError> {
                                           QVL_TRY(relationship, row.get_i64(0));
                                           QVL_TRY(preferred, row.get_i64(1));
                                           QVL_CHECK(row.get_i64(2));
                                           QVL_TRY(first, row.get_optional_i64(3));
                                           QVL_TRY(second, row.get_optional_i64(4));
                                           links.push_back({relationship, preferred != 0, first, second});
                                           return {};
                                         }));
                   return links;
                 });
}

std::span<const std::int64_t> FamilyGraphOnDemand::spouses_of(std::int64_t person) const {
  return list_of(person, spouses_, &FamilyGraph::spouses,
                 [&]() -> std::expected<std::vector<std::int64_t>, StoreError> {
                   // (order, relationship id, spouse) per couple, sorted as the whole load
                   // sorts them; a couple of the person with itself counts from both
                   // sides, as there.
                   std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> couples;
                   QVL_CHECK(person_rows(doc_, spouses_statement_, spouses_sql, person,
                                         [&](const Row& row) -> std::expected<void, StoreError> {
                                           QVL_TRY(relationship, row.get_i64(0));
                                           QVL_TRY(first, row.get_i64(1));
                                           QVL_TRY(second, row.get_i64(2));
                                           QVL_TRY(order1, row.get_i64(3));
                                           QVL_TRY(order2, row.get_i64(4));
                                           if (first == person) couples.emplace_back(order1, relationship, second);
                                           if (second == person) couples.emplace_back(order2, relationship, first);
                                           return {};
                                         }));
                   std::sort(couples.begin(), couples.end());
                   std::vector<std::int64_t> spouses;
                   for (const auto& couple : couples) spouses.push_back(std::get<2>(couple));
                   // Done after the sort, so a spouse shared by two couples stays at the place of
                   // the better-ranked couple.
                   keep_first(spouses);
                   return spouses;
                 });
}

std::span<const std::int64_t> FamilyGraphOnDemand::children_of(std::int64_t person) const {
  return list_of(person, children_, &FamilyGraph::children,
                 [&]() -> std::expected<std::vector<std::int64_t>, StoreError> {
                   std::vector<std::int64_t> children;
                   QVL_CHECK(person_rows(doc_, children_statement_, children_sql, person,
                                         [&](const Row& row) -> std::expected<void, StoreError> {
                                           QVL_TRY(child, row.get_i64(0));
                                           QVL_CHECK(row.get_i64(1));
                                           QVL_CHECK(row.get_i64(2));
                                           children.push_back(child);
                                           return {};
                                         }));
                   // A child linked to two of the person's couples arrives as two rows and keeps
                   // the place under the lower relationship id.
                   keep_first(children);
                   return children;
                 });
}

// An empty list can mean no relatives or a failed read, and this tells the two apart. Because the
// first failure is kept, one check after a walk covers the reads the walk made.
std::expected<void, StoreError> FamilyGraphOnDemand::status() const {
  if (failure_) return std::unexpected(*failure_);
  return {};
}

// Parents come in link order, the first partner of each couple before the second, with absent ones
// left out. Repeats are not removed, so a parent who appears in two of the person's links is
// listed twice.
std::vector<std::int64_t> graph_parents(const FamilyLinks& graph, std::int64_t person, bool preferred_only) {
  std::vector<std::int64_t> parents;
  auto add = [&](const ParentLink& link) {
    if (link.parent1) parents.push_back(*link.parent1);
    if (link.parent2) parents.push_back(*link.parent2);
  };
  if (preferred_only) {
    // Falls back to the first link when none is marked preferred, so such a person still gets
    // parents.
    if (const ParentLink* link = chosen_link(graph, person)) add(*link);
    return parents;
  }
  for (const auto& link : graph.parent_links_of(person)) add(link);
  return parents;
}

std::span<const std::int64_t> graph_spouses(const FamilyLinks& graph, std::int64_t person) {
  return graph.spouses_of(person);
}

// Spouses are listed by the person's own couple order, so this is the partner in the lowest-ranked
// couple. It is empty when no couple of the person has two existing partners.
std::optional<std::int64_t> graph_first_link(const FamilyLinks& graph, std::int64_t person) {
  auto spouses = graph_spouses(graph, person);
  if (spouses.empty()) return std::nullopt;
  return spouses.front();
}

// Two empty values can mean that the person has no parent link or that the chosen link's couple
// has no existing partner.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> graph_preferred_link(const FamilyLinks& graph,
                                                                                         std::int64_t person) {
  const ParentLink* link = chosen_link(graph, person);
  if (!link) return {};
  return {link->parent1, link->parent2};
}

// Climbs one generation of parents at a time and lists each ancestor once. With preferred_only,
// each person on the way up contributes the parents of a single link, so a side line is left out
// at whatever generation it branches off.
std::vector<std::int64_t> graph_ancestors(const FamilyLinks& graph, std::int64_t person, std::uint32_t generations,
                                          bool preferred_only) {
  return walk(person, generations, [&](std::int64_t p, auto&& visit) {
    auto links = graph.parent_links_of(p);
    // Also protects the dereference below, since chosen_link gives null for a person without
    // links.
    if (links.empty()) return;
    auto each = [&](const ParentLink& link) {
      if (link.parent1) visit(*link.parent1);
      if (link.parent2) visit(*link.parent2);
    };
    if (preferred_only)
      each(*chosen_link(graph, p));
    else
      for (const auto& link : links) each(link);
  });
}

// Goes down through the children of all couples of each person. The preferred flag plays no part,
// so a child is reached through any link.
std::vector<std::int64_t> graph_descendants(const FamilyLinks& graph, std::int64_t person, std::uint32_t generations) {
  return walk(person, generations, [&](std::int64_t p, auto&& visit) {
    for (std::int64_t child : graph.children_of(p)) visit(child);
  });
}

// Lists each given person followed by their descendants, nearest generation first, without repeats
// across the whole result. If person 1 has children 2 and 3, who have none, then asking for 1 and
// 2 gives 1, 2, 3.
std::vector<std::int64_t> collect_person_set(const FamilyLinks& graph, const std::vector<std::int64_t>& persons) {
  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> kept;
  for (std::int64_t person : persons) {
    if (kept.insert(person).second) result.push_back(person);
    for (std::int64_t d : graph_descendants(graph, person, all_generations))
      if (kept.insert(d).second) result.push_back(d);
  }
  return result;
}

}  // namespace qvl::store
