// What keeping the tree's syncs costs a large import: 100,000 generated
// individuals imported into a tree file on disk as the user's open tree is
// (WAL, synchronous=NORMAL, so the checkpoint after the commit syncs the log
// and the file), beside the same import into the same kind of file with
// synchronous=OFF, the floor without any sync. The ratio of the two is the
// price of not losing the tree to a power cut right after an import.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

constexpr int individuals = 100000;

// Couples of two persons with a birth, a source citation and a marriage each.
std::string generated_file(int count) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @S1@ SOUR\n1 TITL Parish register\n";
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    text += "0 @I" + id + "@ INDI\n1 NAME Given" + id + " /Surname" + std::to_string(i % 997) + "/\n";
    text += "1 BIRT\n2 DATE " + std::to_string(1 + i % 28) + " MAR " + std::to_string(1700 + i % 300) +
            "\n2 PLAC Town" + std::to_string(i % 500) + "\n2 SOUR @S1@\n3 PAGE p. " + id + "\n";
  }
  for (int f = 1; f <= count / 2; ++f)
    text += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(2 * f - 1) + "@\n1 WIFE @I" +
            std::to_string(2 * f) + "@\n1 MARR\n2 DATE " + std::to_string(1720 + f % 280) + "\n";
  return text + "0 TRLR\n";
}

const qvl::gedcom::GedcomDocument& generated_document() {
  static const qvl::gedcom::GedcomDocument document = [] {
    const std::string text = generated_file(individuals);
    auto parsed = qvl::gedcom::parse_gedcom_nodes(text);
    return qvl::gedcom::read_gedcom_document(std::move(*parsed));
  }();
  return document;
}

// Imports into a new tree file in a fresh folder beside the working folder
// (a real disk, not a memory file system); `sync` is the tree's setting.
void import_on_disk(benchmark::State& state, const char* sync) {
  const auto& document = generated_document();
  for (auto _ : state) {
    state.PauseTiming();
    char pattern[] = "./qvl-bench-sync-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      state.SkipWithError("no folder");
      return;
    }
    const std::filesystem::path folder = std::filesystem::absolute(pattern);
    auto doc = qvl::store::create_tree((folder / "tree.qvl").string(), "Bench");
    if (!doc || !doc->execute_batch(std::string("PRAGMA synchronous=") + sync)) {
      state.SkipWithError("no tree");
      return;
    }
    state.ResumeTiming();
    auto stats = qvl::migrate::import_gedcom_document(*doc, document, ".");
    if (!stats || stats->individuals != static_cast<std::uint64_t>(individuals)) state.SkipWithError("import failed");
    state.PauseTiming();
    doc->close();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * individuals);
}

void BM_ImportIntoTheOpenTree(benchmark::State& state) { import_on_disk(state, "NORMAL"); }
BENCHMARK(BM_ImportIntoTheOpenTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FloorImportWithoutSyncs(benchmark::State& state) { import_on_disk(state, "OFF"); }
BENCHMARK(BM_FloorImportWithoutSyncs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
