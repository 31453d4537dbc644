// Speed and memory of reading a 64 MiB byte argument (a rendered PDF) that
// the front end sends as a JSON array of numbers: the call's arguments read
// with the byte member straight into bytes, beside a plain floor (the same
// digits turned into bytes by a bare loop). Reports the bytes per second
// and the peak memory over the payload size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_payload.hpp"
#include "qvl/json/byte_arguments.hpp"

namespace {

using namespace qvl;

using bench::payload_size;

void BM_ByteArgumentFromJsonArray(benchmark::State& run) {
  const std::string& text = bench::payload_json();
  std::int64_t baseline = 0, peak = 0;
  for (auto _ : run) {
    run.PauseTiming();
    bench::reset_peak_memory();
    baseline = bench::memory_kb("VmRSS:");
    run.ResumeTiming();
    auto read = json::parse_arguments_with_bytes(text, "bytes");
    if (!read || !read->bytes || read->bytes->size() != payload_size) std::abort();
    peak = bench::memory_kb("VmHWM:");
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * payload_size));
  run.counters["peak_over_payload"] = static_cast<double>((peak - baseline) * 1024) / payload_size;
}
BENCHMARK(BM_ByteArgumentFromJsonArray)->Unit(benchmark::kMillisecond);

// The floor: the array's digits turned into bytes by a bare loop.
void BM_ByteArgumentFloor(benchmark::State& run) {
  const std::string& text = bench::payload_json();
  for (auto _ : run) {
    std::vector<std::uint8_t> out = bench::bytes_by_bare_loop(text);
    if (out.size() != payload_size) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * payload_size));
}
BENCHMARK(BM_ByteArgumentFloor)->Unit(benchmark::kMillisecond);

}  // namespace
