// A real full disk: the tree on a small tmpfs that a large import fills.
// The import fails with SQLite's "database or disk is full", the tree is
// exactly as before and opens, its log emptied at once; once the file system has room again a new
// import succeeds. The tmpfs is mounted in a private mount namespace of a
// child process, which needs the right to mount (root); without it the test
// is skipped.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "durability_support.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::durability {
namespace {

constexpr int cannot_mount = 77;

// Mounts a tmpfs of `kib` KiB at `folder` (again with the new size when
// `remount`); false when this process may not.
bool mount_tmpfs(const fs::path& folder, std::uint64_t kib, bool remount) {
  const std::string options = "size=" + std::to_string(kib) + "k";
  return ::mount("tmpfs", folder.c_str(), "tmpfs", remount ? MS_REMOUNT : 0, options.c_str()) == 0;
}

// The child's part; its checks are ordinary test expectations, reported by
// its exit status.
void fill_the_disk(const fs::path& pristine, const fs::path& mount_point) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    ::_exit(cannot_mount);
  const std::uint64_t tree_kib = fs::file_size(pristine) / 1024;
  if (!mount_tmpfs(mount_point, tree_kib + 512, false)) ::_exit(cannot_mount);
  const fs::path tree = mount_point / "tree.qvl";
  fs::copy_file(pristine, tree);
  const TreeState before = read_tree_state(tree);
  {
    auto doc = store::open_tree_file(tree.string());
    ASSERT_TRUE(doc) << doc.error().text();
    const TreeState opened = read_tree_state(tree);
    auto imported = migrate::import_gedcom_document(*doc, generated_document(4000, "New"), ".");
    ASSERT_FALSE(imported) << "the import fitted into the small file system";
    EXPECT_NE(imported.error().find("database or disk is full"), std::string::npos) << imported.error();
    const TreeState after = read_tree_state(tree);
    EXPECT_TRUE(after == opened) << differing_tables(opened, after);
    // The rolled-back pages give their room back at once, not at the close.
    EXPECT_EQ(fs::file_size(tree.string() + "-wal"), 0u);
  }
  EXPECT_EQ(read_tree_state(tree).integrity, "ok");
  EXPECT_EQ(rows_in(read_tree_state(tree), "person"), rows_in(before, "person"));

  ASSERT_TRUE(mount_tmpfs(mount_point, 256 * 1024, true));
  auto doc = store::open_tree_file(tree.string());
  ASSERT_TRUE(doc) << doc.error().text();
  auto imported = migrate::import_gedcom_document(*doc, generated_document(4000, "New"), ".");
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(rows_in(read_tree_state(tree), "person"), rows_in(before, "person") + 4000);
}

TEST(FullDisk, AnImportThatFillsTheDiskLeavesTheTreeAsItWas) {
  TempDir dir;
  const fs::path pristine = dir / "pristine.qvl";
  {
    auto doc = store::create_tree(pristine.string(), "Full family");
    ASSERT_TRUE(doc) << doc.error().text();
    ASSERT_TRUE(migrate::import_gedcom_document(*doc, generated_document(300, "Old"), "."));
    ASSERT_TRUE(store::checkpoint_and_close(std::move(*doc)));
  }
  fs::create_directories(dir / "small");
  const pid_t child = ::fork();
  if (child == 0) {
    fill_the_disk(pristine, dir / "small");
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == cannot_mount) GTEST_SKIP() << "mounting a tmpfs needs root";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

}  // namespace
}  // namespace qvl::durability
