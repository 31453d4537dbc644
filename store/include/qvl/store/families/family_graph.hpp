// The family graph: who is whose parent, child and spouse in one tree, read
// with three statements and then walked in memory, or read person by person
// as a walk reaches them when it touches only a small part of a large tree.
// Built for one call (filter evaluation, colour marks, the living-person
// test) and dropped at its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! One child link seen from the child.
struct ParentLink {
  std::int64_t relationship_id = 0;     //!< the couple the child belongs to
  bool preferred = false;               //!< the link's preferred flag
  std::optional<std::int64_t> parent1;  //!< the couple's first partner, when an existing person
  std::optional<std::int64_t> parent2;  //!< the couple's second partner, likewise

  bool operator==(const ParentLink&) const = default;
};

//! Lists by person id in one flat block: the ids that have a list,
//! ascending, where each list starts in `values`, and the lists one after
//! another. A tree-sized graph is then a few allocations, not one per
//! person.
template <class T>
struct PersonLists {
  std::vector<std::int64_t> persons;  //!< ascending, each once
  std::vector<std::size_t> starts;    //!< list i is values[starts[i], starts[i+1])
  std::vector<T> values;              //!< the lists in person order

  //! The list of `person`; empty when it has none.
  std::span<const T> of(std::int64_t person) const {
    auto at = std::lower_bound(persons.begin(), persons.end(), person);
    if (at == persons.end() || *at != person) return {};
    std::size_t i = static_cast<std::size_t>(at - persons.begin());
    return std::span<const T>(values).subspan(starts[i], starts[i + 1] - starts[i]);
  }
};

//! The three lists of a person that the walks below ask for, whichever way
//! the graph was read. An id that names no person has none.
class FamilyLinks {
 public:
  virtual ~FamilyLinks() = default;
  //! The person's parent links, by relationship id, child order, link id.
  virtual std::span<const ParentLink> parent_links_of(std::int64_t person) const = 0;
  //! The person's spouses in couple order, once each.
  virtual std::span<const std::int64_t> spouses_of(std::int64_t person) const = 0;
  //! The person's children in the order of their parent links, once each.
  virtual std::span<const std::int64_t> children_of(std::int64_t person) const = 0;
};

//! Parent links, spouse lists and child lists of a whole tree. Every list
//! held is non-empty.
struct FamilyGraph final : FamilyLinks {
  PersonLists<ParentLink> parent_links;  //!< child → links, statement order
  PersonLists<std::int64_t> spouses;     //!< person → spouses in couple order, once each
  PersonLists<std::int64_t> children;    //!< parent → children, once each

  std::span<const ParentLink> parent_links_of(std::int64_t person) const override { return parent_links.of(person); }
  std::span<const std::int64_t> spouses_of(std::int64_t person) const override { return spouses.of(person); }
  std::span<const std::int64_t> children_of(std::int64_t person) const override { return children.of(person); }
};

//! How many lists FamilyGraphOnDemand reads one by one before it loads the
//! whole graph. One read costs about as much as the whole load spends on
//! seven persons, so on a tree of 100,000 persons these reads add under a
//! tenth to a walk that ends up needing the whole graph.
inline constexpr std::size_t reads_before_whole_graph = 1000;

//! The family graph of a tree read person by person, each list at most once,
//! with indexed statements: a walk that reaches a few dozen persons of a
//! tree of 100,000 reads only theirs. Its lists are those load_family_graph
//! gives. When a walk goes on reaching persons, loading the whole graph is
//! cheaper than reading them one by one, so after `reads_before_whole`
//! reads the whole graph is loaded and answers every later question.
//!
//! The lists cannot fail, but reading them can: the first failure is kept,
//! every list is empty from then on, and status() gives it. A caller checks
//! status() after its walks and drops their results on failure.
class FamilyGraphOnDemand final : public FamilyLinks {
 public:
  //! Reads from `doc`, which must outlive the graph.
  explicit FamilyGraphOnDemand(TreeDocument& doc, std::size_t reads_before_whole = reads_before_whole_graph)
      : doc_(doc), reads_left_(reads_before_whole) {}

  std::span<const ParentLink> parent_links_of(std::int64_t person) const override;
  std::span<const std::int64_t> spouses_of(std::int64_t person) const override;
  std::span<const std::int64_t> children_of(std::int64_t person) const override;

  //! The first failure of a read, if any.
  [[nodiscard]] std::expected<void, StoreError> status() const;
  //! Whether the whole graph has been loaded.
  bool whole() const { return whole_.has_value(); }

 private:
  template <class T>
  using Lists = std::unordered_map<std::int64_t, std::vector<T>>;
  // The person's list: already read, from the whole graph, or now by
  // `read`, which gives the list or fails.
  template <class T, class Read>
  std::span<const T> list_of(std::int64_t person, Lists<T>& lists, const PersonLists<T> FamilyGraph::*whole_lists,
                             Read read) const;

  TreeDocument& doc_;
  // The lists are read on demand behind the const questions.
  mutable std::size_t reads_left_;
  mutable std::optional<FamilyGraph> whole_;
  mutable std::optional<StoreError> failure_;
  mutable Lists<ParentLink> parent_links_;
  mutable Lists<std::int64_t> spouses_;
  mutable Lists<std::int64_t> children_;
  mutable Statement parents_statement_;
  mutable Statement spouses_statement_;
  mutable Statement children_statement_;
};

//! Every person of the walks below, in the generation count that means "all".
inline constexpr std::uint32_t all_generations = 4294967295u;

//! Reads the graph of the tree; SQLite failures (a NULL order or preferred
//! flag included) end the load with no partial graph.
[[nodiscard]] std::expected<FamilyGraph, StoreError> load_family_graph(TreeDocument& doc);

//! The person's parents: both partners of every link in order, or with
//! `preferred_only` of the first preferred link (else the first link).
std::vector<std::int64_t> graph_parents(const FamilyLinks& graph, std::int64_t person, bool preferred_only);

//! The person's spouses in couple order; empty when none.
std::span<const std::int64_t> graph_spouses(const FamilyLinks& graph, std::int64_t person);

//! The person's first spouse, or none.
std::optional<std::int64_t> graph_first_link(const FamilyLinks& graph, std::int64_t person);

//! The partners of the person's first preferred link, else of the first link;
//! both absent without links.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> graph_preferred_link(const FamilyLinks& graph,
                                                                                         std::int64_t person);

//! The person's ancestors up to `generations`, breadth first, each once, the
//! person never.
std::vector<std::int64_t> graph_ancestors(const FamilyLinks& graph, std::int64_t person, std::uint32_t generations,
                                          bool preferred_only);

//! The person's descendants up to `generations`, breadth first, each once,
//! the person never.
std::vector<std::int64_t> graph_descendants(const FamilyLinks& graph, std::int64_t person, std::uint32_t generations);

//! Each given person in order followed by all its descendants, each person
//! once at its first place.
std::vector<std::int64_t> collect_person_set(const FamilyLinks& graph, const std::vector<std::int64_t>& persons);

}  // namespace qvl::store
