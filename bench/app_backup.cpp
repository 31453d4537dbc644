// Backup creation and verification on a tree of 100,000 persons with about
// 200 MB of media: 80 incompressible "photos" of 2.5 MB, as camera files
// are. Creation covers the whole run (integrity check, VACUUM INTO, deflate
// of every entry, manifest, fsync, self-check); verification is backup_info
// (every entry read, inflated and hashed). The figure to read is
// bytes_per_second over the tree's and the media's bytes.
//
// Beside them runs their floor on the same files in the same run: `gzip -6`
// of the tree and the media (one core, as deflate runs) and `gzip -t` of the
// result, which reads back and inflates every byte: compressing and reading
// back the same bytes, without the checks, the snapshot and the digests a
// backup makes besides.
//
// The progress of a backup costs nothing measurable: the archive's
// creation runs twice, without a listener and with one that takes every
// report under a lock as the progress window does (`listened` 0 and 1);
// `reports` is the number of reports a run gives. A close's automatic
// backup (without media, as the preferences have it unless asked) gives
// the seconds of each of its phases as heard by a listener, the listing of
// the earlier backups last (`s_<phase>`).
//
// The tree and its media are made once in a temporary folder and removed at
// exit. Set QVL_BENCH_DATA_DIR to build them in that folder and keep them,
// for timing `zip -r` on the same files; QVL_BENCH_BACKUP_PERSONS sets the
// number of persons (100,000 unless set). QVL_BENCH_BACKUP_TREE names a tree
// to back up instead (kept, without media), such as the 1,000,000-person
// tree the import benchmark leaves with QVL_BENCH_KEEP_TREES.
#include "qvl/app/backup/auto_backup.hpp"
#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/verify.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "qvl/store/db/tree_document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qvl;

// The rounds of each benchmark: 3, or QVL_BENCH_ROUNDS (one is enough on a
// tree of gigabytes).
int rounds() {
  const char* asked = std::getenv("QVL_BENCH_ROUNDS");
  return asked ? std::max(1, std::atoi(asked)) : 3;
}

int persons() {
  const char* asked = std::getenv("QVL_BENCH_BACKUP_PERSONS");
  return asked ? std::max(1, std::atoi(asked)) : 100'000;
}
constexpr int photos = 80;
constexpr std::size_t photo_bytes = 2'500'000;

struct Sample {
  fs::path folder;
  fs::path tree_path;
  std::vector<fs::path> media;
  std::optional<store::TreeDocument> tree;
  std::uint64_t bytes = 0;
  bool keep = false;

