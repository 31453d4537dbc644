// Opening and closing a tree in a window, as the window's commands do it,
// at 8 and 100,000 persons (and 1,000,000 with QVL_BENCH_MILLION=1), each
// step timed on its own beside the floor of the same run: SQLite's own
// integrity check and foreign-key check of the same file on a plain
// read-only connection. The open is the file's checks, the connection with
// its settings and the metadata touch, the privacy view and the tree's
// summary the window shows; the close is the log's checkpoint, the file's
// check and the backup on close. The page cache is warm: the figures are
// the program's own work, not the disk's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvl/app/backup/policy.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "tree_scale.hpp"

namespace {

using namespace qvl;

std::vector<std::int64_t> sizes() { return bench::sizes_with_million({8, 100000}); }

// A seeded tree in a private folder beside the working folder (a real
// disk), removed at the end.
class SeededTree {
 public:
  explicit SeededTree(int persons) {
    char pattern[] = "./qvl-bench-open-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    folder_ = std::filesystem::absolute(pattern);
    path_ = folder_ / "tree.qvl";
    auto doc = store::create_tree(path_.string(), "Bench");
    if (!doc || !doc->execute_batch(bench::seeded_persons_sql(persons))) std::abort();
    if (!store::checkpoint_and_close(std::move(*doc))) std::abort();
  }
  ~SeededTree() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SeededTree(const SeededTree&) = delete;
  SeededTree& operator=(const SeededTree&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// One tree of each size for the whole run.
const std::filesystem::path& seeded_tree(int persons) {
  static std::map<int, std::unique_ptr<SeededTree>> trees;
  auto& tree = trees[persons];
  if (!tree) tree = std::make_unique<SeededTree>(persons);
  return tree->path();
}

// A window "main" of the program's state, on a host that shows nothing.
struct Window {
  app::AppState state;
  app::host::FakeHost host;
  app::commands::AppHandle handle{state, host};
  app::WindowScope scope{"main"};
};

// The whole open as the window's command makes it.
void BM_OpenTreeCommand(benchmark::State& state) {
  const auto& path = seeded_tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Window window;
    auto opened = app::commands::open_tree(path.string(), window.state, window.handle);
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      return;
    }
    state.PauseTiming();
    (void)app::commands::close_tree(window.state, window.handle);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTreeCommand)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole close as the window's command makes it.
void BM_CloseTreeCommand(benchmark::State& state) {
  const auto& path = seeded_tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Window window;
    if (!app::commands::open_tree(path.string(), window.state, window.handle)) {
      state.SkipWithError("no tree");
      return;
    }
    state.ResumeTiming();
    if (auto closed = app::commands::close_tree(window.state, window.handle); !closed) {
      state.SkipWithError(closed.error().c_str());
      return;
    }
  }
}
BENCHMARK(BM_CloseTreeCommand)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The open's step that grows with the file: its checks.
void BM_OpenStepChecks(benchmark::State& state) {
  const auto& path = seeded_tree(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (auto checked = store::check_tree_file(path.string()); !checked) {
      state.SkipWithError(checked.error().text().c_str());
      return;
    }
}
BENCHMARK(BM_OpenStepChecks)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The open of the store, its checks included: what is left of the
// command's open beside it is the window's part.
void BM_OpenStepStore(benchmark::State& state) {
  const auto& path = seeded_tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto doc = store::open_tree_file(path.string());
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      return;
    }
    state.PauseTiming();
    doc->close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenStepStore)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The close's steps one by one on an open tree: the checkpoint, the check,
// the backup on close.
void BM_CloseSteps(benchmark::State& state) {
  const auto& path = seeded_tree(static_cast<int>(state.range(0)));
  double checkpoint_ms = 0, check_ms = 0, backup_ms = 0;
  auto elapsed_ms = [](auto since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
  };
  for (auto _ : state) {
    state.PauseTiming();
    Window window;
    auto doc = store::open_tree_file(path.string());
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      return;
    }
    state.ResumeTiming();
    auto at = std::chrono::steady_clock::now();
    (void)store::checkpoint_wal(*doc);
    checkpoint_ms += elapsed_ms(at);
    at = std::chrono::steady_clock::now();
    if (auto checked = store::check_integrity(*doc); !checked) {
      state.SkipWithError(checked.error().text().c_str());
      return;
    }
    check_ms += elapsed_ms(at);
    at = std::chrono::steady_clock::now();
    app::backup::auto_backup_on_close(window.state, *doc);
    backup_ms += elapsed_ms(at);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["checkpoint_ms"] = checkpoint_ms / runs;
  state.counters["check_ms"] = check_ms / runs;
  state.counters["backup_ms"] = backup_ms / runs;
}
BENCHMARK(BM_CloseSteps)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the checks: SQLite's own integrity check and foreign-key
// check of the same file on a plain read-only connection with SQLite's
// defaults.
void BM_FloorIntegrityCheck(benchmark::State& state) {
  const auto& path = seeded_tree(static_cast<int>(state.range(0)));
  for (auto _ : state) bench::run_sqlite_own_checks(path.string());
}
BENCHMARK(BM_FloorIntegrityCheck)->ArgsProduct({sizes()})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
