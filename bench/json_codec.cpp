// Throughput of the JSON reader and writer on record-shaped text: an array
// of 50,000 person-like records (about 10 MB).
//
// Each written result is a fresh, growing buffer, so the write figures
// include the kernel's cost of handing out new pages; on machines where that
// is slow, GLIBC_TUNABLES=glibc.malloc.top_pad=268435456 shows the writer's
// own speed.
#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The record that all the benchmarks below share. Its JSON form is set down twice, in write_json
// for writing and in the Describe specialization for reading, so a field added here needs a line
// in both.
struct Person {
  std::int64_t id = 0;
  std::string given;
  std::string surname;
  std::string sex;
  std::optional<std::string> birth_date;
  std::optional<std::string> birth_place;
  double latitude = 0;
  double longitude = 0;
  bool is_private = false;
  std::vector<std::int64_t> spouse_ids;
  std::string note;
};

// Kept in the namespace of Person so that argument-dependent lookup can find it from the writer's
// templates. The keys must match those in record(), because the read benchmarks read back the text
// made here.
void write_json(qvl::json::Writer& w, const Person& p) {
  w.begin_object();
  w.member("id", p.id);
  w.member("given", p.given);
  w.member("surname", p.surname);
  w.member("sex", p.sex);
  w.member("birth_date", p.birth_date);
  w.member("birth_place", p.birth_place);
  w.member("latitude", p.latitude);
  w.member("longitude", p.longitude);
  w.member("private", p.is_private);
  w.member("spouse_ids", p.spouse_ids);
  w.member("note", p.note);
  w.end_object();
}

}  // namespace

// A specialization has to be declared in a namespace that encloses its template, so the unnamed
// namespace is closed before it and opened again after. It must also come before the first read of
// a Person.
template <>
struct qvl::json::Describe<Person> {
  static const Record<Person>& record() {
    static const Record<Person> r{
        "Person",
        {required<&Person::id>("id"), required<&Person::given>("given"), required<&Person::surname>("surname"),
         required<&Person::sex>("sex"), optional<&Person::birth_date>("birth_date"),
         optional<&Person::birth_place>("birth_place"), required<&Person::latitude>("latitude"),
         required<&Person::longitude>("longitude"), defaulted<&Person::is_private>("private"),
         defaulted<&Person::spouse_ids>("spouse_ids"), defaulted<&Person::note>("note")}};
    return r;
  }
};

namespace {

// Built once, on the first call; the benchmarks call it, directly or through written(), before
// their timed loops. The differing moduli vary which fields are set and how long the strings are.
const std::vector<Person>& people() {
  static const std::vector<Person> list = [] {
    std::vector<Person> out;
    for (int i = 0; i < 50'000; ++i) {
      Person p;
      p.id = 1000 + i;
      p.given = "Given" + std::to_string(i % 977);
      // Every third surname holds a two-byte UTF-8 letter, so the text is not pure ASCII.
      p.surname = i % 3 == 0 ? "M\xc3\xbcller" : "Surname" + std::to_string(i % 311);
      p.sex = i % 2 ? "Male" : "Female";
      // Every fourth record has no birth date and every fifth no birth place, so record 20 lacks
      // both and record 21 has both.
      if (i % 4 != 0) p.birth_date = std::to_string(1800 + i % 200) + "-03-12";
      // The quotes here and the line break in the note need escaping in JSON, so the string paths
      // are timed with escapes as well as plain runs.
      if (i % 5 != 0) p.birth_place = "Town " + std::to_string(i % 1234) + ", County, \"Country\"";
      p.latitude = 51.5 + (i % 1000) * 0.00137;
      p.longitude = -0.12 - (i % 700) * 0.0021;
      p.is_private = i % 7 == 0;
      p.spouse_ids = {i + 1, i + 2};
      p.note = "A note with some words about person " + std::to_string(i) + "\nand a second line.";
      out.push_back(std::move(p));
    }
    return out;
  }();
  return list;
}

// The input text of the parse and read benchmarks, which make it once before timing starts.
std::string written() {
  qvl::json::Writer w;
  w.value(people());
  return w.take();
}

void BM_write_records(benchmark::State& state) {
  const auto& list = people();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new writer each round, so the growth of its buffer is part of the time.
    qvl::json::Writer w;
    w.value(list);
    bytes = w.text().size();
    benchmark::DoNotOptimize(w.text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_write_records)->Unit(benchmark::kMillisecond);

// Parsing alone: the value tree is freed outside the timed part.
void BM_parse_records(benchmark::State& state) {
  const std::string text = written();
  for (auto _ : state) {
    auto value = qvl::json::parse(text);
    benchmark::DoNotOptimize(value);
    // The tree is emptied while the clock stands still. Left to the end of the loop body, it would
    // be freed after timing resumes and count as parsing.
    state.PauseTiming();
    *value = qvl::json::Value();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_parse_records)->Unit(benchmark::kMillisecond);

// Parsing and freeing the tree, as a call's arguments live.
void BM_parse_and_free_records(benchmark::State& state) {
  const std::string text = written();
  for (auto _ : state) {
    // Here the tree dies at the end of the body with the clock running, so the gap to
    // BM_parse_records is the cost of freeing it.
    auto value = qvl::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_parse_and_free_records)->Unit(benchmark::kMillisecond);

// Records read from a parsed value into their C++ structs.
void BM_read_records_from_value(benchmark::State& state) {
  const std::string text = written();
  const auto value = qvl::json::parse(text);
  for (auto _ : state) {
    auto list = qvl::json::read_value<std::vector<Person>>(*value);
    benchmark::DoNotOptimize(list);
  }
  // Counts the bytes of the JSON text although the loop reads only the parsed tree, which keeps
  // the rate comparable with BM_read_records_from_text.
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_read_records_from_value)->Unit(benchmark::kMillisecond);

// Records read straight from text, without a value tree.
void BM_read_records_from_text(benchmark::State& state) {
  const std::string text = written();
  for (auto _ : state) {
    auto list = qvl::json::read_text<std::vector<Person>>(text);
    benchmark::DoNotOptimize(list);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_read_records_from_text)->Unit(benchmark::kMillisecond);

// Writes a parsed value tree back to text, where BM_write_records writes from the C++ structs.
// Parsing happens once, before the loop, and the rate counts the bytes written.
void BM_write_held_value(benchmark::State& state) {
  const auto value = qvl::json::parse(written());
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = qvl::json::to_text(*value);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_write_held_value)->Unit(benchmark::kMillisecond);

}  // namespace
