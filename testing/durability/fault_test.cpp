// Input/output failures at every call in turn. A small import, a merge, a
// backup and an export each run once to count the read, write, sync and
// truncate calls SQLite makes for them; then each runs again once per call
// number with exactly that call failing. A run that fails names the real
// cause ("database or disk is full", "disk I/O error") and leaves the tree
// exactly as it was, change log included, and openable; a run that
// succeeds despite the failure (SQLite retries some reads and ignores a
// failed automatic checkpoint) leaves a sound tree with the whole work.
// Nothing is left in the output folder by a failed backup or export.
#include <cstdio>
#include <functional>

#include "durability_support.hpp"
#include "fault_vfs.hpp"
#include "qvl/app/backup/create.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::durability {
namespace {

// One kind of work on the open tree; gives the error text on failure.
using Work =
    std::function<std::expected<void, std::string>(store::TreeDocument&, const fs::path& tree, const fs::path& out)>;

struct Operation {
  const char* name;
  std::size_t added_persons;  // what a successful run adds to the tree
  Work work;
};

template <class T>
std::expected<void, std::string> outcome(const std::expected<T, std::string>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class FaultAtEveryCall : public ::testing::Test {
 protected:
  void SetUp() override {
    pristine = dir / "pristine.qvl";
    auto doc = store::create_tree(pristine.string(), "Fault family");
    ASSERT_TRUE(doc) << doc.error().text();
    ASSERT_TRUE(migrate::import_gedcom_document(*doc, generated_document(12, "Old"), "."));
    ASSERT_TRUE(store::checkpoint_and_close(std::move(*doc)));
  }

  // Runs `op` with each of its calls failing in turn and checks each run.
  void fail_each_call(const Operation& op) {
    const std::uint64_t calls = run(op, 0).calls;
    ASSERT_GT(calls, 0u);
    std::size_t failed = 0;
    for (std::uint64_t n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(op.name) + ": call " + std::to_string(n) + " of " + std::to_string(calls));
      const Run result = run(op, n);
      if (!result.error.empty()) ++failed;
      if (HasFatalFailure()) return;
    }
    // Most failed calls must fail the work rather than pass unnoticed.
    EXPECT_GT(failed, calls / 2) << op.name;
    std::printf("[ faults   ] %s: %llu calls, %zu runs failed with the cause\n", op.name,
                static_cast<unsigned long long>(calls), failed);
  }

  struct Run {
    std::uint64_t calls = 0;  // I/O calls the work made
    std::string error;        // empty when it succeeded
  };

  // One run of `op` on a fresh copy of the tree with call `fail_at` failing
  // (none when 0), checked.
  Run run(const Operation& op, std::uint64_t fail_at) {
    const fs::path tree = dir / "tree.qvl";
    const fs::path out = dir / "out";
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) fs::remove(tree.string() + companion);
    fs::remove_all(out);
    fs::create_directories(out);
    fs::copy_file(pristine, tree);

    Run result;
    TreeState before;
    FaultKind fired = FaultKind::None;
    {
      auto doc = store::open_tree_file(tree.string());
      EXPECT_TRUE(doc) << doc.error().text();
      if (!doc) return result;
      before = read_tree_state(tree);
      vfs.arm(fail_at);
      auto done = op.work(*doc, tree, out);
      vfs.disarm();
      result.calls = vfs.calls();
      fired = vfs.fired();
      if (!done) result.error = done.error();
    }
    const TreeState after = read_tree_state(tree);
    EXPECT_EQ(after.integrity, "ok");
    if (!result.error.empty()) {
      EXPECT_NE(fired, FaultKind::None) << "failed without a fault: " << result.error;
      EXPECT_NE(result.error.find(fault_text(fired)), std::string::npos) << result.error;
      EXPECT_TRUE(after == before) << differing_tables(before, after);
      EXPECT_EQ(entries_in(out), 0u) << "left in the output folder";
    } else {
      EXPECT_EQ(rows_in(after, "person"), rows_in(before, "person") + op.added_persons);
    }
    auto reopened = store::open_tree_file(tree.string());
    EXPECT_TRUE(reopened) << reopened.error().text();
    return result;
  }

  TempDir dir;
  FaultVfs vfs;
  fs::path pristine;
  gedcom::GedcomDocument file = generated_document(5, "New");
};

TEST_F(FaultAtEveryCall, Import) {
  fail_each_call({"import", 5, [&](store::TreeDocument& doc, const fs::path&, const fs::path&) {
                    return outcome(migrate::import_gedcom_document(doc, file, "."));
                  }});
}

TEST_F(FaultAtEveryCall, Merge) {
  fail_each_call({"merge", 5, [&](store::TreeDocument& doc, const fs::path&, const fs::path&) {
                    return outcome(migrate::merge_gedcom_document(doc, file, ".", "Merge GEDCOM"));
                  }});
}

TEST_F(FaultAtEveryCall, Backup) {
  fail_each_call({"backup", 0, [&](store::TreeDocument& doc, const fs::path& tree, const fs::path& out) {
                    return outcome(app::backup::write_manual_backup(doc, tree, out / "tree.qvlb", true));
                  }});
}

TEST_F(FaultAtEveryCall, Export) {
  fail_each_call({"export", 0, [&](store::TreeDocument& doc, const fs::path&, const fs::path& out) {
                    return outcome(migrate::export_gedcom_file(doc, (out / "tree.ged").string(), {}));
                  }});
}

}  // namespace
}  // namespace qvl::durability
