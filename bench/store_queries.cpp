// Speed of the record queries on a large tree: a page of the people list
// from a 100,000-person tree (in family-name order beside the bare read of
// the rows that order comes from, and through the kept order right after a
// write), the name parts of a page, creating
// 100,000 persons, each with a birth fact, in one transaction (by the batch
// creation and one at a time), and the detail of persons with parents,
// siblings, a spouse and children.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "person_records.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/people/family_order_memo.hpp"
#include "qvl/store/people/name_index_parts.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;

using bench::person_record;
using bench::remove_tree;
using bench::temp_tree_path;

// Adds `count` persons in one transaction, 1,000 to a call of the batch
// creation; aborts on any error (a benchmark has no one to tell).
void add_persons(store::TreeDocument& doc, int count) {
  constexpr int group = 1000;
  if (!doc.execute_batch("BEGIN")) std::abort();
  std::vector<store::NewPersonRecord> records;
  for (int first = 0; first < count; first += group) {
    records.clear();
    for (int i = first; i < std::min(count, first + group); ++i) records.push_back(person_record(i));
    if (!store::insert_persons_with_facts(doc, records)) std::abort();
  }
  if (doc.is_autocommit()) std::abort();
  if (!doc.execute_batch("COMMIT")) std::abort();
}

// The same persons one at a time, through the single-record calls an edit
// makes: insert_person, insert_fact, refresh_person_summary.
void add_persons_one_by_one(store::TreeDocument& doc, int count) {
  if (!doc.execute_batch("BEGIN")) std::abort();
  for (int i = 0; i < count; ++i) {
    store::NewPersonRecord record = person_record(i);
    auto id = store::insert_person(doc, record.person);
    if (!id) std::abort();
    store::FactInput& birth = record.facts.front();
    birth.owner = {core::TargetKind::Person, *id};
    if (!store::insert_fact(doc, birth)) std::abort();
    if (!store::refresh_person_summary(doc, *id)) std::abort();
  }
  if (doc.is_autocommit()) std::abort();
  if (!doc.execute_batch("COMMIT")) std::abort();
}

// One 100,000-person tree shared by the list benchmarks.
store::TreeDocument& large_tree() {
  static std::unique_ptr<store::TreeDocument> doc = [] {
    std::string path = temp_tree_path("qvl-bench-list");
    remove_tree(path);
    auto opened = store::open_connection(path);
    if (!opened) std::abort();
    auto held = std::make_unique<store::TreeDocument>(std::move(*opened));
    add_persons(*held, kPersons);
    return held;
  }();
  return *doc;
}

