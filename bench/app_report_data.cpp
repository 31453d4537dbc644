// What the user waits for when the front end hands the back end a large
// file or asks for the report data of a large tree:
//
// - a 64 MiB byte argument (a rendered PDF) read into bytes, from the
//   bridge's binary body and from the JSON array of numbers, beside a
//   plain floor (the same digits turned into bytes by a bare loop); the
//   bytes per second and the peak memory over the payload size; and the
//   whole call through the real web host from a client on a loopback
//   socket, beside a bare server reading the same call;
// - the report snapshot of a tree of 100,000 persons on disk written as
//   JSON, beside plain floors (copying the same number of bytes into a new
//   buffer and into one touched before; a bare loop writing the persons'
//   main members), and the whole report_snapshot command through the
//   command table;
// - that snapshot's answer through the real web host to a client on a
//   loopback socket, beside a bare server sending the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app_bench_host.hpp"
#include "app_bench_tree.hpp"
#include "byte_payload.hpp"
#include "loopback_answers.hpp"
#include "report_snapshot_floor.hpp"
#include "report_tree_seed.hpp"
#include "qvl/app/commands/async/worker_pool.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/commands/handler_frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/json/text_buffers.hpp"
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

// The window's request head for one of the benchmark's own commands on the
// real host, up to the body's length.
std::string host_request(const bench::BenchHost& host, const httplib::Headers& window, std::string_view command,
                         std::string_view content_type) {
  return "POST /ipc/" + std::string(command) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.web->port()) +
         "\r\nCookie: " + host.cookie + "\r\nQuorvel-Window: " + window.find("Quorvel-Window")->second +
         "\r\nContent-Type: " + std::string(content_type) + "\r\nContent-Length: ";
}

// Times one call, sent again and again over one connection, and the peak
// memory it takes beyond what the process held before it.
void time_calls(benchmark::State& run, bench::LoopbackClient& client, const std::string& request) {
  client.exchange(request);  // a page that has called once before
  std::int64_t baseline = 0;
  for (auto _ : run) {
    run.PauseTiming();
    reset_peak_memory();
    baseline = memory_kb("VmRSS:");
    run.ResumeTiming();
    client.exchange(request);
  }
  measure_memory(run, baseline);
}

// The byte argument as the page hands it over: the whole call sent over a
// kept loopback connection to the real host, its body read by the host,
// the argument read by the command layer on the main thread the way the
// generated handler reads it, and the short answer read back. `binary` 1
// sends the bridge's binary body, 0 the JSON array of numbers.
void BM_ByteArgumentThroughHost(benchmark::State& run) {
  bench::BenchHost host([](CommandCall& call) {
    if (call.command != "bytes_read") return false;
    const auto bytes = read_bytes(std::move(call.arguments));
    call.responder.answer(CommandAnswer::json(std::to_string(bytes.size())));
    return true;
  });
  // A window a page opened closes unless its event stream connects within
  // half a minute: the payloads are made first.
  payload_json();
  const httplib::Headers window = host.open_window();
  std::string request;
  if (run.range(0) != 0) {
    request = host_request(host, window, "bytes_read", "application/octet-stream") + std::to_string(payload_size) +
              "\r\nQuorvel-Args: {\"path\":\"/tmp/report.pdf\"}\r\n\r\n";
    request.append(payload().begin(), payload().end());
  } else {
    request = host_request(host, window, "bytes_read", "application/json") + std::to_string(payload_json().size()) +
              "\r\n\r\n" + payload_json();
  }
  bench::LoopbackClient client(host.web->port());
  time_calls(run, client, request);
}
BENCHMARK(BM_ByteArgumentThroughHost)
    ->ArgName("binary")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

