// Reading dates at the pace of big imports and lists: every fact written
// parses its date text and stores both sort keys, and lists format the value
// for display. The goal is at least two million dates a second on one core
// for parse + display text + sort keys over a realistic mix of forms.
#include "qvl/core/date.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// One million date texts in the forms trees and GEDCOM files hold, with
// varying numbers; deterministic so runs compare.
const std::vector<std::string>& mixed_dates() {
  static const std::vector<std::string> texts = [] {
    static const char* const months[] = {"JAN", "Feb", "MAR", "apr", "May", "JUN",
                                         "Jul", "AUG", "Sep", "OCT", "Nov", "DEC"};
    std::vector<std::string> out;
    out.reserve(1'000'000);
    std::uint32_t state = 12345;
    auto next = [&](std::uint32_t bound) {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % bound;
    };
    for (int i = 0; i < 1'000'000; ++i) {
      const std::string year = std::to_string(1500 + next(500));
      const std::string day = std::to_string(1 + next(28));
      const std::string month = months[next(12)];
      switch (next(12)) {
        case 0:
        case 1:
        case 2: out.push_back(day + ' ' + month + ' ' + year); break;
        case 3: out.push_back(month + ' ' + year); break;
        case 4: out.push_back(year); break;
        case 5: out.push_back("ABT " + year); break;
        case 6: out.push_back("BEF " + day + ' ' + month + ' ' + year); break;
        case 7: out.push_back("BET " + year + " AND " + std::to_string(1600 + next(400))); break;
        case 8: out.push_back(day + '.' + std::to_string(1 + next(12)) + '.' + year); break;
        case 9: out.push_back("Abt. " + year + "\u2013" + std::to_string(1600 + next(400))); break;
        case 10: out.push_back("@#DJULIAN@ " + day + ' ' + month + ' ' + year + '/' + std::to_string(next(100))); break;
        default: out.push_back(next(2) == 0 ? "FROM " + year + " TO " + month + ' ' + year : "in infancy"); break;
      }
    }
    return out;
  }();
  return texts;
}

void parse_format_and_key_mixed_dates(benchmark::State& state) {
  const std::vector<std::string>& texts = mixed_dates();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      const DateValue value = parse_date(text);
      std::string display = format_date(value, display_months);
      auto keys = date_sort_bounds(value);
      benchmark::DoNotOptimize(display);
      benchmark::DoNotOptimize(keys);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(parse_format_and_key_mixed_dates)->Unit(benchmark::kMillisecond);

}  // namespace
