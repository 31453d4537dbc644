// Speed of the person search on a 100,000-person tree: the full-text query
// with ranking for a common given name, a name with a surname, a year, a
// single letter (the widest prefix) and a text that matches nobody. The goal
// is under 50 ms per search with the global search's default limit of 100.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "qvl/store/tools/person_search.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;
constexpr std::int64_t kLimit = 100;

std::string temp_tree_path() {
  return (std::filesystem::temp_directory_path() / ("qvl-bench-search-" + std::to_string(::getpid()) + ".qvl"))
      .string();
}

void remove_tree(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
}

// One tree shared by every benchmark: the persons' summary columns written
// directly (the full-text index follows through its triggers), sixteen
// given names, fourteen surnames, birth years over three centuries. The file
// is removed when the program ends.
struct LargeTree {
  LargeTree() : path(temp_tree_path()) {
    remove_tree(path);
    auto opened = store::open_connection(path);
    if (!opened) std::abort();
    doc = std::make_unique<store::TreeDocument>(std::move(*opened));
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + std::to_string(kPersons) +
        "), "
        "g(k, name) AS (VALUES (0,'Anna'),(1,'Nils'),(2,'Eva'),(3,'Olaf'),(4,'Ida'),(5,'Per'),(6,'Kari'),"
        "(7,'Joan'),(8,'Erik'),(9,'Sara'),(10,'Lars'),(11,'Maja'),(12,'Johan'),(13,'Elin'),(14,'Karl'),(15,'Emma')), "
        "s(k, name) AS (VALUES (0,'Berg'),(1,'Lund'),(2,'Holm'),(3,'Dahl'),(4,'Strand'),(5,'Lindqvist'),(6,'Ek'),"
        "(7,'Sandberg'),(8,'Nyberg'),(9,'\u00D6berg'),(10,'\u00C5str\u00F6m'),(11,'Falk'),(12,'Hedlund'),"
        "(13,'Wikstr\u00F6m')) "
        "INSERT INTO person(guid, display_name, sex, birth_display, birth_sort, birth_year) "
        "SELECT 'g' || i, g.name || ' ' || s.name, CASE i % 2 WHEN 0 THEN 'F' ELSE 'M' END, "
        "(1 + i % 28) || ' Mar ' || (1700 + i % 300), printf('1%04d03%02d', 1700 + i % 300, 1 + i % 28), "
        "1700 + i % 300 FROM n JOIN g ON g.k = i % 16 JOIN s ON s.k = (i / 7) % 14";
    if (!doc->execute_batch("BEGIN; " + fill + "; COMMIT")) std::abort();
  }
  ~LargeTree() {
    doc.reset();
    remove_tree(path);
  }
  std::string path;
  std::unique_ptr<store::TreeDocument> doc;
};

store::TreeDocument& large_tree() {
  static LargeTree tree;
  return *tree.doc;
}

void BM_PersonSearch(benchmark::State& state, const char* text) {
  store::TreeDocument& doc = large_tree();
  std::size_t found = 0;
  for (auto _ : state) {
    auto rows = store::tools::search_person_rows(doc, text, kLimit);
    if (!rows) std::abort();
    found = rows->size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["rows"] = static_cast<double>(found);
}

BENCHMARK_CAPTURE(BM_PersonSearch, given_name, "anna")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PersonSearch, given_and_surname, "anna berg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PersonSearch, year, "1850")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PersonSearch, single_letter, "e")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PersonSearch, no_match, "zebedee")->Unit(benchmark::kMillisecond);

}  // namespace
