// Speed of the global search box on a 100,000-person tree, as the user waits
// for it: the command body (the calling window's tree held, persons by the
// full-text index, places and sources by substring, each list at most 100)
// for a common surname, beside a floor of the same three statements run
// bare on one SQLite connection. The goal is under 15 ms per search.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qvl/app/commands/history/search_commands.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;
constexpr const char* kQuery = "Lund";

// One tree for every benchmark, shown in the window "main": persons with
// eight surnames (one in eight is a Lund), a thousand places and sources of
// which a few name the surname. Removed when the program ends.
struct SearchTree {
  SearchTree()
      : path(std::filesystem::temp_directory_path() / ("qvl-bench-app-search-" + std::to_string(::getpid()) + ".qvl")) {
    auto doc = store::create_tree(path.string(), "Bench");
    if (!doc) std::abort();
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ";
    const std::string fill =
        "BEGIN; " + n + std::to_string(kPersons) +
        ") INSERT INTO person(guid, display_name, sex, birth_display, birth_year) "
        "SELECT 'g' || i, 'Given' || (i % 97) || ' ' || "
        "(CASE i % 8 WHEN 0 THEN 'Lund' WHEN 1 THEN 'Berg' WHEN 2 THEN 'Holm' WHEN 3 THEN 'Dahl' "
        "WHEN 4 THEN 'Falk' WHEN 5 THEN 'Ek' WHEN 6 THEN 'Strand' ELSE 'Nyberg' END), "
        "'M', (1700 + i % 300), 1700 + i % 300 FROM n; " +
        n +
        "1000) INSERT INTO place(name) SELECT CASE WHEN i % 100 = 0 THEN 'Lund ' || i ELSE 'Place ' || i END FROM n; " +
        n +
        "1000) INSERT INTO master_source(title) SELECT CASE WHEN i % 100 = 0 THEN 'Lund letters ' || i "
        "ELSE 'Register ' || i END FROM n; COMMIT";
    if (!doc->execute_batch(fill)) std::abort();
    state.windows.tree_slot_for_label("main")->document.lock()->emplace(std::move(*doc));
    state.windows.tree_slot_for_label("main")->path.lock()->emplace(path);
  }
  ~SearchTree() {
    state.windows.unregister_window("main");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }
  std::filesystem::path path;
  app::AppState state;
};

SearchTree& search_tree() {
  static SearchTree tree;
  return tree;
}

void BM_SearchCommon(benchmark::State& state) {
  SearchTree& tree = search_tree();
  app::WindowScope scope("main");
  std::size_t rows = 0;
  for (auto _ : state) {
    auto found = app::commands::search(kQuery, std::nullopt, tree.state);
    if (!found) std::abort();
    rows = found->people.size() + found->places.size() + found->sources.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SearchCommon)->Unit(benchmark::kMillisecond);

// The floor: the same three statements prepared once on a read-only
// connection of the tree (which has the search's rank function) and
// stepped to the end, reading every column.
void BM_SearchFloorBareSqlite(benchmark::State& state) {
  SearchTree& tree = search_tree();
  auto reader = store::open_reader_connection(tree.path.string());
  if (!reader) std::abort();
  sqlite3* db = reader->handle();
  const char* sql[] = {
      "SELECT p.id, p.display_name, p.sex, p.birth_display, p.death_display FROM (SELECT rowid AS id, "
      "bm25_sized(person_fts) AS score FROM person_fts WHERE person_fts MATCH '\"Lund\"*' "
      "ORDER BY score, rowid LIMIT 100) r JOIN person p ON p.id = r.id ORDER BY r.score, p.id",
      "SELECT id, name, display_name, latitude, longitude, hierarchy_json, country_code, alternate_names_json "
      "FROM place WHERE name LIKE '%Lund%' ESCAPE '\\' OR display_name LIKE '%Lund%' ESCAPE '\\' ORDER BY name "
      "LIMIT 100",
      "SELECT id, title, author, publisher_name, publisher_location, publish_date, repository_id, call_number, "
      "comments, source_type, template_data FROM master_source WHERE title LIKE '%Lund%' ESCAPE '\\' OR author "
      "LIKE '%Lund%' ESCAPE '\\' ORDER BY title LIMIT 100",
  };
  sqlite3_stmt* statements[3] = {};
  for (int i = 0; i < 3; ++i)
    if (sqlite3_prepare_v2(db, sql[i], -1, &statements[i], nullptr) != SQLITE_OK) std::abort();
  std::size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (sqlite3_stmt* s : statements) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        ++rows;
      }
      sqlite3_reset(s);
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
}
BENCHMARK(BM_SearchFloorBareSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
