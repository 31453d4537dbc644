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

#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/shell/app_state.hpp"

namespace {

using namespace qvl::app;
using Clock = std::chrono::steady_clock;

// The command timed: the history depth once the command table holds it;
// before that the same road ends in the dispatcher's "not found" answer.
constexpr const char* command = "history_depth";

struct Bridge {
  Bridge() {
    host::WebHostHandlers handlers;
    handlers.invoke = [this](commands::CommandCall call) { return commands::invoke_handler(std::move(call), *app); };
    handlers.menu = [](std::string_view, std::string_view) {};
    handlers.closed = [](std::string_view) {};
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    host::WebHostOptions options;
    options.open_browser = false;
    web = std::make_unique<host::WebHost>(options, std::move(handlers));
    app.emplace(commands::AppHandle{state, *web});
    if (!web->start()) std::abort();
    main = std::thread([this] { web->main_thread().run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", web->port());
    client->set_keep_alive(true);
    // As browsers do: without it the body waits for the header's ACK.
    client->set_tcp_nodelay(true);
    const std::string launch = web->launch_address();
    auto launched = client->Get(launch.substr(launch.find("/launch/")).c_str());
    const std::string set_cookie = launched->get_header_value("Set-Cookie");
    headers.emplace("Cookie", set_cookie.substr(0, set_cookie.find(';')));
    auto opened = client->Post("/window", headers, "{}", "application/json");
    headers.emplace("Quorvel-Window", nlohmann::json::parse(opened->body)["token"].get<std::string>());
  }
  ~Bridge() {
    web->stop();
    main.join();
  }

  AppState state;
  std::unique_ptr<host::WebHost> web;
  std::optional<commands::AppHandle> app;
  std::thread main;
  std::unique_ptr<httplib::Client> client;
  httplib::Headers headers;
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
    bridge.web->main_thread().post([&, call] { commands::invoke_handler(std::move(*call), *bridge.app); });
    auto answer = future.get();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::DoNotOptimize(answer.body);
  }
  report_median(state, micros);
}
BENCHMARK(BM_MainThreadFloor)->UseRealTime();

}  // namespace
