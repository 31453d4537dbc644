// Opening a large tree: the file checks (magic, version, integrity and
// foreign keys), the connection settings, the migration pass with its
// seeding, the stamp and the metadata touch, then the clean close.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "qvl/store/db/tree_document.hpp"

namespace {

// A tree of `persons` persons, each with a name and a dated, placed birth,
// and a couple with a child for every three persons.
std::string make_tree(const std::filesystem::path& dir, int persons) {
  const std::string path = (dir / "large.qvl").string();
  auto doc = qvl::store::create_tree(path, "Benchmark");
  if (!doc) return {};
  const std::string n = std::to_string(persons);
  auto filled = doc->execute_batch(
      "BEGIN;"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 500) "
      "INSERT INTO place (id, name) SELECT i, 'Parish ' || i FROM c;"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
      n +
      ") "
      "INSERT INTO person (id, guid, display_name, sex, birth_display, birth_sort, birth_year, soundex, given_initial) "
      "SELECT i, printf('%08x-0000-4000-8000-%012x', i, i), 'Given' || i || ' Surname' || (i % 2000), "
      "CASE i % 2 WHEN 0 THEN 'M' ELSE 'F' END, '1 JAN ' || (1700 + i % 300), "
      "printf('0%08d0101', 1700 + i % 300), 1700 + i % 300, 'S556', 'g' FROM c;"
      "INSERT INTO person_name (person_id, given, surname, preferred) "
      "SELECT id, 'Given' || id, 'Surname' || (id % 2000), 1 FROM person;"
      "INSERT INTO fact (target_kind, target_id, tag, date_text, date_sort1, date_sort2, place_id, preferred) "
      "SELECT 'person', id, 'BIRT', birth_display, birth_sort, birth_sort, 1 + id % 500, 1 FROM person;"
      "INSERT INTO relationship (id, person1_id, person2_id) SELECT id / 3, id, id + 1 FROM person "
      "WHERE id % 3 = 0 AND id + 2 <= " +
      n +
      ";"
      "INSERT INTO child_link (child_id, relationship_id, preferred) SELECT id * 3 + 2, id, 1 FROM relationship;"
      "COMMIT;");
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
