// Note-markup parsing speed: plain text of lines that defeat a scanning
// parser (every delimiter unmatched, spans nested as deep as the line
// allows) next to ordinary prose, over growing line lengths. Each should
// scale linearly (the reported complexity is O(N)).
#include "qvl/core/note_markup.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string repeated(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out.append(piece);
  return out;
}

std::string unmatched_line(std::size_t length) { return repeated("**a *b ", length); }

std::string nested_line(std::size_t length) {
  std::string line = repeated("__a ", length / 2);
  line.pop_back();
  return line + std::string(length / 2, '_');
}

std::string prose_line(std::size_t length) {
  return repeated("The **parish** register of *Uppsala* names __Anna Lund__ as a witness. ", length);
}

template <std::string (*make_line)(std::size_t)>
void plain_text(benchmark::State& state) {
  const std::string line = make_line(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qvl::core::note_plain_text(line, "markup"));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void masked_nested(benchmark::State& state) {
  const std::string line = nested_line(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qvl::core::note_masked_text(line, "markup"));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(plain_text<unmatched_line>)
    ->Name("plain_unmatched")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity();
BENCHMARK(plain_text<nested_line>)->Name("plain_nested")->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();
BENCHMARK(plain_text<prose_line>)->Name("plain_prose")->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();
BENCHMARK(masked_nested)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();
