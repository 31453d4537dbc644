// Speed of the offline gazetteer: the first-use build of the index over the
// embedded data, and a mix of 10,000 searches as typing and place
// resolution send them (locality matches with and without later parts, and
// division searches), with the median and 90th percentile per search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "qvl/core/gazetteer_index.hpp"
#include "qvl/core/gazetteer_search.hpp"

namespace {

using qvl::core::GazetteerIndex;

void build_index(benchmark::State& state) {
  for (auto _ : state) {
    GazetteerIndex index = qvl::core::build_gazetteer_index();
    benchmark::DoNotOptimize(index.place_records.data());
  }
}
BENCHMARK(build_index)->Unit(benchmark::kMillisecond)->Iterations(5);

// Texts made from records spread over the whole index: full labels, the name
// alone, the name with the country, and the division parts on their own.
std::vector<std::string> mixed_queries(const GazetteerIndex& index, std::size_t count) {
  std::vector<std::string> queries;
  const std::size_t step = index.place_records.size() / (count / 4) + 1;
  for (std::size_t n = 0; queries.size() < count; n = (n + step) % index.place_records.size()) {
    std::string_view label = index.place_records[n].label;
    std::string_view name = label.substr(0, label.find(','));
    std::string_view rest = label.substr(std::min(label.size(), label.find(',') + 2));
    std::string_view country = label.substr(label.rfind(", ") == std::string_view::npos ? 0 : label.rfind(", ") + 2);
    queries.emplace_back(label);
    queries.emplace_back(name);
    queries.push_back(std::string(name) + ", " + std::string(country));
    queries.emplace_back(rest);
  }
  queries.resize(count);
  return queries;
}

void mixed_searches(benchmark::State& state) {
  const GazetteerIndex& index = qvl::core::gazetteer_index();
  const std::vector<std::string> queries = mixed_queries(index, 10000);
  std::vector<double> micros;
  micros.reserve(queries.size());
  for (auto _ : state) {
    micros.clear();
    for (std::size_t i = 0; i < queries.size(); ++i) {
      auto start = std::chrono::steady_clock::now();
      if (i % 4 == 3) {
        benchmark::DoNotOptimize(qvl::core::gazetteer_search(index, queries[i]));
      } else {
        benchmark::DoNotOptimize(qvl::core::gazetteer_match(index, queries[i]));
      }
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(mixed_searches)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
