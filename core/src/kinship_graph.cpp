// The kinship graph and the blood-relationship search: two breadth-first
// walks up the ancestors of the two persons, so the cost grows with their
// ancestries and not with the tree. Bad data (a person recorded as its own
// ancestor) cannot loop, since each person enters an ancestor table once.
#include "qvl/core/kinship_graph.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

#include "qvl/core/kinship_terms.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::core {

namespace {

// How a person's ancestor was reached on the way up.
struct AncestorEntry {
  std::optional<std::int64_t> via;    //!< the child it was reached through; absent for the person itself
  std::optional<std::string> nature;  //!< first non-birth nature on the way up, normalised
  std::uint32_t depth = 0;            //!< parent steps from the person
};

using AncestorTable = std::unordered_map<std::int64_t, AncestorEntry>;

std::string normalised_nature(std::string_view nature) { return ascii_to_lower(trim_white_space(nature)); }

AncestorTable ancestor_table(const KinshipGraph& graph, std::int64_t person) {
  AncestorTable table;
  table.emplace(person, AncestorEntry{});
  std::deque<std::int64_t> queue{person};
  while (!queue.empty()) {
    const std::int64_t current = queue.front();
    queue.pop_front();
    const auto links = graph.parents.find(current);
    if (links == graph.parents.end()) continue;
    const AncestorEntry here = table.at(current);

    // Birth links first, otherwise in the order added, so an all-birth way up
    // is found before a non-birth one of the same depth.
    std::vector<const ParentLink*> ordered;
    for (const ParentLink& link : links->second) ordered.push_back(&link);
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const ParentLink* link) { return is_birth_nature(link->nature); });

    for (const ParentLink* link : ordered) {
      std::optional<std::string> candidate = here.nature;
      if (!candidate && !is_birth_nature(link->nature)) candidate = normalised_nature(link->nature);
      const std::uint32_t depth = here.depth + 1;
      auto [entry, inserted] = table.try_emplace(link->parent, AncestorEntry{current, candidate, depth});
      if (inserted) {
        queue.push_back(link->parent);
      } else if (entry->second.depth == depth && entry->second.nature && !candidate) {
        entry->second = AncestorEntry{current, std::nullopt, depth};
      }
    }
  }
  return table;
}

