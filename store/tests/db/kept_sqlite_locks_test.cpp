// The checks and sweeps of this process leave SQLite's POSIX locks alone:
// closing any descriptor of a file drops every POSIX lock the process holds
// on it, so a step that opens a file SQLite has open, only to close it
// again, would let an outside client take itself for the last connection.
// Each case keeps a connection open on a file, runs the step, and looks in
// /proc/locks for this process's lock on the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/export_partial.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Whether this process holds a POSIX lock on the file at `path`.
bool holds_posix_lock(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, type, advisory, access, holder, file;
    fields >> number >> type >> advisory >> access >> holder >> file;
    if (type == "POSIX" && holder == std::to_string(::getpid()) &&
        file.substr(file.rfind(':') + 1) == std::to_string(st.st_ino))
      return true;
  }
  return false;
}

// A connection in WAL mode that has read the file, and so holds its shared
// lock for as long as it is open.
TreeDocument reading_connection(const fs::path& path) {
  auto doc = open_connection(path.string());
  EXPECT_TRUE(doc) << doc.error().text();
  EXPECT_TRUE(doc->execute_batch("SELECT COUNT(*) FROM sqlite_master"));
  return std::move(*doc);
}

TEST(KeptSqliteLocks, TheChecksOfAnOpenTreeKeepItsConnectionsLocks) {
  TempDir dir;
  const fs::path tree = dir.path() / "open.qvl";
  {
    auto made = create_tree(tree.string(), "Open");
    ASSERT_TRUE(made) << made.error().text();
  }
  TreeDocument open = reading_connection(tree);
  ASSERT_TRUE(holds_posix_lock(tree));
  // The checks a reopen of the same tree runs, beside its open connection.
  ASSERT_TRUE(check_tree_file(tree.string()));
  EXPECT_TRUE(holds_posix_lock(tree)) << "the check dropped the open tree's locks";
}

TEST(KeptSqliteLocks, ASweepPassesOverACopyThisProcessBuilds) {
  TempDir dir;
  auto partial = create_export_partial(dir.path() / "copy.qvl", "", 0600);
  ASSERT_TRUE(partial);
  TreeDocument copy = reading_connection(partial->path());
  ASSERT_TRUE(holds_posix_lock(partial->path()));
  EXPECT_EQ(sweep_stale_export_partials(dir.path()), 0u);
  EXPECT_TRUE(fs::exists(partial->path()));
  EXPECT_TRUE(holds_posix_lock(partial->path())) << "the sweep dropped the copy's locks";
}

}  // namespace
}  // namespace qvl::store
