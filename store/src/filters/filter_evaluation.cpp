// Filter evaluation over a working set, and the marks of coloured filters.
#include "qvl/store/filters/filter_evaluation.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/data_state.hpp"
#include "qvl/store/families/family_graph.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/filters/smart_filter_save.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// The inputs an evaluation shares among its conditions, each read at most
// once.
struct Caches {
  // Empty until first asked for; an engaged but empty set means the tree has been read and has no
  // persons, so it is not read again.
  std::optional<PersonIdSet> all_ids;
  std::optional<FamilyGraphOnDemand> graph;
  std::optional<TargetPersons> targets;
};

// The evaluation's family graph, read as far as its walks reach.
const FamilyGraphOnDemand& graph_of(TreeDocument& doc, Caches& caches) {
  // Built in place on first use, so a filter without ancestor or descendant conditions builds no
  // graph. The returned reference points into `caches` and holds as long as that does.
  if (!caches.graph) caches.graph.emplace(doc);
  return *caches.graph;
}

// The members gathered for a condition, in any order and with repeats,
// merged into the working set at once.
using Gathered = std::vector<std::int64_t>;

// With `first_only` the spouse at the front of the list is taken alone; the empty check matters
// because `front()` on an empty list is undefined.
void add_spouses(const FamilyLinks& graph, std::int64_t person, bool first_only, Gathered& into) {
  const auto& spouses = graph_spouses(graph, person);
  if (first_only) {
    if (!spouses.empty()) into.push_back(spouses.front());
    return;
  }
  into.insert(into.end(), spouses.begin(), spouses.end());
}

// The working set with every member of `more` added.
void unite(PersonIdSet& set, Gathered more) {
  // A criterion's matches come ascending already; a walk's members do not.
  if (std::adjacent_find(more.begin(), more.end(), std::greater_equal<>{}) != more.end()) {
    // `unique` drops equal neighbours alone, so the sort must come first: 5, 2, 5 becomes 2, 5, 5
    // and then 2, 5.
    std::sort(more.begin(), more.end());
    more.erase(std::unique(more.begin(), more.end()), more.end());
  }
  // By now `more` is strictly ascending, so it can become the set as it stands.
  if (set.empty()) {
    set = std::move(more);
    return;
  }
  // Both inputs are ascending, which the merge needs, and an id in both is written once: {1, 3}
  // with {3, 4} gives {1, 3, 4}.
  PersonIdSet merged;
  merged.reserve(set.size() + more.size());
  std::set_union(set.begin(), set.end(), more.begin(), more.end(), std::back_inserter(merged));
  set.swap(merged);
}

// The working set without the members of the ascending `gone`.
void subtract(PersonIdSet& set, const PersonIdSet& gone) {
  PersonIdSet kept;
  kept.reserve(set.size());
  std::set_difference(set.begin(), set.end(), gone.begin(), gone.end(), std::back_inserter(kept));
  set.swap(kept);
}

// Gathers the person, the ancestors and the spouses of both. Repeats are harmless here because
// `unite` removes them.
void add_ancestors(const FamilyLinks& graph, std::int64_t x, const AncestorsCondition& c, Gathered& into) {
  auto ancestors = graph_ancestors(graph, x, c.generations, c.preferred_parents);
  into.push_back(x);
  into.insert(into.end(), ancestors.begin(), ancestors.end());
  add_spouses(graph, x, c.preferred_spouses, into);
  for (std::int64_t a : ancestors) add_spouses(graph, a, c.preferred_spouses, into);
  // An unset or zero limit skips this. The walks start from the ancestors and bring in side
  // branches such as siblings and cousins; a person reached from two ancestors is pushed twice.
  if (c.descendant_generations && *c.descendant_generations != 0)
    for (std::int64_t a : ancestors)
      for (std::int64_t d : graph_descendants(graph, a, *c.descendant_generations)) {
        into.push_back(d);
        add_spouses(graph, d, c.preferred_spouses, into);
      }
}

// Unlike the ancestor walk, this one has no generation limit and takes each person's whole list of
// spouses.
void add_descendants(const FamilyLinks& graph, std::int64_t x, Gathered& into) {
  auto descendants = graph_descendants(graph, x, all_generations);
  into.push_back(x);
  into.insert(into.end(), descendants.begin(), descendants.end());
  add_spouses(graph, x, false, into);
  for (std::int64_t d : descendants) add_spouses(graph, d, false, into);
}

// A criterion's matches: kept ones when the memo has them for this state,
// else evaluated and kept when the state held throughout.
[[nodiscard]] std::expected<std::shared_ptr<const PersonIdSet>, StoreError> criterion_matches(
    TreeDocument& doc, Caches& caches, CriterionMemo* memo, const std::optional<DataState>& state,
    const Criterion& criterion) {
  // Kept matches are filed under a data state, so without a state the memo is neither asked nor
  // filled.
  if (memo && state)
    if (auto kept = memo->find(*state, criterion)) return kept;
  // The two caches are handed over by reference, so what one criterion reads can serve the next.
  QVL_TRY(matched, evaluate_criterion(doc, caches.targets, caches.all_ids, criterion));
  auto matches = std::make_shared<const PersonIdSet>(std::move(matched));
  if (memo && state) {
    // A commit of another connection that the reads met moves the state on.
    QVL_TRY(after, data_state(doc));
    // If the state moved on during the reads, the matches are still returned but not kept, since
    // they may not belong to the state they would be filed under.
    if (after == state) memo->keep(*state, criterion, matches);
  }
  return matches;
}

