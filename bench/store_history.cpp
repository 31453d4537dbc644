// Speed of the undo history on a large tree: single-fact edits on a
// 100,000-person tree, each followed by its undo and its redo. The goal is
// at least 2,000 such cycles a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "qvl/store/facts/fact_edits.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;
constexpr int kCycles = 10000;

std::string temp_tree_path() {
  return (std::filesystem::temp_directory_path() / ("store-history-" + std::to_string(::getpid()) + ".qvl")).string();
}

void remove_tree(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
}

// 100,000 persons with one name and one preferred birth fact each, written
// in bulk; aborts on any error (a benchmark has no one to tell).
void fill_tree(store::TreeDocument& doc) {
  auto done = doc.execute_batch(
      "BEGIN;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kPersons) +
      ") INSERT INTO person (id, guid, display_name, sex) SELECT i, 'guid-' || i, 'Person ' || i, "
      "CASE i % 2 WHEN 0 THEN 'F' ELSE 'M' END FROM n;"
      "INSERT INTO person_name (person_id, kind, given, surname, preferred) "
      "SELECT id, 'primary', 'Person', 'N' || id, 1 FROM person;"
      "INSERT INTO fact (id, target_kind, target_id, tag, date_text, preferred) "
      "SELECT id, 'person', id, 'BIRT', (1700 + id % 300), 1 FROM person;"
      "COMMIT;");
  if (!done) std::abort();
}

void BM_FactEditUndoRedo(benchmark::State& state) {
  std::string path = temp_tree_path();
  remove_tree(path);
  auto doc = store::open_connection(path);
  if (!doc) std::abort();
  fill_tree(*doc);
  std::int64_t cycle = 0;
  for (auto _ : state) {
    std::int64_t fact_id = 1 + (cycle * 7919) % kPersons;
    store::FactInput input;
    input.owner = {core::TargetKind::Person, fact_id};
    input.tag = "BIRT";
    input.date_text = std::to_string(1800 + cycle % 200);
    if (!store::update_fact_edit(*doc, fact_id, input)) std::abort();
    auto undone = store::undo_step(*doc);
    if (!undone || !*undone) std::abort();
    auto redone = store::redo_step(*doc);
    if (!redone || !*redone) std::abort();
    ++cycle;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  doc = std::unexpected(store::StoreError::message("closed"));
  remove_tree(path);
}
BENCHMARK(BM_FactEditUndoRedo)->Iterations(kCycles)->Unit(benchmark::kMicrosecond);

}  // namespace