void BM_ListPersonSummariesPage(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  bool family_order = state.range(0) != 0;
  std::int64_t offset = state.range(1);
  for (auto _ : state) {
    auto page = store::list_person_summaries(doc, "", 500, offset, family_order, std::nullopt);
    if (!page || page->size() != 500) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_ListPersonSummariesPage)
    ->ArgNames({"family_order", "offset"})
    ->Args({0, 0})
    ->Args({0, 50000})
    ->Args({1, 0})
    ->Args({1, 90000})
    ->Unit(benchmark::kMillisecond);

// A page deep in the family-name order through the window's kept order,
// right after a write (not timed): a view setting, which leaves the order
// standing, or a renamed person, after which it is worked out again.
void BM_FamilyPageAfterAWrite(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  const bool rename = state.range(0) != 0;
  store::FamilyOrderMemo memo;
  if (!store::list_person_summaries(doc, "", 500, 0, true, std::nullopt, &memo)) std::abort();
  std::int64_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string sql = rename ? "UPDATE person_name SET given = 'Given " + std::to_string(++written) +
                                         "' WHERE id = (SELECT min(id) FROM person_name)"
                                   : "INSERT OR REPLACE INTO setting(name, value) VALUES ('ui:view.last', '" +
                                         std::to_string(++written) + "')";
    if (!doc.execute_batch(sql)) std::abort();
    state.ResumeTiming();
    auto page = store::list_person_summaries(doc, "", 500, 90000, true, std::nullopt, &memo);
    if (!page || page->size() != 500) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_FamilyPageAfterAWrite)->ArgNames({"rename"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of a page in family-name order: the rows that order is worked
// out from, read by bare prepared statements, unsorted.
void BM_FamilyOrderRowsFloor(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  sqlite3_stmt* ids = nullptr;
  sqlite3_stmt* names = nullptr;
  if (sqlite3_prepare_v2(doc.handle(), "SELECT id FROM person", -1, &ids, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(doc.handle(), "SELECT person_id, id, preferred, surname, given FROM person_name", -1, &names,
                         nullptr) != SQLITE_OK)
    std::abort();
  for (auto _ : state) {
    std::int64_t sum = 0;
    while (sqlite3_step(ids) == SQLITE_ROW) sum += sqlite3_column_int64(ids, 0);
    while (sqlite3_step(names) == SQLITE_ROW) {
      sum += sqlite3_column_int64(names, 0) + sqlite3_column_int64(names, 1) + sqlite3_column_int64(names, 2);
      for (int column = 3; column < 5; ++column) sum += sqlite3_column_bytes(names, column);
    }
    sqlite3_reset(ids);
    sqlite3_reset(names);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(ids);
  sqlite3_finalize(names);
}
BENCHMARK(BM_FamilyOrderRowsFloor)->Unit(benchmark::kMillisecond);

void BM_ListPersonSummariesSearch(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  for (auto _ : state) {
    auto page = store::list_person_summaries(doc, "Lindqvist", 500, 0, false, std::nullopt);
    if (!page || page->empty()) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_ListPersonSummariesSearch)->Unit(benchmark::kMillisecond);

// The name parts of a page of the People index: 500 persons from the
// middle of the family-name order. The floor reads the same persons' name
// rows through one bare statement.
std::vector<std::int64_t> middle_page_ids(store::TreeDocument& doc) {
  auto page = store::list_person_summaries(doc, "", 500, kPersons / 2, true, std::nullopt);
  if (!page || page->size() != 500) std::abort();
  std::vector<std::int64_t> ids;
  for (const store::PersonSummary& person : *page) ids.push_back(person.id);
  return ids;
}

void BM_NameIndexParts(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  const std::vector<std::int64_t> ids = middle_page_ids(doc);
  for (auto _ : state) {
    auto parts = store::name_index_part_rows(doc, ids);
    if (!parts || parts->size() != ids.size()) state.SkipWithError("name parts failed");
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_NameIndexParts)->Unit(benchmark::kMillisecond);

void BM_NameIndexPartsFloor(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  const std::vector<std::int64_t> ids = middle_page_ids(doc);
  std::string list = "[";
  for (std::int64_t id : ids) list += (list.size() > 1 ? "," : "") + std::to_string(id);
  list += "]";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(doc.handle(),
                         "SELECT person_id, given, surname, prefix, suffix, nickname, kind, id FROM "
                         "person_name WHERE person_id IN (SELECT value FROM json_each(?1))",
                         -1, &statement, nullptr) != SQLITE_OK)
    std::abort();
  for (auto _ : state) {
    sqlite3_bind_text(statement, 1, list.c_str(), -1, SQLITE_STATIC);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int column = 1; column < 8; ++column)
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(statement);
}
BENCHMARK(BM_NameIndexPartsFloor)->Unit(benchmark::kMillisecond);

// Creating 100,000 persons with a birth fact each in one transaction; the
// argument picks the batch creation (1) or the one-at-a-time calls (0).
void BM_CreatePersonsWithBirth(benchmark::State& state) {
  const bool batch = state.range(0) != 0;
  std::string path = temp_tree_path("qvl-bench-create");
  for (auto _ : state) {
    state.PauseTiming();
    remove_tree(path);
    auto opened = store::open_connection(path);
    if (!opened) std::abort();
    state.ResumeTiming();
    if (batch)
      add_persons(*opened, kPersons);
    else
      add_persons_one_by_one(*opened, kPersons);
    state.PauseTiming();
    opened->close();
    remove_tree(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_CreatePersonsWithBirth)->ArgName("batch")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// A tree of couples in memory where couple f is persons 2f and 2f+1 and
// has the four persons of couples 2f+1 and 2f+2 as its children, so that
// all but the first couple have parents, three siblings, a spouse and four
// children. Gives the persons' ids in creation order.
std::vector<std::int64_t> add_family_tree(store::TreeDocument& doc, int persons) {
  if (!doc.execute_batch("BEGIN")) std::abort();
  std::vector<store::NewPersonRecord> records;
  for (int i = 0; i < persons; ++i) records.push_back(person_record(i));
  auto created = store::insert_persons_with_facts(doc, records);
  if (!created) std::abort();
  std::vector<std::int64_t> ids;
  for (const store::CreatedPerson& person : *created) ids.push_back(person.id);
  for (int f = 0; 2 * f + 1 < persons; ++f) {
    auto couple = store::find_or_create_couple(doc, ids[2 * f], ids[2 * f + 1]);
    if (!couple) std::abort();
    for (int c = 4 * f + 2; c <= 4 * f + 5 && c < persons; ++c)
      if (!store::add_child_link(doc, *couple, ids[c], "birth")) std::abort();
  }
  if (!doc.execute_batch("COMMIT")) std::abort();
  return ids;
}

// The details of 1,000 persons of a 20,000-person family tree, with their
// siblings, as the person view loads them one after another.
void BM_LoadPersonDetail(benchmark::State& state) {
  constexpr int persons = 20000;
  constexpr int loads = 1000;
  auto doc = store::open_connection(":memory:");
  if (!doc) std::abort();
  const std::vector<std::int64_t> ids = add_family_tree(*doc, persons);
  for (auto _ : state) {
    for (int k = 0; k < loads; ++k) {
      auto detail = store::load_person_detail(*doc, ids[static_cast<std::size_t>(2 + k * 19)], true);
      if (!detail || detail->parents.empty()) state.SkipWithError("detail failed");
      benchmark::DoNotOptimize(detail);
    }
  }
  state.SetItemsProcessed(state.iterations() * loads);
}
BENCHMARK(BM_LoadPersonDetail)->Unit(benchmark::kMillisecond);

}  // namespace
