// Speed of the duplicate finder on a 100,000-person tree: the command's
// default of 100 pairs, 10,000 pairs, and every pair the tree holds (the
// whole index read and every group paired; about a million pairs here, so
// that figure is mostly the cost of building the result). Goal: < 2 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "qvl/core/phonetic.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/tools/duplicate_finding.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace {

using namespace qvl;

constexpr int kPersons = 100000;

const char* const kStarts[] = {"Ber", "Lun", "Hol", "Dah", "Str", "Lind", "Ek",  "San",  "Ny",  "Fal",
                               "Hed", "Wik", "Mar", "Pet", "Jo",  "Kar",  "Ols", "Sven", "Gus", "Ax"};
const char* const kEnds[] = {"g",   "d",  "m",  "l",   "and",  "qvist", "son", "berg", "ström", "lund",
                             "man", "er", "in", "ell", "gren", "dahl",  "ing", "ert",  "ack",   "ow"};
const char* const kInitials[] = {"A", "N", "E", "O", "I", "P", "K", "J", "L", "M", "S", "G"};

// The person rows the finder reads, written directly: the summary columns
// as the summary refresh would leave them.
store::TreeDocument& large_tree() {
  static std::unique_ptr<store::TreeDocument> doc = [] {
    auto opened = store::open_connection(":memory:");
    if (!opened) std::abort();
    auto held = std::make_unique<store::TreeDocument>(std::move(*opened));
    if (!held->execute_batch("BEGIN")) std::abort();
    for (int i = 0; i < kPersons; ++i) {
      const std::string surname = std::string(kStarts[i % 20]) + kEnds[(i / 20) % 20] + (i % 3 == 0 ? "e" : "");
      const std::string initial = kInitials[(i / 400) % 12];
      const std::string name = initial + "nna " + surname;
      const std::int64_t year = 1700 + (i * 7919) % 300;
      auto done = store::execute_sql(
          *held,
          "INSERT INTO person(guid, display_name, sex, birth_display, soundex, "
          "given_initial, birth_year) VALUES(?1, ?2, 'F', ?3, ?4, ?5, ?6)",
          {std::to_string(i), name, std::to_string(year), core::soundex_key(surname), initial, year});
      if (!done) std::abort();
    }
    if (!held->execute_batch("COMMIT")) std::abort();
    return held;
  }();
  return *doc;
}

void BM_FindDuplicates(benchmark::State& state) {
  store::TreeDocument& doc = large_tree();
  std::size_t pairs = 0;
  for (auto _ : state) {
    auto found = store::tools::duplicate_candidates(doc, state.range(0));
    if (!found) std::abort();
    pairs = found->size();
    benchmark::DoNotOptimize(found->data());
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_FindDuplicates)->Arg(100)->Arg(10000)->Arg(100000000)->Unit(benchmark::kMillisecond);

}  // namespace
