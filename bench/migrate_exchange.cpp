// GEDCOM exchange speed: importing a generated file of 100,000 individuals
// (with families, facts and sources) into a fresh tree, and exporting that
// tree again. Goals: import at least 20,000 individuals/s, export at least
// 50,000/s, peak memory under 1 GB (reported as max_rss_mib). The import and
// export of 5,000 individuals are the small cases to profile under callgrind.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <sys/resource.h>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

constexpr int individuals = 100000;

// Couples of two persons, each couple with two children of the next couples.
std::string generated_file(int count) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @S1@ SOUR\n1 TITL Parish register\n";
  for (int i = 1; i <= count; ++i) {
    std::string id = std::to_string(i);
    text += "0 @I" + id + "@ INDI\n1 NAME Given" + id + " /Surname" + std::to_string(i % 997) + "/\n";
    text += i % 2 ? "1 SEX M\n" : "1 SEX F\n";
    text += "1 BIRT\n2 DATE " + std::to_string(1 + i % 28) + " MAR " + std::to_string(1700 + i % 300) +
            "\n2 PLAC Town" + std::to_string(i % 500) + "\n2 SOUR @S1@\n3 PAGE p. " + id + "\n";
    text += "1 _CUSTOM kept line " + id + "\n";
    text += "1 FAMS @F" + std::to_string((i + 1) / 2) + "@\n";
  }
  for (int f = 1; f <= count / 2; ++f) {
    std::string id = std::to_string(f);
    text += "0 @F" + id + "@ FAM\n1 HUSB @I" + std::to_string(2 * f - 1) + "@\n1 WIFE @I" + std::to_string(2 * f) +
            "@\n1 MARR\n2 DATE " + std::to_string(1720 + f % 280) + "\n";
    for (int c = 2 * f + 1; c <= 2 * f + 2 && c + 2 <= count; ++c) text += "1 CHIL @I" + std::to_string(c + 2) + "@\n";
  }
  return text + "0 TRLR\n";
}

// The generated document of that many individuals, made once per size.
const qvl::gedcom::GedcomDocument& generated_document(int count) {
  static std::map<int, qvl::gedcom::GedcomDocument> documents;
  auto found = documents.find(count);
  if (found != documents.end()) return found->second;
  std::string text = generated_file(count);
  auto parsed = qvl::gedcom::parse_gedcom_nodes(text);
  return documents.emplace(count, qvl::gedcom::read_gedcom_document(*parsed)).first->second;
}

double max_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ImportIndividuals(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto& document = generated_document(count);
  for (auto _ : state) {
    auto doc = qvl::store::open_connection(":memory:");
    auto stats = qvl::migrate::import_gedcom_document(*doc, document, ".");
    if (!stats || stats->individuals != static_cast<std::uint64_t>(count)) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(stats);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["max_rss_mib"] = max_rss_mib();
}
BENCHMARK(BM_ImportIndividuals)->Arg(5000)->Arg(individuals)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportIndividuals(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto doc = qvl::store::open_connection(":memory:");
  auto stats = qvl::migrate::import_gedcom_document(*doc, generated_document(count), ".");
  if (!stats) {
    state.SkipWithError("import failed");
    return;
  }
  qvl::migrate::ExportOptions options;
  for (auto _ : state) {
    auto preview = qvl::migrate::preview_gedcom_export(*doc, options);
    if (!preview || preview->summary.individuals != static_cast<std::uint64_t>(count))
      state.SkipWithError("export failed");
    benchmark::DoNotOptimize(preview);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["max_rss_mib"] = max_rss_mib();
}
BENCHMARK(BM_ExportIndividuals)->Arg(5000)->Arg(individuals)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
