// The report snapshot of a tree of 100,000 persons on disk, which every
// report, chart and book waits for before it starts: read from the tree,
// and read and written as the command's JSON answer. Beside it, in the
// same run, its floor: every row and column the snapshot reads, stepped
// by bare prepared statements, and the answer's bytes copied once into a
// new buffer. Each figure is reported with `floor_ms` and `over_floor`.
//
//   build/release/bench/bench_store_report_snapshot
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/tools/report_snapshot.hpp"
#include "report_snapshot_floor.hpp"
#include "report_tree_seed.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qvl;
using bench::Clock;
using bench::floor_ms;
using bench::ms_since;
using bench::report_figure;

constexpr int persons = 100'000;

struct SnapshotTree {
  fs::path folder;
  std::optional<store::TreeDocument> tree;

  SnapshotTree() {
    std::string pattern = (fs::temp_directory_path() / "qvl-bench-snapshot-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    auto made = store::create_tree((folder / "Bench.qvl").string(), "Bench");
    if (!made || !made->execute_batch(bench::report_tree_seed_sql(persons))) std::abort();
    tree.emplace(std::move(*made));
    // The first snapshot gives every record its reference number, the one
    // write; the figures are those of the reads after it.
    if (!store::tools::build_report_snapshot(*tree)) std::abort();
  }
  ~SnapshotTree() {
    tree.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  SnapshotTree(const SnapshotTree&) = delete;
  SnapshotTree& operator=(const SnapshotTree&) = delete;
};

SnapshotTree& snapshot_tree() {
  static SnapshotTree made;
  return made;
}

// The snapshot read from the tree.
void BM_ReportSnapshotRead(benchmark::State& run) {
  auto& made = snapshot_tree();
  double figure_total = 0;
  double floor_total = 0;
  for (auto _ : run) {
    const auto start = Clock::now();
    auto snapshot = store::tools::build_report_snapshot(*made.tree);
    if (!snapshot) std::abort();
    benchmark::DoNotOptimize(snapshot->people.size());
    figure_total += ms_since(start);
    run.PauseTiming();
    floor_total += floor_ms(made.tree->handle(), 0);
    run.ResumeTiming();
  }
  report_figure(run, figure_total, floor_total);
}
BENCHMARK(BM_ReportSnapshotRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The whole answer, as the report_snapshot command gives it: read from the
// tree and written as compact JSON.
void BM_ReportSnapshotAnswer(benchmark::State& run) {
  auto& made = snapshot_tree();
  std::size_t answer_bytes = 0;
  double figure_total = 0;
  double floor_total = 0;
  for (auto _ : run) {
    const auto start = Clock::now();
    auto snapshot = store::tools::build_report_snapshot(*made.tree);
    if (!snapshot) std::abort();
    const std::string text = json::encode_compact(*snapshot);
    figure_total += ms_since(start);
    answer_bytes = text.size();
    run.PauseTiming();
    floor_total += floor_ms(made.tree->handle(), answer_bytes);
    run.ResumeTiming();
  }
  run.counters["json_bytes"] = static_cast<double>(answer_bytes);
  report_figure(run, figure_total, floor_total);
}
BENCHMARK(BM_ReportSnapshotAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
