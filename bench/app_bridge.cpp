// The command bridge as a page sees it: one POST /ipc/<command> over a kept
// loopback connection, through the request checks, the main thread and the
// dispatcher, and back. Beside it the floor: the same call handed straight
// to the main thread with no HTTP in between. Both report their median.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "app_bench_host.hpp"
#include "qvl/app/commands/dispatcher.hpp"

namespace {

using namespace qvl::app;
using Clock = std::chrono::steady_clock;

// The command timed: the history depth once the command table holds it;
// before that the same road ends in the dispatcher's "not found" answer.
constexpr const char* command = "history_depth";

struct Bridge {
  qvl::bench::BenchHost host;
  commands::AppHandle& app = *host.handle;
  std::unique_ptr<httplib::Client> client = std::make_unique<httplib::Client>(host.client());
  httplib::Headers headers = host.open_window();
};

void report_median(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::ranges::nth_element(micros, micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2));
  state.counters["p50_us"] = micros[micros.size() / 2];
}

void BM_BridgeRoundTrip(benchmark::State& state) {
  Bridge bridge;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto result =
        bridge.client->Post((std::string("/ipc/") + command).c_str(), bridge.headers, "{}", "application/json");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (!result || result->status == 403) {
      state.SkipWithError("refused or unanswered");
      break;
    }
    benchmark::DoNotOptimize(result->body);
  }
  report_median(state, micros);
}
BENCHMARK(BM_BridgeRoundTrip)->UseRealTime();

void BM_MainThreadFloor(benchmark::State& state) {
  Bridge bridge;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::promise<commands::CommandAnswer> answered;
    auto future = answered.get_future();
    auto call = std::make_shared<commands::CommandCall>(
        commands::CommandCall{command, "main", {}, commands::CommandResponder([&](commands::CommandAnswer answer) {
                                answered.set_value(std::move(answer));
                              })});
    bridge.host.web->main_thread().post([&, call] { commands::invoke_handler(std::move(*call), bridge.app); });
    auto answer = future.get();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::DoNotOptimize(answer.body);
  }
  report_median(state, micros);
}
BENCHMARK(BM_MainThreadFloor)->UseRealTime();

}  // namespace