  ~Sample() {
    tree.reset();
    if (!keep) {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  }
};

void build(Sample& made) {
  if (const char* given = std::getenv("QVL_BENCH_BACKUP_TREE")) {
    // A tree made elsewhere (by the import benchmark, say), without media.
    made.tree_path = fs::absolute(given);
    made.folder = made.tree_path.parent_path();
    made.keep = true;
    auto tree = store::open_tree_file(made.tree_path.string());
    if (!tree) std::abort();
    made.bytes = fs::file_size(made.tree_path);
    made.tree = std::move(*tree);
    return;
  }
  if (const char* dir = std::getenv("QVL_BENCH_DATA_DIR")) {
    made.folder = dir;
    made.keep = true;
    fs::create_directories(made.folder);
  } else {
    std::string pattern = (fs::temp_directory_path() / "qvl-bench-backup-XXXXXX").string();
    made.folder = ::mkdtemp(pattern.data());
  }
  made.tree_path = made.folder / "Bench.qvl";
  fs::remove(made.tree_path);
  auto tree = store::create_tree(made.tree_path.string(), "Bench");
  if (!tree) std::abort();
  std::string sql =
      "BEGIN;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(persons()) +
      ") INSERT INTO person (guid, display_name, sex, birth_display, birth_sort) SELECT 'p' || i, "
      "'Person ' || i || ' van der Berg', CASE i % 2 WHEN 0 THEN 'M' ELSE 'F' END, '1 JAN ' || (1700 + i % 300), "
      "printf('%04d-01-01', 1700 + i % 300) FROM n;";
  std::mt19937_64 rng(7);
  std::vector<std::uint8_t> photo(photo_bytes);
  for (int i = 0; i < photos; ++i) {
    for (auto& b : photo) b = static_cast<std::uint8_t>(rng());
    const std::string name = "media/photos/p" + std::to_string(i) + ".jpg";
    fs::create_directories(made.folder / "media" / "photos");
    std::ofstream(made.folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
    sql += "INSERT INTO media_item (file_name, guid) VALUES ('" + name + "', 'm" + std::to_string(i) + "');";
    made.bytes += photo.size();
    made.media.push_back(made.folder / name);
  }
  sql += "COMMIT;";
  if (!tree->execute_batch(sql)) std::abort();
  if (!store::checkpoint_wal(*tree)) std::abort();
  made.bytes += fs::file_size(made.tree_path);
  made.tree = std::move(*tree);
}

Sample& sample() {
  static Sample s;
  static const bool built = (build(s), true);
  (void)built;
  return s;
}

void BM_CreateBackup(benchmark::State& state) {
  Sample& s = sample();
  const fs::path target = s.folder / "bench.qvlb";
  for (auto _ : state) {
    fs::remove(target);
    auto manifest = app::backup::write_manual_backup(*s.tree, s.tree_path, target, true);
    if (!manifest) state.SkipWithError(manifest.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
  state.counters["archive_MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
  state.counters["tree_MB"] = static_cast<double>(fs::file_size(s.tree_path)) / 1e6;
}
BENCHMARK(BM_CreateBackup)->Unit(benchmark::kMillisecond)->Iterations(rounds())->UseRealTime();

void BM_CreateBackupArchive(benchmark::State& state) {
  Sample& s = sample();
  std::mutex mutex;
  app::backup::BackupPhase last_phase{};
  double last_done = 0;
  std::uint64_t reports = 0;
  app::backup::BackupProgress listener;
  if (state.range(0) != 0) {
    listener = [&](app::backup::BackupPhase phase, double done) {
      std::lock_guard lock(mutex);
      last_phase = phase;
      last_done = done;
      ++reports;
    };
  }
  for (auto _ : state) {
    auto created = app::backup::create_backup_archive(*s.tree, s.tree_path, true, false, s.folder, {}, listener);
    if (!created) {
      state.SkipWithError(created.error().c_str());
      break;
    }
    fs::remove(created->temp_archive);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
  const double runs = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["reports"] = static_cast<double>(reports) / runs;
  if (listener) {
    // What the reports of one run cost by themselves, through the same
    // path as the compression's (the phase's function, the bytes' share).
    const app::backup::PartProgress part = app::backup::phase_progress(listener, app::backup::BackupPhase::Compressing);
    const auto per_run = static_cast<std::uint64_t>(static_cast<double>(reports) / runs);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < per_run; ++i) app::backup::report_bytes(part, i, per_run);
    state.counters["report_cost_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(last_phase);
  benchmark::DoNotOptimize(last_done);
}
BENCHMARK(BM_CreateBackupArchive)
    ->ArgName("listened")
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(rounds())
    ->UseRealTime();

void BM_CloseBackupPhases(benchmark::State& state) {
  Sample& s = sample();
  using app::backup::BackupPhase;
  constexpr const char* names[] = {"s_checking_tree", "s_copying_tree",    "s_compressing",
                                   "s_adding_media",  "s_checking_backup", "s_checking_earlier_backups"};
  std::array<double, std::size(names)> seconds{};
  // A folder of the benchmark's own, removed again: a given tree's own
  // backups beside it are left alone.
  app::backup::BackupPrefs prefs;
  prefs.folder = (s.folder / "bench-close-backups").string();
  std::uint64_t now = 1'900'000'000;
  for (auto _ : state) {
    std::optional<BackupPhase> phase;
    auto since = std::chrono::steady_clock::now();
    const auto close_phase = [&] {
      const auto at = std::chrono::steady_clock::now();
      if (phase) seconds[static_cast<std::size_t>(*phase)] += std::chrono::duration<double>(at - since).count();
      since = at;
    };
    auto record = app::backup::run_automatic_backup(*s.tree, s.tree_path, prefs, "close", ++now, {},
                                                    [&](BackupPhase heard, double) {
                                                      if (phase == heard) return;
                                                      close_phase();
                                                      phase = heard;
                                                    });
    close_phase();
    if (!record.ok) state.SkipWithError(record.error.value_or("backup failed").c_str());
  }
  for (std::size_t i = 0; i < seconds.size(); ++i)
    state.counters[names[i]] = seconds[i] / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  std::error_code ignored;
  fs::remove_all(prefs.folder, ignored);
}
BENCHMARK(BM_CloseBackupPhases)->Unit(benchmark::kMillisecond)->Iterations(rounds())->UseRealTime();

void BM_VerifyBackup(benchmark::State& state) {
  Sample& s = sample();
  const fs::path target = s.folder / "bench.qvlb";
  if (!fs::exists(target) && !app::backup::write_manual_backup(*s.tree, s.tree_path, target, true)) std::abort();
  for (auto _ : state) {
    auto manifest = app::backup::backup_info(target);
    if (!manifest) state.SkipWithError(manifest.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}
BENCHMARK(BM_VerifyBackup)->Unit(benchmark::kMillisecond)->Iterations(rounds())->UseRealTime();

// Runs the program with its standard output into `output` (when given) and
// waits for it; false unless it exits with 0.
bool run(std::vector<std::string> args, const fs::path& output = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FloorGzipAndReadBack(benchmark::State& state) {
  Sample& s = sample();
  const fs::path target = s.folder / "floor.gz";
  std::vector<std::string> compress = {"gzip", "-6", "-c", s.tree_path.string()};
  for (const fs::path& photo : s.media) compress.push_back(photo.string());
  for (auto _ : state) {
    if (!run(compress, target) || !run({"gzip", "-t", target.string()})) state.SkipWithError("gzip failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
  state.counters["archive_MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
  fs::remove(target);
}
BENCHMARK(BM_FloorGzipAndReadBack)->Unit(benchmark::kMillisecond)->Iterations(rounds())->UseRealTime();

}  // namespace