// The persons from the table's own person up to `ancestor`, both included.
std::vector<std::int64_t> path_up(const AncestorTable& table, std::int64_t ancestor) {
  std::vector<std::int64_t> path{ancestor};
  for (std::optional<std::int64_t> via = table.at(ancestor).via; via; via = table.at(*via).via) {
    path.push_back(*via);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

bool is_parent_of(const KinshipGraph& graph, std::int64_t child, std::int64_t parent) {
  const auto links = graph.parents.find(child);
  if (links == graph.parents.end()) return false;
  return std::any_of(links->second.begin(), links->second.end(),
                     [parent](const ParentLink& link) { return link.parent == parent; });
}

// Whether the two persons are parents of one child, whatever its natures.
bool share_a_child(const KinshipGraph& graph, std::int64_t one, std::int64_t other) {
  const auto kids = graph.children.find(one);
  if (kids == graph.children.end()) return false;
  return std::any_of(kids->second.begin(), kids->second.end(),
                     [&](std::int64_t child) { return is_parent_of(graph, child, other); });
}

// The first birth parent of the child, in the order added, other than `not_this`.
std::optional<std::int64_t> other_birth_parent(const KinshipGraph& graph, std::int64_t child, std::int64_t not_this) {
  const auto links = graph.parents.find(child);
  if (links == graph.parents.end()) return std::nullopt;
  for (const ParentLink& link : links->second) {
    if (link.parent != not_this && is_birth_nature(link.nature)) return link.parent;
  }
  return std::nullopt;
}

}  // namespace

void write_json(json::Writer& writer, const KinshipResult& result) {
  writer.begin_object();
  writer.member("term", result.term);
  writer.member("kind", result.kind);
  writer.key("generations");
  if (result.generations) {
    writer.begin_array();
    writer.value(result.generations->first);
    writer.value(result.generations->second);
    writer.end_array();
  } else {
    writer.null();
  }
  writer.member("nature", result.nature);
  writer.member("common_ancestors", result.common_ancestors);
  writer.member("path", result.path);
  writer.end_object();
}

bool is_birth_nature(std::string_view nature) {
  const std::string key = normalised_nature(nature);
  return key.empty() || key == "birth" || key == "natural" || key == "biological";
}

Sex kinship_sex(const KinshipGraph& graph, std::int64_t person) {
  const auto found = graph.sex.find(person);
  return found == graph.sex.end() ? Sex::Unknown : found->second;
}

KinshipGraph kinship_graph_new() { return KinshipGraph{}; }

void kinship_set_sex(KinshipGraph& graph, std::int64_t person, Sex sex) { graph.sex[person] = sex; }

void kinship_add_parent(KinshipGraph& graph, std::int64_t child, std::int64_t parent, std::string_view nature) {
  if (child == parent) return;
  std::vector<ParentLink>& links = graph.parents[child];
  bool known = false;
  for (ParentLink& link : links) {
    if (link.parent != parent) continue;
    known = true;
    // A birth link wins over an earlier non-birth one.
    if (is_birth_nature(nature)) link.nature = std::string(nature);
  }
  if (known) return;
  links.push_back(ParentLink{std::string(nature), parent});
  graph.children[parent].push_back(child);
}

void kinship_add_couple(KinshipGraph& graph, std::int64_t a, std::int64_t b) {
  if (a == b) return;
  auto add = [&graph](std::int64_t person, std::int64_t partner) {
    std::vector<std::int64_t>& partners = graph.couples[person];
    if (std::find(partners.begin(), partners.end(), partner) == partners.end()) partners.push_back(partner);
  };
  add(a, b);
  add(b, a);
}

std::vector<KinshipResult> find_blood_relationships(const KinshipGraph& graph, std::int64_t a, std::int64_t b) {
  const AncestorTable from_a = ancestor_table(graph, a);
  const AncestorTable from_b = ancestor_table(graph, b);

  std::vector<std::int64_t> common;
  for (const auto& [id, entry] : from_a) {
    if (from_b.contains(id)) common.push_back(id);
  }
  // Only the lowest: a common ancestor with a child that is one too is dropped.
  std::vector<std::int64_t> lowest;
  for (std::int64_t id : common) {
    const auto kids = graph.children.find(id);
    const bool has_common_child =
        kids != graph.children.end() && std::any_of(kids->second.begin(), kids->second.end(), [&](std::int64_t kid) {
          return from_a.contains(kid) && from_b.contains(kid);
        });
    if (!has_common_child) lowest.push_back(id);
  }
  std::sort(lowest.begin(), lowest.end());

  // Group by the two depths; a group holds one ancestor or an ancestral couple.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::vector<std::int64_t>>> groups;
  for (std::int64_t id : lowest) {
    auto& pair_groups = groups[{from_a.at(id).depth, from_b.at(id).depth}];
    auto partner_group = std::find_if(pair_groups.begin(), pair_groups.end(), [&](const auto& group) {
      return group.size() == 1 && share_a_child(graph, group.front(), id);
    });
    if (partner_group != pair_groups.end()) {
      partner_group->push_back(id);
    } else {
      pair_groups.push_back({id});
    }
  }

  auto nature_of = [&](std::int64_t id) -> const std::optional<std::string>& {
    const std::optional<std::string>& in_a = from_a.at(id).nature;
    return in_a ? in_a : from_b.at(id).nature;
  };

  std::vector<KinshipResult> results;
  for (const auto& [depths, pair_groups] : groups) {
    const auto [up, down] = depths;
    for (const std::vector<std::int64_t>& group : pair_groups) {
      auto birth_member = std::find_if(group.begin(), group.end(), [&](std::int64_t id) { return !nature_of(id); });
      const std::int64_t representative = birth_member != group.end() ? *birth_member : group.front();

      const std::vector<std::int64_t> path_a = path_up(from_a, representative);
      const std::vector<std::int64_t> path_b = path_up(from_b, representative);
      bool half = false;
      if (group.size() == 1 && up >= 1 && down >= 1) {
        const auto other_a = other_birth_parent(graph, path_a[path_a.size() - 2], representative);
        const auto other_b = other_birth_parent(graph, path_b[path_b.size() - 2], representative);
        half = other_a && other_b && *other_a != *other_b;
      }

      KinshipResult result;
      result.term = blood_relationship_name(up, down, half, kinship_sex(graph, b));
      result.kind = "blood";
      result.generations = depths;
      result.nature = nature_of(representative);
      result.common_ancestors = group;
      result.path = path_a;
      result.path.insert(result.path.end(), path_b.rbegin() + 1, path_b.rend());
      results.push_back(std::move(result));
    }
  }

  std::stable_sort(results.begin(), results.end(), [](const KinshipResult& x, const KinshipResult& y) {
    auto key = [](const KinshipResult& r) {
      const auto [first, second] = *r.generations;
      return std::tuple(std::min(first, second), std::max(first, second), r.nature.has_value());
    };
    return key(x) < key(y);
  });
  return results;
}

}  // namespace qvl::core
