// Speed of the store's two whole-family reads behind the slowest person
// commands, on a 100,000-person family tree on disk: the ancestor tree of
// one of the youngest persons (eight generations) and the report snapshot
// of every person. Beside each runs a floor of bare prepared statements
// reading the same rows, so the figures show what the store adds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "person_records.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/tools/report_snapshot.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;

// Couple f is persons 2f and 2f+1, with the four persons of couples 2f+1
// and 2f+2 as its children, so the last persons have about sixteen
// generations of ancestors.
struct FamilyTree {
  std::string path = bench::temp_tree_path("qvl-bench-person-trees");
  std::vector<std::int64_t> ids;
  std::optional<store::TreeDocument> doc;

  FamilyTree() {
    bench::remove_tree(path);
    auto created = store::create_tree(path, "Bench");
    if (!created || !created->execute_batch("BEGIN")) std::abort();
    std::vector<store::NewPersonRecord> records;
    for (int first = 0; first < kPersons; first += 1000) {
      records.clear();
      for (int i = first; i < first + 1000; ++i) records.push_back(bench::person_record(i));
      auto persons = store::insert_persons_with_facts(*created, records);
      if (!persons) std::abort();
      for (const auto& person : *persons) ids.push_back(person.id);
    }
    for (int f = 0; 2 * f + 1 < kPersons; ++f) {
      auto couple = store::find_or_create_couple(*created, ids[2 * f], ids[2 * f + 1]);
      if (!couple) std::abort();
      for (int c = 4 * f + 2; c <= 4 * f + 5 && c < kPersons; ++c)
        if (!store::add_child_link(*created, *couple, ids[c], "birth")) std::abort();
    }
    if (!created->execute_batch("COMMIT")) std::abort();
    doc.emplace(std::move(*created));
  }
  ~FamilyTree() {
    doc.reset();
    bench::remove_tree(path);
  }
};

FamilyTree& family_tree() {
  static FamilyTree shared;
  return shared;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) std::abort();
  return statement;
}

// Steps the statement through all rows reading every column as text.
std::size_t step_all(sqlite3_stmt* statement) {
  std::size_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
      benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    ++rows;
  }
  sqlite3_reset(statement);
  return rows;
}

void BM_AncestorRows(benchmark::State& state) {
  auto& tree = family_tree();
  for (auto _ : state) {
    auto rows = store::ancestor_rows(*tree.doc, tree.ids.back(), 8, std::nullopt);
    if (!rows) std::abort();
    benchmark::DoNotOptimize(rows->parents.size());
  }
}
BENCHMARK(BM_AncestorRows)->Unit(benchmark::kMillisecond);

// The floor: eight generations of preferred parents with their summaries
// by one recursive statement.
void BM_AncestorRowsFloor(benchmark::State& state) {
  auto& tree = family_tree();
  sqlite3_stmt* statement = prepare(
      tree.doc->handle(),
      "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL SELECT s.id, up.depth + 1 FROM up JOIN child_link l "
      "ON l.child_id = up.id AND l.preferred = 1 JOIN relationship r ON r.id = l.relationship_id JOIN person s ON "
      "s.id IN (r.person1_id, r.person2_id) WHERE up.depth < 8) SELECT s.id, s.display_name, s.sex, s.birth_display, "
      "s.death_display FROM up JOIN person s ON s.id = up.id");
  sqlite3_bind_int64(statement, 1, tree.ids.back());
  for (auto _ : state) benchmark::DoNotOptimize(step_all(statement));
  sqlite3_finalize(statement);
}
BENCHMARK(BM_AncestorRowsFloor)->Unit(benchmark::kMillisecond);

void BM_ReportSnapshot(benchmark::State& state) {
  auto& tree = family_tree();
  for (auto _ : state) {
    auto snapshot = store::tools::build_report_snapshot(*tree.doc);
    if (!snapshot) std::abort();
    benchmark::DoNotOptimize(snapshot->people.size());
  }
}
BENCHMARK(BM_ReportSnapshot)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: every row the snapshot is made of (persons, names, facts,
// parent links, couples with their children) read by one scan each.
void BM_ReportSnapshotFloor(benchmark::State& state) {
  auto& tree = family_tree();
  sqlite3* db = tree.doc->handle();
  sqlite3_stmt* statements[] = {
      prepare(db, "SELECT * FROM person ORDER BY id"),
      prepare(db, "SELECT * FROM person_name ORDER BY person_id, id"),
      prepare(db, "SELECT * FROM fact ORDER BY target_kind, target_id, id"),
      prepare(db,
              "SELECT l.*, r.* FROM child_link l JOIN relationship r ON r.id = l.relationship_id ORDER BY "
              "l.child_id"),
      prepare(db,
              "SELECT r.*, l.* FROM relationship r LEFT JOIN child_link l ON l.relationship_id = r.id ORDER BY "
              "r.id"),
  };
  for (auto _ : state)
    for (sqlite3_stmt* statement : statements) benchmark::DoNotOptimize(step_all(statement));
  for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
}
BENCHMARK(BM_ReportSnapshotFloor)->Unit(benchmark::kMillisecond);

}  // namespace