// Its floor: the same binary call sent to a bare server that reads the body
// into a buffer it keeps and answers at once.
void BM_ByteArgumentFloor(benchmark::State& run) {
  const std::string answer = std::to_string(payload_size);
  bench::FloorServer server(answer);
  std::string request = "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(payload_size) + "\r\n\r\n";
  request.append(payload().begin(), payload().end());
  bench::LoopbackClient client(server.port());
  time_calls(run, client, request);
}
BENCHMARK(BM_ByteArgumentFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

struct Sample : bench::BenchApp {
  Sample() : BenchApp("qvl-bench-report", bench::report_tree_seed_sql(persons)) {
    app::WindowScope scope("main");
    app::open_window_tree_readers(state, folder / "Bench.qvl");
  }
  ~Sample() {
    app::WindowScope scope("main");
    app::close_window_tree_readers(state);
  }
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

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

// Frees the memory kept from earlier answers.
void forget_kept_texts() {
  while (json::kept_text_bytes() > 0) json::text_buffer(json::kept_text_min_bytes);
}

// The writer alone; with `kept_memory` 1 each text leaves its memory to the
// next, as the web host does once an answer is sent.
void BM_WriteReportSnapshot(benchmark::State& run) {
  const auto& snapshot = sample().snapshot();
  const bool kept = run.range(0) != 0;
  std::size_t written = 0;
  for (auto _ : run) {
    std::string text = json::encode_compact(snapshot);
    written = text.size();
    benchmark::DoNotOptimize(text.data());
    if (kept) json::recycle_text(std::move(text));
  }
  forget_kept_texts();
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * written));
  run.counters["json_bytes"] = static_cast<double>(written);
  run.counters["hint_over_size"] = static_cast<double>(json_size_hint(snapshot)) / static_cast<double>(written);
}
BENCHMARK(BM_WriteReportSnapshot)->ArgName("kept_memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// The report snapshot's answer as the page waits for it: asked for over a
// kept loopback connection, written by the command layer's writer on the
// real host's main thread, sent by the host and read whole by the client.
// With `kept_memory` 0 the memory kept from the last answer is emptied
// before each call, so the answer is written into new memory as it was
// before answers left their memory to the next.
void BM_ReportSnapshotAnswerThroughHost(benchmark::State& run) {
  const auto& snapshot = sample().snapshot();
  bench::BenchHost host([&snapshot](CommandCall& call) {
    if (call.command != "report_snapshot_written") return false;
    call.responder.answer(CommandAnswer::json(json::encode_compact(snapshot)));
    return true;
  });
  const httplib::Headers window = host.open_window();
  const std::string request = host_request(host, window, "report_snapshot_written", "application/json") + "0\r\n\r\n";
  bench::LoopbackClient client(host.web->port());
  const bool kept = run.range(0) != 0;
  std::size_t answered = client.exchange(request);  // a page that has asked once before
  for (auto _ : run) {
    if (!kept) {
      run.PauseTiming();
      forget_kept_texts();
      run.ResumeTiming();
    }
    answered = client.exchange(request);
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * answered));
  run.counters["json_bytes"] = static_cast<double>(answered);
}
BENCHMARK(BM_ReportSnapshotAnswerThroughHost)
    ->ArgName("kept_memory")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

// Its floor: the same bytes, already written, sent by a bare server from
// memory touched before over the same kind of connection to the same
// client.
void BM_ReportSnapshotAnswerFloor(benchmark::State& run) {
  const std::string& text = snapshot_text();
  bench::FloorServer server(text);
  bench::LoopbackClient client(server.port());
  const std::string request = "GET / HTTP/1.1\r\n\r\n";
  std::size_t answered = client.exchange(request);
  for (auto _ : run) answered = client.exchange(request);
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * answered));
}
BENCHMARK(BM_ReportSnapshotAnswerFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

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

// The whole command: the tree read, numbered and written, answered as JSON,
// as the program runs it (`side_reads` 1: with its worker pool, the
// persons read side by side on the tree's read-only connections) and with
// no pool (0: read in turn), each beside its floor measured right after.
void BM_ReportSnapshotCommand(benchmark::State& run) {
  auto& made = sample();
  app::WindowScope scope("main");
  WorkerPool pool;
  if (run.range(0) != 0) made.state.worker_pool = &pool;
  std::size_t answered = 0;
  double figure_total = 0;
  double floor_total = 0;
  for (auto _ : run) {
    const auto start = bench::Clock::now();
    CommandCall one{
        "report_snapshot", "main", {"{}", std::nullopt}, CommandResponder([&answered](CommandAnswer answer) {
          if (answer.kind == CommandAnswer::Kind::Error) std::abort();
          answered = answer.body.size();
        })};
    benchmark::DoNotOptimize(invoke_handler(std::move(one), made.handle));
    figure_total += bench::ms_since(start);
    run.PauseTiming();
    {
      auto tree = app::lock_window_tree(made.state.tree);
      floor_total += bench::floor_ms((*tree)->handle(), answered);
    }
    run.ResumeTiming();
  }
  made.state.worker_pool = nullptr;
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * answered));
  bench::report_figure(run, figure_total, floor_total);
}
BENCHMARK(BM_ReportSnapshotCommand)
    ->ArgName("side_reads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
