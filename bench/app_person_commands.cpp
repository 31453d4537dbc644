// Speed of the person commands as the front end waits for them, on a
// 100,000-person family tree on disk: the person detail, a page of the
// people list and a full-depth ancestor tree, each with its JSON answer.
// Beside each runs its floor: bare prepared SQLite statements reading the
// same rows, so the figures show what the commands add to the database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "person_records.hpp"
#include "qvl/app/commands/people/person_read_commands.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/people/person.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;

using bench::person_record;
using bench::remove_tree;
using bench::temp_tree_path;

// The shared tree: couple f is persons 2f and 2f+1, with the four persons
// of couples 2f+1 and 2f+2 as its children, so the last persons have about
// sixteen generations of ancestors. Opened in the window "main".
struct Fixture {
  app::AppState state;
  std::vector<std::int64_t> ids;
  std::string path;

  Fixture() {
    path = temp_tree_path("qvl-bench-people");
    remove_tree(path);
    auto doc = store::create_tree(path, "Bench");
    if (!doc || !doc->execute_batch("BEGIN")) std::abort();
    std::vector<store::NewPersonRecord> records;
    for (int first = 0; first < kPersons; first += 1000) {
      records.clear();
      for (int i = first; i < first + 1000; ++i) records.push_back(person_record(i));
      auto created = store::insert_persons_with_facts(*doc, records);
      if (!created) std::abort();
      for (const auto& person : *created) ids.push_back(person.id);
    }
    for (int f = 0; 2 * f + 1 < kPersons; ++f) {
      auto couple = store::find_or_create_couple(*doc, ids[2 * f], ids[2 * f + 1]);
      if (!couple) std::abort();
      for (int c = 4 * f + 2; c <= 4 * f + 5 && c < kPersons; ++c)
        if (!store::add_child_link(*doc, *couple, ids[c], "birth")) std::abort();
    }
    if (!doc->execute_batch("COMMIT")) std::abort();
    auto slot = state.windows.tree_slot_for_label("main");
    slot->document.lock()->emplace(std::move(*doc));
    slot->path.lock()->emplace(path);
  }
  ~Fixture() {
    state.windows.tree_slot_for_label("main")->document.lock()->reset();
    remove_tree(path);
  }
  sqlite3* handle() { return (*state.windows.tree_slot_for_label("main")->document.lock())->handle(); }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

template <class T>
std::size_t written_size(const T& value) {
  json::Writer writer;
  writer.value(value);
  return writer.text().size();
}

// Steps a prepared statement bound to `id` (when not 0) through all rows,
// reading every column as text; the count of rows.
int step_all(sqlite3_stmt* statement, std::int64_t id) {
  sqlite3_reset(statement);
  if (id != 0) sqlite3_bind_int64(statement, 1, id);
  int rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
      benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    ++rows;
  }
  return rows;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) std::abort();
  return statement;
}

// The k-th person asked for: spread over the whole tree.
std::int64_t person_at(std::size_t k) {
  const auto& ids = fixture().ids;
  return ids[(k * 7919) % ids.size()];
}

void BM_GetPerson(benchmark::State& state) {
  auto& f = fixture();
  std::size_t k = 0;
  for (auto _ : state) {
    auto detail = app::commands::get_person(person_at(k++), f.state);
    if (!detail) state.SkipWithError("get_person failed");
    benchmark::DoNotOptimize(written_size(*detail));
  }
}
BENCHMARK(BM_GetPerson)->Unit(benchmark::kMicrosecond);

// The floor: the person row, its names, facts, parent links with the
// parents, couples with partners and children, by bare statements.
void BM_GetPersonFloor(benchmark::State& state) {
  auto& f = fixture();
  sqlite3* db = f.handle();
  sqlite3_stmt* statements[] = {
      prepare(db, "SELECT * FROM person WHERE id=?1"),
      prepare(db, "SELECT * FROM person_name WHERE person_id=?1 ORDER BY preferred DESC, id"),
      prepare(db, "SELECT * FROM fact WHERE target_kind='person' AND target_id=?1"),
      prepare(db,
              "SELECT l.*, p.* FROM child_link l JOIN relationship r ON r.id=l.relationship_id JOIN person p ON "
              "p.id IN (r.person1_id, r.person2_id) WHERE l.child_id=?1"),
      prepare(db,
              "SELECT r.*, p.*, c.* FROM relationship r LEFT JOIN person p ON p.id = CASE WHEN r.person1_id=?1 "
              "THEN r.person2_id ELSE r.person1_id END LEFT JOIN child_link c ON c.relationship_id=r.id WHERE "
              "r.person1_id=?1 OR r.person2_id=?1"),
  };
  std::size_t k = 0;
  for (auto _ : state) {
    const std::int64_t id = person_at(k++);
    for (sqlite3_stmt* statement : statements) benchmark::DoNotOptimize(step_all(statement, id));
  }
  for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
}
BENCHMARK(BM_GetPersonFloor)->Unit(benchmark::kMicrosecond);

void BM_ListPersonsPage(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto page = app::commands::list_persons("", std::nullopt, 50000, std::nullopt, std::nullopt, f.state);
    if (!page || page->size() != 500) state.SkipWithError("list_persons failed");
    benchmark::DoNotOptimize(written_size(*page));
  }
}
BENCHMARK(BM_ListPersonsPage)->Unit(benchmark::kMillisecond);

void BM_ListPersonsPageFloor(benchmark::State& state) {
  sqlite3_stmt* statement = prepare(fixture().handle(),
                                    "SELECT id, display_name, sex, birth_display, death_display FROM person ORDER BY "
                                    "display_name COLLATE NOCASE, id LIMIT 500 OFFSET 50000");
  for (auto _ : state)
    if (step_all(statement, 0) != 500) state.SkipWithError("floor failed");
  sqlite3_finalize(statement);
}
BENCHMARK(BM_ListPersonsPageFloor)->Unit(benchmark::kMillisecond);

// Ten generations asked for (the command shows at most eight) of one of
// the youngest persons.
void BM_AncestorTree(benchmark::State& state) {
  auto& f = fixture();
  const std::int64_t youngest = f.ids.back();
  for (auto _ : state) {
    auto tree = app::commands::ancestor_tree(youngest, 10, f.state);
    if (!tree) state.SkipWithError("ancestor_tree failed");
    benchmark::DoNotOptimize(written_size(*tree));
  }
}
BENCHMARK(BM_AncestorTree)->Unit(benchmark::kMillisecond);

// The floor: the same eight generations of preferred parents with their
// summaries, by one recursive statement.
void BM_AncestorTreeFloor(benchmark::State& state) {
  sqlite3_stmt* statement = prepare(
      fixture().handle(),
      "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL SELECT s.id, up.depth + 1 FROM up JOIN child_link l "
      "ON l.child_id = up.id AND l.preferred = 1 JOIN relationship r ON r.id = l.relationship_id JOIN person s ON "
      "s.id IN (r.person1_id, r.person2_id) WHERE up.depth < 8) SELECT s.id, s.display_name, s.sex, s.birth_display, "
      "s.death_display FROM up JOIN person s ON s.id = up.id");
  const std::int64_t youngest = fixture().ids.back();
  for (auto _ : state) benchmark::DoNotOptimize(step_all(statement, youngest));
  sqlite3_finalize(statement);
}
BENCHMARK(BM_AncestorTreeFloor)->Unit(benchmark::kMillisecond);

}  // namespace
