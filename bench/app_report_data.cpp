// What the user waits for when the front end hands the back end a large
// file or asks for the report data of a large tree:
//
// - a 64 MiB byte argument (a rendered PDF) read into bytes, from the
//   bridge's binary body and from the JSON array of numbers, beside a
//   plain floor (the same digits turned into bytes by a bare loop); the
//   bytes per second and the peak memory over the payload size;
// - the report snapshot of a tree of 100,000 persons on disk written as
//   JSON, beside plain floors (copying the same number of bytes into a new
//   buffer and into one touched before; a bare loop writing the persons'
//   main members), and the whole report_snapshot command through the
//   command table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app_bench_tree.hpp"
#include "byte_payload.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/commands/handler_frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/tools/report_snapshot.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qvl;
using namespace qvl::app::commands;

using bench::memory_kb;
using bench::payload;
using bench::payload_json;
using bench::payload_size;
using bench::reset_peak_memory;

constexpr int persons = 100'000;

// Reads the byte argument the way the generated handler does.
std::vector<std::uint8_t> read_bytes(CommandArguments raw) {
  auto arguments = handler::Arguments::read(raw, "bytes");
  if (!arguments) std::abort();
  auto bytes = handler::byte_body("report_export_pdf", "bytes", *arguments);
  if (!bytes || bytes->size() != payload_size) std::abort();
  return std::move(*bytes);
}

void measure_memory(benchmark::State& run, std::int64_t baseline_kb) {
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * payload_size));
  run.counters["peak_over_payload"] = static_cast<double>((memory_kb("VmHWM:") - baseline_kb) * 1024) / payload_size;
}

void BM_BytesFromBinaryBody(benchmark::State& run) {
  payload();
  std::int64_t baseline = 0;
  for (auto _ : run) {
    run.PauseTiming();
    std::vector<std::uint8_t> body = payload();  // the bridge hands over its own buffer
    reset_peak_memory();
    baseline = memory_kb("VmRSS:");
    run.ResumeTiming();
    benchmark::DoNotOptimize(read_bytes({R"({"path":"/tmp/report.pdf"})", std::move(body)}));
  }
  measure_memory(run, baseline);
}
BENCHMARK(BM_BytesFromBinaryBody)->Unit(benchmark::kMillisecond);

void BM_BytesFromJsonArray(benchmark::State& run) {
  payload_json();
  std::int64_t baseline = 0;
  for (auto _ : run) {
    run.PauseTiming();
    std::string text = payload_json();
    reset_peak_memory();
    baseline = memory_kb("VmRSS:");
    run.ResumeTiming();
    benchmark::DoNotOptimize(read_bytes({std::move(text), std::nullopt}));
  }
  measure_memory(run, baseline);
}
BENCHMARK(BM_BytesFromJsonArray)->Unit(benchmark::kMillisecond);

// The floor: the array's digits turned into bytes by a bare loop.
void BM_BytesFromJsonArrayFloor(benchmark::State& run) {
  const std::string& text = payload_json();
  for (auto _ : run) {
    std::vector<std::uint8_t> out = bench::bytes_by_bare_loop(text);
    if (out.size() != payload_size) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * payload_size));
}
BENCHMARK(BM_BytesFromJsonArrayFloor)->Unit(benchmark::kMillisecond);

// A tree of 100,000 persons with a name and a dated birth each, in couples
// of two with one child link per couple, on disk.
std::string seed_sql() {
  const std::string n = std::to_string(persons);
  return "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         n +
         ") "
         "INSERT INTO person (guid, display_name, sex, birth_display, birth_sort) SELECT 'p' || i, "
         "'Given' || i || ' Surname' || (i % 977), CASE i % 2 WHEN 0 THEN 'M' ELSE 'F' END, "
         "(1700 + i % 300), (1700 + i % 300) FROM n;"
         "INSERT INTO person_name (person_id, kind, given, surname, preferred) SELECT id, 'primary', "
         "'Given' || id, 'Surname' || (id % 977), 1 FROM person;"
         "INSERT INTO fact (target_kind, target_id, tag, date_text, preferred) SELECT 'person', id, 'BIRT', "
         "(1700 + id % 300), 1 FROM person;"
         "INSERT INTO relationship (person1_id, person2_id) SELECT id, id + 1 FROM person WHERE id % 2 = 1 AND id < " +
         n +
         ";"
         "INSERT INTO child_link (child_id, relationship_id, preferred) SELECT r.person1_id + 2, r.id, 1 "
         "FROM relationship r WHERE r.person1_id + 2 <= " +
         n +
         ";"
         "COMMIT;";
}

struct Sample : bench::BenchApp {
  Sample() : BenchApp("qvl-bench-report", seed_sql()) {}

