// The cost of the command road: a call through invoke_handler (the window
// remembered and scoped, the name looked up, the arguments parsed and
// decoded, the result written as JSON and answered) against the same body
// called directly, both on a tree of 100,000 persons on disk. The figure to
// read is the difference of the two per call.
//
// The history depth and person tooltip commands are the benchmark's own
// (dispatch/dispatch_manifest.json, through the same generator as the
// program's table); the person detail is the program's own `get_person`
// through the program's table, beside its body alone and its body with the
// JSON answer written.
#include "qvl/app/commands/dispatcher.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "app_bench_tree.hpp"
#include "dispatch/dispatch_commands.hpp"
#include "qvl/app/commands/people/person_read_commands.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qvl;
using namespace qvl::app::commands;

constexpr int persons = 100'000;

std::string seed_sql() {
  return "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(persons) +
         ") INSERT INTO person (guid, display_name, sex) SELECT 'p' || i, 'Person ' || i, "
         "CASE i % 2 WHEN 0 THEN 'M' ELSE 'F' END FROM n; COMMIT;";
}

// The tree, with every person numbered once up front: the first person
// detail gives reference numbers to the persons that have none, which no
// later call repeats.
struct Sample : bench::BenchApp {
  Sample() : BenchApp("qvl-bench-dispatch", seed_sql()) {
    const app::WindowScope scope("main");
    if (!app::commands::get_person(1, state)) std::abort();
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

void call(benchmark::State& run, const char* command, const char* arguments,
          std::span<const CommandEntry> table = dispatch::command_table()) {
  auto& made = sample();
  std::size_t answered = 0;
  for (auto _ : run) {
    CommandCall one;
    one.command = command;
    one.window = "main";
    one.arguments.json = arguments;
    one.responder = CommandResponder([&answered](CommandAnswer answer) {
      if (answer.kind == CommandAnswer::Kind::Error) std::abort();
      answered += answer.body.size();
    });
    benchmark::DoNotOptimize(invoke_handler(std::move(one), made.handle, table));
  }
  benchmark::DoNotOptimize(answered);
}

void BM_HistoryDepthThroughTheDispatcher(benchmark::State& run) { call(run, "bench_history_depth", "{}"); }

void BM_HistoryDepthBodyAlone(benchmark::State& run) {
  auto& made = sample();
  const app::WindowScope scope("main");
  for (auto _ : run) {
    auto depth = dispatch::bench_history_depth(made.state);
    if (!depth) std::abort();
    benchmark::DoNotOptimize(depth);
  }
}

void BM_PersonTooltipThroughTheDispatcher(benchmark::State& run) {
  call(run, "bench_person_tooltip", R"({"personId":50000})");
}

void BM_PersonTooltipBodyAlone(benchmark::State& run) {
  auto& made = sample();
  const app::WindowScope scope("main");
  for (auto _ : run) {
    auto tooltip = dispatch::bench_person_tooltip(50'000, made.state);
    if (!tooltip) std::abort();
    benchmark::DoNotOptimize(tooltip);
  }
}

void BM_GetPersonThroughTheDispatcher(benchmark::State& run) {
  call(run, "get_person", R"({"id":50000})", command_table());
}

void BM_GetPersonBodyAlone(benchmark::State& run) {
  auto& made = sample();
  const app::WindowScope scope("main");
  for (auto _ : run) {
    auto detail = app::commands::get_person(50'000, made.state);
    if (!detail) std::abort();
    benchmark::DoNotOptimize(detail);
  }
}

void BM_GetPersonBodyWithItsJson(benchmark::State& run) {
  auto& made = sample();
  const app::WindowScope scope("main");
  for (auto _ : run) {
    auto detail = app::commands::get_person(50'000, made.state);
    if (!detail) std::abort();
    benchmark::DoNotOptimize(json::encode_compact(*detail));
  }
}

BENCHMARK(BM_HistoryDepthBodyAlone);
BENCHMARK(BM_HistoryDepthThroughTheDispatcher);
BENCHMARK(BM_PersonTooltipBodyAlone);
BENCHMARK(BM_PersonTooltipThroughTheDispatcher);
BENCHMARK(BM_GetPersonBodyAlone);
BENCHMARK(BM_GetPersonBodyWithItsJson);
BENCHMARK(BM_GetPersonThroughTheDispatcher);

}  // namespace
