// Opening a large tree: the file checks (magic, version, integrity and
// foreign keys), the connection settings, the migration pass with its
// seeding, the stamp and the metadata touch, then the clean close.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "qvl/store/db/tree_document.hpp"
#include "tree_scale.hpp"

namespace {

// A seeded tree of `persons` persons.
std::string make_tree(const std::filesystem::path& dir, int persons) {
  const std::string path = (dir / "large.qvl").string();
  auto doc = qvl::store::create_tree(path, "Benchmark");
  if (!doc) return {};
  auto filled = doc->execute_batch(qvl::bench::seeded_persons_sql(persons));
  if (!filled) return {};
  if (!qvl::store::checkpoint_and_close(std::move(*doc))) return {};
  return path;
}

// A large tree in a private folder, removed when the benchmark ends.
class LargeTree {
 public:
  explicit LargeTree(int persons) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvl-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    path_ = make_tree(dir_, persons);
  }
  ~LargeTree() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

void BM_OpenLargeTree(benchmark::State& state) {
  LargeTree tree(static_cast<int>(state.range(0)));
  if (tree.path().empty()) {
    state.SkipWithError("could not build the tree");
    return;
  }
  for (auto _ : state) {
    auto doc = qvl::store::open_tree_file(tree.path());
    if (!doc) {
      state.SkipWithError(doc.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(doc->handle());
    (void)qvl::store::checkpoint_and_close(std::move(*doc));
  }
}
BENCHMARK(BM_OpenLargeTree)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The read-only checks alone, the part of the open that grows with the file.
void BM_CheckLargeTree(benchmark::State& state) {
  LargeTree tree(static_cast<int>(state.range(0)));
  if (tree.path().empty()) {
    state.SkipWithError("could not build the tree");
    return;
  }
  for (auto _ : state) {
    auto checked = qvl::store::check_tree_file(tree.path());
    if (!checked) {
      state.SkipWithError(checked.error().text().c_str());
      break;
    }
  }
}
BENCHMARK(BM_CheckLargeTree)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