  const store::tools::ReportSnapshot& snapshot() {
    static const store::tools::ReportSnapshot made = [this] {
      auto tree = app::lock_open_tree(state);
      if (!tree) std::abort();
      auto built = store::tools::build_report_snapshot(tree->document());
      if (!built) std::abort();
      return std::move(*built);
    }();
    return made;
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

void BM_WriteReportSnapshot(benchmark::State& run) {
  const auto& snapshot = sample().snapshot();
  std::size_t written = 0;
  for (auto _ : run) {
    std::string text = json::encode_compact(snapshot);
    written = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * written));
  run.counters["json_bytes"] = static_cast<double>(written);
  run.counters["hint_over_size"] = static_cast<double>(json_size_hint(snapshot)) / static_cast<double>(written);
}
BENCHMARK(BM_WriteReportSnapshot)->Unit(benchmark::kMillisecond);

const std::string& snapshot_text() {
  static const std::string text = json::encode_compact(sample().snapshot());
  return text;
}

// The first floor: the same number of bytes copied, in pieces of 512, into
// a new buffer reserved at the full size.
void BM_WriteReportSnapshotFloorCopy(benchmark::State& run) {
  const std::string& text = snapshot_text();
  constexpr std::size_t piece = 512;
  for (auto _ : run) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += piece) out.append(text, at, piece);
    benchmark::DoNotOptimize(out.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * text.size()));
}
BENCHMARK(BM_WriteReportSnapshotFloorCopy)->Unit(benchmark::kMillisecond);

// The same copy into one buffer kept between runs: what the copy costs
// once the memory has been touched before, without the page faults.
void BM_WriteReportSnapshotFloorCopyWarm(benchmark::State& run) {
  const std::string& text = snapshot_text();
  constexpr std::size_t piece = 512;
  std::string out;
  out.reserve(text.size());
  std::memset(out.data(), 0, text.size());
  for (auto _ : run) {
    out.clear();
    for (std::size_t at = 0; at < text.size(); at += piece) out.append(text, at, piece);
    benchmark::DoNotOptimize(out.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * text.size()));
}
BENCHMARK(BM_WriteReportSnapshotFloorCopyWarm)->Unit(benchmark::kMillisecond);

void append_number(std::string& out, std::int64_t number) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end);
}

void append_text(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// The second floor: a plain loop writing each person's numbers with
// std::to_chars and its texts unescaped, with the punctuation of a record,
// into a new buffer reserved at the full size; the bytes counted are the
// JSON text's, so the figure compares with the writer's.
void BM_WriteReportSnapshotFloorPlainLoop(benchmark::State& run) {
  const auto& snapshot = sample().snapshot();
  const std::size_t size = snapshot_text().size();
  std::size_t written = 0;
  // The records as a list, put together before the timing: the floor
  // writes from memory that is already there.
  std::vector<store::PersonDetail> people;
  for (std::size_t index = 0; index < snapshot.people.size(); ++index) people.push_back(snapshot.people.detail(index));
  for (auto _ : run) {
    std::string out;
    out.reserve(size);
    for (const store::PersonDetail& person : people) {
      out += "{\"id\":";
      append_number(out, person.id);
      out += ",\"guid\":";
      append_text(out, person.guid);
      for (const core::PersonName& name : person.names) {
        out += ",{\"given\":";
        append_text(out, name.given.value_or(""));
        out += ",\"surname\":";
        append_text(out, name.surname.value_or(""));
        out += '}';
      }
      for (const store::FactView& fact : person.facts) {
        out += ",{\"id\":";
        append_number(out, fact.id);
        out += ",\"tag\":";
        append_text(out, fact.tag);
        out += ",\"name\":";
        append_text(out, fact.name);
        out += ",\"date_raw\":";
        append_text(out, fact.date_raw.value_or(""));
        out += '}';
      }
      for (const auto* links : {&person.parents, &person.spouses, &person.children})
        for (const store::RelativeLink& link : *links) {
          out += ",{\"id\":";
          append_number(out, link.person.id);
          out += ",\"display_name\":";
          append_text(out, link.person.display_name);
          out += ",\"relationship_id\":";
          append_number(out, link.relationship_id);
          out += '}';
        }
      out += '}';
    }
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * size));
  run.counters["loop_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_WriteReportSnapshotFloorPlainLoop)->Unit(benchmark::kMillisecond);

// The whole command: the tree read, numbered and written, answered as JSON.
void BM_ReportSnapshotCommand(benchmark::State& run) {
  auto& made = sample();
  app::WindowScope scope("main");
  std::size_t answered = 0;
  for (auto _ : run) {
    CommandCall one{
        "report_snapshot", "main", {"{}", std::nullopt}, CommandResponder([&answered](CommandAnswer answer) {
          if (answer.kind == CommandAnswer::Kind::Error) std::abort();
          answered = answer.body.size();
        })};
    benchmark::DoNotOptimize(invoke_handler(std::move(one), made.handle));
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * answered));
}
BENCHMARK(BM_ReportSnapshotCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
