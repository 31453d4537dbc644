// Reading and writing a generated GEDCOM file of 100,000 individuals and
// 50,000 families, on one core. Bytes per second are those of the file read
// and of the text written.
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/writer.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace {

// Must stay even: the family loop writes individuals / 2 records, so with an odd count the last
// person's FAMS line would name a family that is not in the file.
constexpr int individuals = 100000;

// Built on the first call and kept, so both benchmarks use the same text; each makes that call
// before its timed loop.
const std::string& generated_file() {
  static const std::string text = [] {
    std::string s = "0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    s += "0 @S1@ SOUR\n1 TITL Parish register of St. Mary\n1 AUTH Parish clerk\n";
    for (int i = 1; i <= individuals; ++i) {
      const std::string id = std::to_string(i);
      // Persons 2f - 1 and 2f share family f (3 and 4 both give 2), which must agree with the HUSB
      // and WIFE ids in the loop over families.
      const int family = (i + 1) / 2;
      s += "0 @I" + id + "@ INDI\n1 NAME Given" + id + " /Surname" + std::to_string(i % 997) + "/\n";
      s += "2 GIVN Given" + id + "\n2 SURN Surname" + std::to_string(i % 997) + "\n";
      s += i % 2 ? "1 SEX M\n" : "1 SEX F\n";
      s += "1 BIRT\n2 DATE " + std::to_string(1 + i % 28) + " MAR " + std::to_string(1800 + i % 150) + "\n";
      s += "2 PLAC Springfield, Clark County, Ohio, USA\n2 SOUR @S1@\n3 PAGE entry " + id + "\n3 QUAY 2\n";
      if (i % 3 == 0) s += "1 DEAT\n2 DATE ABT " + std::to_string(1860 + i % 150) + "\n2 PLAC Dayton, Ohio\n";
      s += "1 OCCU Farmer\n";
      if (i % 5 == 0)
        s += "1 NOTE A longer note about this person that runs on for a while, as notes in real files do,\n"
             "2 CONT with a second line that mentions @@ signs and a place.\n";
      s += "1 FAMS @F" + std::to_string(family) + "@\n";
      // Persons 5 to 8 are children of family 2, whose parents are 3 and 4. Persons 1 and 2 are
      // left out, as the formula would make them children of their own family 1.
      if (i > 2) s += "1 FAMC @F" + std::to_string((i - 1) / 4 + 1) + "@\n";
    }
    for (int f = 1; f <= individuals / 2; ++f) {
      s += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(2 * f - 1) + "@\n1 WIFE @I" +
           std::to_string(2 * f) + "@\n1 MARR\n2 DATE " + std::to_string(1820 + f % 150) + "\n";
    }
    s += "0 TRLR\n";
    return s;
  }();
  return text;
}

void BM_ReadGedcom(benchmark::State& state) {
  const std::string& text = generated_file();
  for (auto _ : state) {
    // The nodes are moved into the reader, so every round parses afresh; parsing, reading and
    // freeing the results are all timed.
    auto parsed = qvl::gedcom::parse_gedcom_nodes(text);
    auto doc = qvl::gedcom::read_gedcom_document(std::move(*parsed));
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadGedcom)->Unit(benchmark::kMillisecond);

void BM_WriteGedcom(benchmark::State& state) {
  const auto doc = qvl::gedcom::read_gedcom_document(*qvl::gedcom::parse_gedcom_nodes(generated_file()));
  // Only the last header field differs between the two runs: true for argument 7, false for 5.
  const qvl::gedcom::GedcomHeaderInfo header{"Quorvel", "0.5.0", {}, state.range(0) == 7};
  std::size_t written = 0;
  for (auto _ : state) {
    // Callers hand the writer a document they are done with (the export
    // moves its own in), so the copy made for each round is not timed.
    state.PauseTiming();
    auto copy = doc;
    state.ResumeTiming();
    auto out = qvl::gedcom::write_gedcom(std::move(copy), header);
    // Every round writes a copy of the same document, so the last size stands for all rounds.
    written = out.text.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(written));
}
BENCHMARK(BM_WriteGedcom)->Arg(7)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
