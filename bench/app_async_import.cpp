// A long GEDCOM import does not hold up the other windows: window "main"
// imports 100,000 persons into its tree through the real web host and the
// worker pool, while a second window, showing another tree, reads a person
// over and over. Reported: that reader's p50 and p99 during the import
// (goal: p99 under 20 ms), the import's own time, and the floor, the same
// reads with the program idle, measured in the same run.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app_bench_host.hpp"
#include "qvl/app/commands/async/async_commands.hpp"

namespace {

using namespace qvl::app;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int imported_persons = 100'000;

// A GEDCOM file of `people` persons in couples with a child each.
void write_gedcom(const fs::path& path, int people) {
  std::ofstream out(path);
  out << "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
  for (int n = 1; n <= people; ++n)
    out << "0 @I" << n << "@ INDI\n1 NAME Given" << n << " /Surname" << n % 997 << "/\n1 SEX " << (n % 2 ? "M" : "F")
        << "\n1 BIRT\n2 DATE " << 1700 + n % 300 << "\n2 PLAC Town " << n % 500 << "\n";
  for (int n = 1; n + 2 <= people; n += 3)
    out << "0 @F" << n << "@ FAM\n1 HUSB @I" << n << "@\n1 WIFE @I" << n + 1 << "@\n1 CHIL @I" << n + 2 << "@\n";
  out << "0 TRLR\n";
}

// A scratch folder, removed once the program that used it has ended.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "qvl-async-import-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The program with its worker pool and two windows, each to show a tree.
struct Program {
  ~Program() { async.finish(std::cerr); }

  httplib::Client client() const { return host.client(); }

  // Calls `command` for the window; the answer's body, or aborts.
  static std::string call(httplib::Client& c, const httplib::Headers& window, const std::string& command,
                          const nlohmann::json& args) {
    auto answer = c.Post(("/ipc/" + command).c_str(), window, args.dump(), "application/json");
    if (!answer || answer->status != 200) {
      std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer ? answer->body.c_str() : "no answer");
      std::abort();
    }
    return answer->body;
  }

  ScratchFolder scratch;
  const fs::path& folder = scratch.path;
  commands::WorkerPool pool;
  commands::AsyncCommands async{pool};
  qvl::bench::BenchHost host;
  httplib::Headers importing = host.open_window();  // window "main"
  httplib::Headers reading = host.open_window();    // the second window
};

double percentile(std::vector<double> micros, double p) {
  if (micros.empty()) return 0;
  auto at = micros.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(micros.size() - 1));
  std::ranges::nth_element(micros, at);
  return *at / 1000.0;
}

// Reads the person until `done`, or `count` times when `count` is set.
std::vector<double> read_person(const Program& program, std::int64_t id, const std::atomic<bool>* done,
                                std::size_t count) {
  httplib::Client c = program.client();
  std::vector<double> micros;
  while (done ? !done->load() : micros.size() < count) {
    const auto start = Clock::now();
    Program::call(c, program.reading, "get_person", {{"id", id}});
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return micros;
}

void BM_GetPersonDuringAnImportElsewhere(benchmark::State& state) {
  Program program;
  const fs::path gedcom = program.folder / "big.ged";
  write_gedcom(gedcom, imported_persons);
  httplib::Client c = program.client();
  Program::call(c, program.importing, "new_tree", {{"path", (program.folder / "Imported.qvl").string()}});
  Program::call(c, program.reading, "new_tree", {{"path", (program.folder / "Other.qvl").string()}});
  const std::int64_t id = std::stoll(Program::call(c, program.reading, "create_person_quick",
                                                   {{"given", "Ann"}, {"surname", "Reader"}, {"sex", "F"}}));

  for (auto _ : state) {
    const std::vector<double> idle = read_person(program, id, nullptr, 2000);
    std::atomic<bool> done{false};
    double import_seconds = 0;
    std::thread importer([&] {
      httplib::Client own = program.client();
      const auto start = Clock::now();
      Program::call(own, program.importing, "import_gedcom", {{"path", gedcom.string()}});
      import_seconds = std::chrono::duration<double>(Clock::now() - start).count();
      done = true;
    });
    const std::vector<double> busy = read_person(program, id, &done, 0);
    importer.join();
    state.counters["import_s"] = import_seconds;
    state.counters["reads_during"] = static_cast<double>(busy.size());
    state.counters["p50_ms"] = percentile(busy, 0.50);
    state.counters["p99_ms"] = percentile(busy, 0.99);
    state.counters["floor_p50_ms"] = percentile(idle, 0.50);
    state.counters["floor_p99_ms"] = percentile(idle, 0.99);
    state.counters["p99_ratio"] = percentile(busy, 0.99) / std::max(percentile(idle, 0.99), 1e-9);
  }
}
BENCHMARK(BM_GetPersonDuringAnImportElsewhere)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
