// Speed of smart-filter evaluation on a 100,000-person tree: a filter of
// three criteria (sex, a name word, a birth date) and an ancestors filter
// from the youngest person, whose pedigree reaches about 17 generations.
// Goal: under 100 ms each on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "qvl/store/families/family_graph.hpp"
#include "qvl/store/filters/filter_evaluation.hpp"
#include "qvl/store/filters/smart_filters.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;

// Persons 1..N; couple k joins persons 2k-1 and 2k; person i (i >= 4) is a
// child of couple i/4, so every person has about half the id of a parent.
// Each person has a name, a sex and a dated birth fact.
store::TreeDocument& tree() {
  static std::optional<store::TreeDocument> doc = [] {
    auto opened = store::open_connection(":memory:");
    if (!opened) std::abort();
    std::string n = std::to_string(kPersons);
    std::string script =
        "BEGIN;"
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
        n +
        ")"
        " INSERT INTO person(id, guid, display_name, sex) SELECT i, 'g' || i, 'P' || i,"
        " CASE WHEN i % 2 = 0 THEN 'F' ELSE 'M' END FROM s;"
        "INSERT INTO person_name(person_id, given, surname, preferred) SELECT id,"
        " CASE id % 3 WHEN 0 THEN 'Anna' WHEN 1 THEN 'Erik' ELSE 'Maja' END,"
        " CASE id % 5 WHEN 0 THEN 'Smith' WHEN 1 THEN 'Berg' WHEN 2 THEN 'Lund' WHEN 3 THEN 'Holm' ELSE 'Dahl' END,"
        " 1 FROM person;"
        "INSERT INTO relationship(id, person1_id, person2_id) SELECT (id + 1) / 2, id, id + 1 FROM person"
        " WHERE id % 2 = 1 AND id < " +
        n +
        ";"
        "INSERT INTO child_link(child_id, relationship_id) SELECT id, id / 4 FROM person WHERE id >= 4;"
        "INSERT INTO fact(target_kind, target_id, tag, date_text, preferred) SELECT 'person', id, 'BIRT',"
        " (1700 + id % 300) || '', 1 FROM person;"
        "COMMIT;";
    if (!opened->execute_batch(script)) std::abort();
    return std::optional<store::TreeDocument>(std::move(*opened));
  }();
  return *doc;
}

store::FilterCondition criterion(bool include, const char* subject, const char* condition, const char* value) {
  return store::CriteriaCondition{include, store::Criterion{subject, std::nullopt, condition, value, true, false}};
}

// Evaluates the conditions once per iteration and shows how many persons
// they select.
void run_filter(benchmark::State& state, const std::vector<store::FilterCondition>& conditions) {
  auto& doc = tree();
  std::size_t selected = 0;
  for (auto _ : state) {
    auto result = store::evaluate_filter_conditions(doc, conditions);
    if (!result) std::abort();
    selected = result->ids.size();
    benchmark::DoNotOptimize(selected);
  }
  state.counters["selected"] = static_cast<double>(selected);
}

void BM_ThreeCriteriaFilter(benchmark::State& state) {
  run_filter(state, {
                        criterion(true, "sex", "equals", "F"),
                        criterion(true, "name", "contains", "smith"),
                        criterion(false, "anyFactDate", "before", "1800"),
                    });
}
BENCHMARK(BM_ThreeCriteriaFilter)->Unit(benchmark::kMillisecond);

// Each criterion of the filter above on its own, to show where the time goes.
void BM_OneCriterion(benchmark::State& state) {
  const char* const subjects[][3] = {
      {"sex", "equals", "F"}, {"name", "contains", "smith"}, {"anyFactDate", "before", "1800"}};
  const auto* s = subjects[state.range(0)];
  run_filter(state, {criterion(true, s[0], s[1], s[2])});
  state.SetLabel(s[0]);
}
BENCHMARK(BM_OneCriterion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_AncestorsFilter(benchmark::State& state) {
  run_filter(state, {store::AncestorsCondition{kPersons, 999, false, false, std::nullopt}});
}
BENCHMARK(BM_AncestorsFilter)->Unit(benchmark::kMillisecond);

// A descendants filter from the first couple, which reaches nearly the
// whole tree: the graph read person by person must give way to the whole
// load without costing much more than it.
void BM_DescendantsFilter(benchmark::State& state) { run_filter(state, {store::DescendantsCondition{1}}); }
BENCHMARK(BM_DescendantsFilter)->Unit(benchmark::kMillisecond);

// The whole family graph, loaded on its own.
void BM_FamilyGraphLoad(benchmark::State& state) {
  auto& doc = tree();
  for (auto _ : state) {
    auto graph = store::load_family_graph(doc);
    if (!graph) std::abort();
    benchmark::DoNotOptimize(graph->spouses.values.size());
  }
}
BENCHMARK(BM_FamilyGraphLoad)->Unit(benchmark::kMillisecond);

}  // namespace
