// Backup creation and verification on a tree of 100,000 persons with about
// 200 MB of media: 80 incompressible "photos" of 2.5 MB, as camera files
// are. Creation covers the whole run (integrity check, VACUUM INTO, deflate
// of every entry, manifest, fsync, self-check); verification is backup_info
// (every entry read, inflated and hashed). The figure to read is
// bytes_per_second over the tree's and the media's bytes.
//
// The tree and its media are made once in a temporary folder and removed at
// exit. Set QVL_BENCH_DATA_DIR to build them in that folder and keep them,
// for timing `zip -r` on the same files.
#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/verify.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "qvl/store/db/tree_document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qvl;

constexpr int persons = 100'000;
constexpr int photos = 80;
constexpr std::size_t photo_bytes = 2'500'000;

struct Sample {
  fs::path folder;
  fs::path tree_path;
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
      std::to_string(persons) +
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
}
BENCHMARK(BM_CreateBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_VerifyBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
