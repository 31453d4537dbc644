// GEDCOM merge speed: merging a generated file of 1,000 individuals into a
// tree of 10,000 and of 100,000 individuals that an import filled. The
// merge photographs every record table before and after its pass, so its
// cost grows with the tree, not with the file; peak memory is reported as
// max_rss_mib (setup_max_rss_mib is the peak of filling the tree, before
// any merge). Each merge is undone again, untimed, before the next.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int merged_individuals = 1000;

// `count` persons named after `stem`, as married pairs, each with a birth,
// a place from a set of 400 and a kept extension line.
gedcom::GedcomDocument generated_document(int count, const std::string& stem) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    text += "0 @P" + n + "@ INDI\n1 NAME " + stem + n + " /Family" + std::to_string(i % 613) + "/\n1 SEX " +
            (i % 2 ? "F" : "M") + "\n1 BIRT\n2 DATE " + std::to_string(1650 + i % 350) + "\n2 PLAC Village " +
            std::to_string(i % 400) + "\n1 _MARK " + n + "\n1 FAMS @C" + std::to_string(i / 2) + "@\n";
  }
  for (int c = 0; c < count / 2; ++c)
    text += "0 @C" + std::to_string(c) + "@ FAM\n1 HUSB @P" + std::to_string(2 * c) + "@\n1 WIFE @P" +
            std::to_string(2 * c + 1) + "@\n";
  text += "0 TRLR\n";
  auto parsed = gedcom::parse_gedcom_nodes(text);
  if (!parsed) std::abort();
  return gedcom::read_gedcom_document(*parsed);
}

double max_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_MergeIntoTree(benchmark::State& state) {
  const int tree_individuals = static_cast<int>(state.range(0));
  auto doc = store::open_connection(":memory:");
  if (!doc) std::abort();
  if (!migrate::import_gedcom_document(*doc, generated_document(tree_individuals, "Tree"), ".")) std::abort();
  const gedcom::GedcomDocument merged = generated_document(merged_individuals, "Merged");
  state.counters["setup_max_rss_mib"] = max_rss_mib();
  for (auto _ : state) {
    auto stats = migrate::merge_gedcom_document(*doc, merged, ".", "Merge generated.ged");
    if (!stats || stats->individuals != merged_individuals) state.SkipWithError("merge failed");
    state.PauseTiming();
    if (!store::undo_step(*doc)) state.SkipWithError("undo failed");
    state.ResumeTiming();
  }
  state.counters["tree_individuals"] = tree_individuals;
  state.counters["max_rss_mib"] = max_rss_mib();
}
BENCHMARK(BM_MergeIntoTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
