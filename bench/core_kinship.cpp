// Relationship search speed: the search walks only the ancestors of the two
// persons, so its time should follow the depth of their pedigrees and not
// the size of the tree. Two benchmarks: a fixed pair of 4th cousins in trees
// of growing size, and cousins of growing degree in a fixed tree.
#include "qvl/core/kinship_finder.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using qvl::core::KinshipGraph;

// Two lines of descent of the given depth from one couple (ids 1 and 2),
// ending in persons returned as (a, b), among `others` unrelated families of
// two parents and two children.
std::pair<std::int64_t, std::int64_t> build(KinshipGraph& graph, int depth, int others) {
  std::int64_t next = 3;
  auto child_of = [&](std::int64_t father, std::int64_t mother) {
    const std::int64_t child = next++;
    qvl::core::kinship_add_parent(graph, child, father, "birth");
    qvl::core::kinship_add_parent(graph, child, mother, "birth");
    qvl::core::kinship_add_couple(graph, father, mother);
    return child;
  };
  std::int64_t a = child_of(1, 2), b = child_of(1, 2);
  for (int level = 1; level < depth; ++level) {
    a = child_of(a, next++);
    b = child_of(b, next++);
  }
  for (int family = 0; family < others; ++family) {
    const std::int64_t father = next++, mother = next++;
    child_of(father, mother);
    child_of(father, mother);
  }
  return {a, b};
}

void cousins_in_growing_tree(benchmark::State& state) {
  KinshipGraph graph;
  const auto [a, b] = build(graph, 5, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qvl::core::find_relationships(graph, a, b));
  state.counters["persons"] = static_cast<double>(4 * state.range(0));
}

void cousins_of_growing_degree(benchmark::State& state) {
  KinshipGraph graph;
  const auto [a, b] = build(graph, static_cast<int>(state.range(0)), 10000);
  for (auto _ : state) benchmark::DoNotOptimize(qvl::core::find_relationships(graph, a, b));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(cousins_in_growing_tree)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(cousins_of_growing_degree)->RangeMultiplier(4)->Range(4, 1024)->Complexity();