// Applies one condition to the working set. A new `Step` is made for each condition, but its
// members are references, so the set and the caches carry over. The overloads must leave the set
// strictly ascending, because the searches and merges rely on it.
struct Step {
  TreeDocument& doc;
  Caches& caches;
  PersonIdSet& set;
  CriterionMemo* memo;
  const std::optional<DataState>& state;

  [[nodiscard]] std::expected<void, StoreError> operator()(const PersonCondition& c) {
    // One search gives both the membership answer and the insertion point: for 7 in {2, 5, 9} it
    // stops at 9, and inserting there gives {2, 5, 7, 9}.
    auto at = std::lower_bound(set.begin(), set.end(), c.person_id);
    bool present = at != set.end() && *at == c.person_id;
    // Removal needs no lookup in the document; adding does, so that an id without a person stays
    // out of the set.
    if (!c.include) {
      if (present) set.erase(at);
      return {};
    }
    QVL_TRY(exists, person_exists(doc, c.person_id));
    if (exists && !present) set.insert(at, c.person_id);
    return {};
  }
  [[nodiscard]] std::expected<void, StoreError> operator()(const AllCondition& c) {
    // Drops what earlier conditions gathered, while later ones may add again. Order therefore
    // counts: "all" then "not 4" leaves everyone but 4, the reverse gives everyone.
    if (!c.include) {
      set.clear();
      return {};
    }
    QVL_TRY(all, all_person_ids(doc, caches.all_ids));
    // Copied, not moved, because later conditions may still need the cached ids.
    set = *all;
    return {};
  }
  [[nodiscard]] std::expected<void, StoreError> operator()(const AncestorsCondition& c) {
    QVL_TRY(exists, person_exists(doc, c.person_id));
    // A person who is gone adds nothing and is not an error, so the other conditions still count.
    if (!exists) return {};
    const auto& graph = graph_of(doc, caches);
    Gathered s;
    add_ancestors(graph, c.person_id, c, s);
    // The graph reads while it is walked, and the walks return plain lists, so a failed read shows
    // up here. Checking before `unite` keeps a partial walk out of the set.
    QVL_CHECK(graph.status());
    unite(set, std::move(s));
    return {};
  }
  [[nodiscard]] std::expected<void, StoreError> operator()(const DescendantsCondition& c) {
    QVL_TRY(exists, person_exists(doc, c.person_id));
    if (!exists) return {};
    const auto& graph = graph_of(doc, caches);
    Gathered s;
    add_descendants(graph, c.person_id, s);
    QVL_CHECK(graph.status());
    unite(set, std::move(s));
    return {};
  }
  [[nodiscard]] std::expected<void, StoreError> operator()(const CriteriaCondition& c) {
    QVL_TRY(matched, criterion_matches(doc, caches, memo, state, c.criterion));
    if (c.include)
      unite(set, *matched);
    else
      subtract(set, *matched);
    return {};
  }
};

}  // namespace

// The pointer leads into `cache`, so it holds as long as the caller leaves that alone. A failed
// read leaves the cache empty and the next call tries again.
std::expected<const PersonIdSet*, StoreError> all_person_ids(TreeDocument& doc, std::optional<PersonIdSet>& cache) {
  if (!cache) {
    QVL_TRY(ids, person_ids_in_order(doc));
    cache = std::move(ids);
  }
  return &*cache;
}

std::expected<FilterEvaluation, StoreError> evaluate_filter_conditions(TreeDocument& doc,
                                                                       const std::vector<FilterCondition>& conditions,
                                                                       CriterionMemo* memo) {
  Caches caches;
  PersonIdSet set;
  std::optional<DataState> state;
  // Taken once, before the first condition, so the lookups of one evaluation ask for the same
  // state.
  if (memo) {
    QVL_TRY(now, data_state(doc));
    state = now;
  }
  for (const auto& condition : conditions)
    QVL_CHECK(std::visit(Step{doc, caches, set, memo, state}, static_cast<const FilterCondition::variant&>(condition)));
  FilterEvaluation result;
  result.ids = std::move(set);
  // One description per condition in the same order, so index i describes condition i.
  for (const auto& condition : conditions) result.descriptions.push_back(describe_condition(doc, condition));
  return result;
}

std::expected<std::vector<SmartFilterMark>, StoreError> smart_filter_marks(TreeDocument& doc) {
  QVL_TRY(filters, load_smart_filters(doc));
  // The map's ordering makes the marks come out by ascending person id.
  std::map<std::int64_t, std::vector<std::string>> colours;
  for (const auto& filter : filters) {
    if (!filter.color) continue;
    auto evaluation = evaluate_filter_conditions(doc, filter.conditions);
    // A filter that cannot be evaluated is passed over, so the others still give their marks; a
    // failure to load the filters is returned.
    if (!evaluation) continue;
    for (std::int64_t id : evaluation->ids) {
      auto& list = colours[id];
      // Two red filters matching one person give one "red"; the colours keep the order of the
      // filters.
      if (std::find(list.begin(), list.end(), *filter.color) == list.end()) list.push_back(*filter.color);
    }
  }
  std::vector<SmartFilterMark> marks;
  for (auto& [id, list] : colours) marks.push_back({id, std::move(list)});
  return marks;
}

}  // namespace qvl::store
