// Partial export files: a new one is held until its export ends, and the
// sweep removes only the leftovers of interrupted exports (exact name,
// regular file, nobody holding it) with what SQLite left beside them.
#include "qvl/store/schema/export_partial.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/save_copy.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

// The complete form of a name the sweep accepts: prefix, an identifier in groups of 8-4-4-4-12
// hexadecimal digits, and the suffix.
const std::string stale_name = ".quorvel-export-0f8e7a52-1c3b-4d7e-9a2f-5b6c7d8e9f01.partial";

// Sorted because directory_iterator gives no particular order, while the lists are compared
// element by element.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExportPartials, TheSweepRemovesOnlyUnheldPartialFiles) {
  TempDir dir;
  const fs::path folder = dir.path();
  write_file((folder / stale_name).string(), std::string(4096, 'x'));
  // The -wal and -journal files go with the partial file they belong to and are not counted: three
  // files vanish, the sweep returns 1.
  write_file((folder / (stale_name + "-wal")).string(), "log");
  write_file((folder / (stale_name + "-journal")).string(), "journal");
  // Other names and kinds that look alike are never touched.
  const std::string link_name = ".quorvel-export-11111111-2222-4333-8444-555555555555.partial";
  const std::string folder_name = ".quorvel-export-66666666-7777-4888-9999-aaaaaaaaaaaa.partial";
  write_file((folder / "keep.jpg").string(), "someone's file");
  // This name matches exactly, so it is the kind of the entry that must spare it. The directory
  // below is the same case.
  fs::create_symlink(folder / "keep.jpg", folder / link_name);
  fs::create_directory(folder / folder_name);
  write_file((folder / ".quorvel-export-short.partial").string(), "x");
  write_file((folder / (stale_name + ".bak")).string(), "x");
  // A pipe with a matching name. Opening one for reading normally blocks until a writer comes, so
  // a sweep that opened it like a file could hang here.
  ASSERT_EQ(::mkfifo((folder / ".quorvel-export-77777777-7777-4777-8777-777777777777.partial").c_str(), 0600), 0);

  auto created = create_export_partial(folder / "family.ged", "");
  ASSERT_TRUE(created) << created.error().text();
  // In an optional, so the hold can be ended at a chosen point below.
  std::optional<HeldPartial> held;
  held.emplace(std::move(*created));
  EXPECT_EQ(held->path().parent_path(), folder);
  EXPECT_EQ(fs::file_size(held->path()), 0u);
  const std::string held_name = held->path().filename().string();

  EXPECT_EQ(sweep_stale_export_partials(folder), 1u);
  std::vector<std::string> expected = {stale_name + ".bak",
                                       ".quorvel-export-77777777-7777-4777-8777-777777777777.partial",
                                       ".quorvel-export-short.partial",
                                       folder_name,
                                       link_name,
                                       held_name,
                                       "keep.jpg"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder), expected);
  EXPECT_EQ(test_support::read_file((folder / "keep.jpg").string()), "someone's file");

  // Held by another process (an export running in a second program).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child makes a partial file, holds it and waits to be killed. It leaves by _exit, which
  // runs no destructors and no exit handlers, as it has copies of the parent's objects, the
  // temporary folder among them.
  if (child == 0) {
    auto theirs = create_export_partial(folder / "other.ged", "");
    if (!theirs) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  // Waits for the child's file to appear, at most 500 times 10 ms, about five seconds.
  for (int tries = 0; tries < 500 && names_in(folder).size() == expected.size(); ++tries) ::usleep(10000);
  ASSERT_EQ(names_in(folder).size(), expected.size() + 1);
  EXPECT_EQ(sweep_stale_export_partials(folder), 0u);
  EXPECT_EQ(names_in(folder).size(), expected.size() + 1);
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure it has ended, and with it its hold, before the next sweep.
  int status = 0;
  ::waitpid(child, &status, 0);
  // Killed mid-export: its file is a leftover now, and so is ours once let go.
  EXPECT_EQ(sweep_stale_export_partials(folder), 1u);
  // Ends our hold but leaves the file in place, which the sweep then counts as a leftover.
  held.reset();
  EXPECT_EQ(sweep_stale_export_partials(folder), 1u);
  // The expected list includes our own held file, now gone, hence one less.
  EXPECT_EQ(names_in(folder).size(), expected.size() - 1);
}

TEST(ExportPartials, AFinishedHoldLeavesALeftoverTheNextSweepRemoves) {
  TempDir dir;
  {
    // The hold ends with this block, without the file having been turned into a finished export.
    auto held = create_export_partial(dir.path() / "copy.qvl", "");
    ASSERT_TRUE(held) << held.error().text();
  }
  EXPECT_EQ(sweep_stale_export_partials(dir.path()), 1u);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // A folder that does not exist counts as one with nothing to sweep, not as an error.
  EXPECT_EQ(sweep_stale_export_partials(dir.path() / "missing"), 0u);

  // The second argument is put in front of the system's error text.
  auto refused = create_export_partial(dir.path() / "missing" / "copy.qvl", "cannot write in missing: ");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "cannot write in missing: " + os_error_text(ENOENT));
}

TEST(ExportPartials, SavingACopyRemovesTheLeftoversOfAnInterruptedOne) {
  TempDir dir;
  auto made = create_tree(dir.file("tree.qvl"), "Source");
  ASSERT_TRUE(made) << made.error().text();
  fs::create_directory(dir.path() / "out");
  write_file((dir.path() / "out" / stale_name).string(), std::string(30000, 'x'));
  write_file((dir.path() / "out" / (stale_name + "-wal")).string(), "log");
  // The copy is saved into the folder with the leftovers, so it is the save that sweeps. Its own
  // partial file must be gone afterwards too, as copy.qvl alone remains.
  ASSERT_TRUE(save_copy(*made, dir.file("tree.qvl"), dir.path() / "out" / "copy.qvl", false));
  EXPECT_EQ(names_in(dir.path() / "out"), std::vector<std::string>{"copy.qvl"});
}

}  // namespace
}  // namespace qvl::store
