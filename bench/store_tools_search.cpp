// Speed of the person search on a 100,000-person tree: the full-text query
// with ranking for a common given name, a name with a surname, a year, a
// single letter (the widest prefix), two one-letter words, a two-letter
// prefix, a text that matches nobody, a common surname (one person in
// fourteen) and a digit that every birth year starts with. Beside each, its
// floor: the bare index query of the same text prepared once and stepped
// over every match, unranked, which is the least any ranking of all matches
// must do; and the ranked statement with the engine's own bm25 that the
// search ran before. The goal is under 40 ms per search with the global
// search's default limit of 100.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

// Each iteration's time, so that the report shows the median and the 95th
// percentile a user meets, not only the mean.
class IterationTimes {
 public:
  void start() { started_ = std::chrono::steady_clock::now(); }
  void stop() {
    times_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count());
  }
  void report(benchmark::State& state) {
    if (times_.empty()) return;
    std::sort(times_.begin(), times_.end());
    const auto at = [&](double share) {
      return times_[std::min(times_.size() - 1, static_cast<std::size_t>(std::ceil(share * times_.size())) - 1)];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
  }

 private:
  std::chrono::steady_clock::time_point started_;
  std::vector<double> times_;
};

void BM_PersonSearch(benchmark::State& state, const char* text) {
  store::TreeDocument& doc = large_tree();
  std::size_t found = 0;
  IterationTimes times;
  for (auto _ : state) {
    times.start();
    auto rows = store::tools::search_person_rows(doc, text, kLimit);
    if (!rows) std::abort();
    found = rows->size();
    benchmark::DoNotOptimize(found);
    times.stop();
  }
  times.report(state);
  state.counters["rows"] = static_cast<double>(found);
}

// One statement with the text's full-text query bound to ?1, prepared once
// on the tree's connection and stepped over every row, reading every column.
void time_statement(benchmark::State& state, const char* sql, const char* text) {
  sqlite3* db = large_tree().handle();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
  const std::string query = store::tools::person_fts_query(text);
  sqlite3_bind_text(statement, 1, query.c_str(), static_cast<int>(query.size()), SQLITE_TRANSIENT);
  std::size_t rows = 0;
  IterationTimes times;
  for (auto _ : state) {
    times.start();
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
      ++rows;
    }
    sqlite3_reset(statement);
    times.stop();
  }
  times.report(state);
  sqlite3_finalize(statement);
  state.counters["rows"] = static_cast<double>(rows);
}

// The floor: every match found in the index, unranked.
void BM_PersonSearchFloorMatches(benchmark::State& state, const char* text) {
  time_statement(state, "SELECT rowid FROM person_fts WHERE person_fts MATCH ?1", text);
}

// For comparison, the ranked statement with the engine's own bm25, which
// looks up each match's size by itself: the search's statement before it
// had its rank function.
void BM_PersonSearchEngineBm25(benchmark::State& state, const char* text) {
  time_statement(state,
                 "SELECT p.id, p.display_name, p.sex, p.birth_display, p.death_display FROM (SELECT rowid AS id, "
                 "bm25(person_fts) AS score FROM person_fts WHERE person_fts MATCH ?1 ORDER BY score, rowid "
                 "LIMIT 100) f JOIN person p ON p.id = f.id ORDER BY f.score, p.id",
                 text);
}

#define QVL_SEARCH_CASE(kind, text)                                                          \
  BENCHMARK_CAPTURE(BM_PersonSearch, kind, text)->Unit(benchmark::kMillisecond);             \
  BENCHMARK_CAPTURE(BM_PersonSearchFloorMatches, kind, text)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_PersonSearchEngineBm25, kind, text)->Unit(benchmark::kMillisecond)

QVL_SEARCH_CASE(given_name, "anna");
QVL_SEARCH_CASE(given_and_surname, "anna berg");
QVL_SEARCH_CASE(year, "1850");
QVL_SEARCH_CASE(single_letter, "e");
QVL_SEARCH_CASE(two_single_letters, "k l");
QVL_SEARCH_CASE(two_letter_prefix, "an");
QVL_SEARCH_CASE(no_match, "zebedee");
QVL_SEARCH_CASE(common_surname, "lund");
QVL_SEARCH_CASE(every_birth_date, "1");

}  // namespace
