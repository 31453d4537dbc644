// The family graph: who is whose parent, child and spouse in one tree, read
// with three statements and then walked in memory. Built for one call (filter
// evaluation, colour marks, the living-person test) and dropped at its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "qvl/store/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! One child link seen from the child.
struct ParentLink {
  std::int64_t relationship_id = 0;    //!< the couple the child belongs to
  bool preferred = false;              //!< the link's preferred flag
  std::optional<std::int64_t> parent1; //!< the couple's first partner, when an existing person
  std::optional<std::int64_t> parent2; //!< the couple's second partner, likewise
};

//! Lists by person id in one flat block: the ids that have a list,
//! ascending, where each list starts in `values`, and the lists one after
//! another. A tree-sized graph is then a few allocations, not one per
//! person.
template <class T>
struct PersonLists {
  std::vector<std::int64_t> persons; //!< ascending, each once
  std::vector<std::size_t> starts;   //!< list i is values[starts[i], starts[i+1])
  std::vector<T> values;             //!< the lists in person order

  //! The list of `person`; empty when it has none.
  std::span<const T> of(std::int64_t person) const {
    auto at = std::lower_bound(persons.begin(), persons.end(), person);
    if (at == persons.end() || *at != person)
      return {};
    std::size_t i = static_cast<std::size_t>(at - persons.begin());
    return std::span<const T>(values).subspan(starts[i], starts[i + 1] - starts[i]);
  }
};

//! Parent links, spouse lists and child lists of a whole tree. Every list
//! held is non-empty.
struct FamilyGraph {
  PersonLists<ParentLink> parent_links; //!< child → links, statement order
  PersonLists<std::int64_t> spouses;    //!< person → spouses in couple order, once each
  PersonLists<std::int64_t> children;   //!< parent → children, once each
};

//! Every person of the walks below, in the generation count that means "all".
inline constexpr std::uint32_t all_generations = 4294967295u;

//! Reads the graph of the tree; SQLite failures (a NULL order or preferred
//! flag included) end the load with no partial graph.
std::expected<FamilyGraph, StoreError> load_family_graph(TreeDocument& doc);

//! The person's parents: both partners of every link in order, or with
//! `preferred_only` of the first preferred link (else the first link).
std::vector<std::int64_t> graph_parents(const FamilyGraph& graph, std::int64_t person, bool preferred_only);

//! The person's spouses in couple order; empty when none.
std::span<const std::int64_t> graph_spouses(const FamilyGraph& graph, std::int64_t person);

//! The person's first spouse, or none.
std::optional<std::int64_t> graph_first_link(const FamilyGraph& graph, std::int64_t person);

//! The partners of the person's first preferred link, else of the first link;
//! both absent without links.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> graph_preferred_link(const FamilyGraph& graph,
                                                                                          std::int64_t person);

//! The person's ancestors up to `generations`, breadth first, each once, the
//! person never.
std::vector<std::int64_t> graph_ancestors(const FamilyGraph& graph, std::int64_t person, std::uint32_t generations,
                                          bool preferred_only);

//! The person's descendants up to `generations`, breadth first, each once,
//! the person never.
std::vector<std::int64_t> graph_descendants(const FamilyGraph& graph, std::int64_t person,
                                            std::uint32_t generations);

//! Each given person in order followed by all its descendants, each person
//! once at its first place.
std::vector<std::int64_t> collect_person_set(const FamilyGraph& graph, const std::vector<std::int64_t>& persons);

}  // namespace qvl::store
