// Speed of the person search on a 100,000-person tree: the full-text query
// with ranking for a common given name, a name with a surname, a year, a
// single letter (the widest prefix), a text that matches nobody and a common
// surname (one person in fourteen), beside a floor of the bare statement.
// The goal is under 50 ms per search with the global search's default limit
// of 100.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
BENCHMARK_CAPTURE(BM_PersonSearch, common_surname, "lund")->Unit(benchmark::kMillisecond);

// The floor: the ranked index query for the common surname prepared once
// on the tree's connection and stepped to the end, reading every column,
// in the form that joins every match to its person before ranking and in
// the form that ranks inside the index and joins only the best.
void BM_PersonSearchFloor(benchmark::State& state, const char* sql) {
  sqlite3* db = large_tree().handle();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
  std::size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
      ++rows;
    }
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_PersonSearchFloor, join_then_rank,
                  "SELECT p.id, p.display_name, p.sex, p.birth_display, p.death_display FROM person_fts f "
                  "JOIN person p ON p.id = f.rowid WHERE person_fts MATCH '\"lund\"*' "
                  "ORDER BY bm25(person_fts), p.id LIMIT 100")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PersonSearchFloor, rank_then_join,
                  "SELECT p.id, p.display_name, p.sex, p.birth_display, p.death_display FROM (SELECT rowid AS id, "
                  "bm25(person_fts) AS score FROM person_fts WHERE person_fts MATCH '\"lund\"*' ORDER BY score, "
                  "rowid LIMIT 100) f JOIN person p ON p.id = f.id ORDER BY f.score, p.id")
    ->Unit(benchmark::kMillisecond);

}  // namespace
