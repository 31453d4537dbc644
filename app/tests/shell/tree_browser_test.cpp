// The tree browser: what a scan collects (one level of subfolders, no
// links, at most 500 files in path order), its problems, the older
// Documents folders, and the rows of recent and scanned trees.
#include "qvl/app/shell/tree_browser.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include "backup/backup_test_support.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;
using backup::testing::TempDir;
using backup::testing::write_file;

// Each path laid down here tests one rule of the walk. Three survive: Top.qvl in the folder
// itself, and Smith.qvl and Old.VTLO one level down, the latter showing that the extension matches
// in any letter case. Deep.qvl lies two levels down, notes.txt and Smith.qvlb have other
// extensions, and the rest are not plain files.
TEST(TreeBrowserScan, OneLevelOfSubfoldersAndNoLinks) {
  TempDir dir;
  const fs::path trees = dir / "trees";
  write_file(trees / "Smith" / "Smith.qvl", "x");
  write_file(trees / "Old" / "Old.VTLO", "x");
  write_file(trees / "Top.qvl", "x");
  write_file(trees / "notes.txt", "x");
  write_file(trees / "Deep" / "inner" / "Deep.qvl", "x");
  write_file(trees / "Smith" / "backups" / "Smith.qvlb", "x");
  // A directory may bear a tree extension too, so the name alone must not be enough to list an
  // entry.
  fs::create_directories(trees / "Folder.qvl");
  fs::create_symlink(trees / "Top.qvl", trees / "Link.qvl");
  // If this link were followed, Smith.qvl would be listed a second time as Linked/Smith.qvl.
  fs::create_directory_symlink(trees / "Smith", trees / "Linked");
  auto scan = scan_tree_folder(trees, true);
  // Files of the folder and of its subfolders are sorted together by whole path, not in the order
  // they were written: Old/Old.VTLO, then Smith/Smith.qvl, then Top.qvl.
  EXPECT_EQ(scan.files,
            (std::vector<fs::path>{trees / "Old" / "Old.VTLO", trees / "Smith" / "Smith.qvl", trees / "Top.qvl"}));
  EXPECT_TRUE(scan.problems.empty());
}

TEST(TreeBrowserScan, AtMost500FilesInPathOrder) {
  TempDir dir;
  // Padding to three digits makes path order equal to number order; unpadded, t10 would sort
  // before t2.
  for (int i = 0; i < 600; ++i) write_file(dir / fmt::format("t{:03}.qvl", i), "");
  auto scan = scan_tree_folder(dir.path(), false);
  ASSERT_EQ(scan.files.size(), 500u);
  EXPECT_TRUE(std::is_sorted(scan.files.begin(), scan.files.end()));
  // Equal paths stand side by side in a sorted list, so with the check above this search finds any
  // duplicate.
  EXPECT_EQ(std::adjacent_find(scan.files.begin(), scan.files.end()), scan.files.end());
}

// The second argument decides whether a tree folder that cannot be found is a problem to report or
// is passed over in silence.
TEST(TreeBrowserScan, MissingAndUnreadableFolders) {
  TempDir dir;
  const fs::path missing = dir / "missing";
  EXPECT_TRUE(scan_tree_folder(missing, false).problems.empty());
  EXPECT_EQ(scan_tree_folder(missing, true).problems,
            (std::vector<std::string>{"The tree folder " + missing.string() +
                                      " cannot be found. If it is on a removable or network drive, connect it and "
                                      "try again."}));
  write_file(dir / "file", "x");
  // A file where the folder should be is a folder that cannot be found.
  EXPECT_TRUE(scan_tree_folder(dir / "file", false).problems.empty());
  // The size is asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(scan_tree_folder(dir / "file", true).problems.size(), 1u);
  EXPECT_TRUE(scan_tree_folder(dir / "file", true).problems[0].starts_with("The tree folder "));

  // Skipping returns from the test, so for the superuser only the checks above count.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  const fs::path trees = dir / "trees";
  // Six unreadable subfolders are one more than the scan names one by one. The first five get a
  // "Skipped" line each and the last problem counts the rest: 6 - 5 = 1 more item.
  for (int i = 1; i <= 6; ++i) {
    fs::create_directories(trees / fmt::format("locked{}", i));
    fs::permissions(trees / fmt::format("locked{}", i), fs::perms::none);
  }
  auto scan = scan_tree_folder(trees, false);
  ASSERT_EQ(scan.problems.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(scan.problems[i].starts_with("Skipped " + trees.string())) << i;
  EXPECT_EQ(scan.problems[5], "1 more item(s) in " + trees.string() + " could not be read.");
  // The subfolders are unlocked before their parent is locked, since without search permission on
  // the parent they could no longer be reached.
  for (int i = 1; i <= 6; ++i) fs::permissions(trees / fmt::format("locked{}", i), fs::perms::owner_all);
  fs::permissions(trees, fs::perms::none);
  auto unreadable = scan_tree_folder(trees, false);
  // Permissions return before the assertion below, which would leave the test on failure with the
  // folder still locked.
  fs::permissions(trees, fs::perms::owner_all);
  ASSERT_EQ(unreadable.problems.size(), 1u);
  EXPECT_TRUE(unreadable.problems[0].starts_with("Quorvel cannot read the tree folder " + trees.string() + ": "));
}

TEST(TreeBrowserScan, TheOlderDocumentsFoldersAreScannedOnce) {
  TempDir dir;
  const fs::path documents = dir / "Documents";
  write_file(documents / "Quorvel" / "A" / "A.qvl", "x");
  write_file(documents / "Vantrelo" / "B.vtlo", "x");
  write_file(dir / "Trees" / "C" / "C.qvl", "x");
  const std::vector<fs::path> all = {documents / "Quorvel" / "A" / "A.qvl", documents / "Vantrelo" / "B.vtlo",
                                     dir / "Trees" / "C" / "C.qvl"};
  EXPECT_EQ(tree_browser_folders(dir / "Trees", documents).files, all);
  // The tree folder is itself one of the older folders here, so A.qvl is reached by two routes and
  // must still appear once.
  EXPECT_EQ(tree_browser_folders(documents / "Quorvel", documents).files, (std::vector<fs::path>{all[0], all[1]}));
  // A tree folder that does not exist adds no problem here.
  EXPECT_EQ(tree_browser_folders(dir / "Nowhere", documents).problems, std::vector<std::string>{});
  // The real folder has to go first, because a link cannot be created over an existing name. Were
  // the link followed, C.qvl would show up below Documents/Vantrelo.
  fs::remove_all(documents / "Vantrelo");
  fs::create_directory_symlink(dir / "Trees", documents / "Vantrelo");  // a link is not the older folder
  EXPECT_EQ(scan_legacy_folders(documents).files, (std::vector<fs::path>{all[0]}));
}

// Two recent entries and two scanned files give three rows, because one scanned file is the tree
// that the recent list already names under another spelling.
TEST(TreeBrowserEntries, RecentFirstThenScannedTreesOnce) {
  TempDir dir;
  write_file(dir / "Smith" / "Smith.qvl", "12345");
  write_file(dir / "Jones" / "Jones.qvl", "1");
  const fs::path smith = dir / "Smith" / "Smith.qvl";
  const fs::path jones = dir / "Jones" / "Jones.qvl";
  // Joining paths keeps the "." element, and comparing them goes element by element, so this
  // differs from `smith` as a path and not only as text.
  const std::string smith_other_spelling = (dir / "Smith" / "." / "Smith.qvl").string();
  const std::vector<app_data::RecentTreeEntry> recent = {
      {smith_other_spelling, "The Smiths", true, 100},
      {(dir / "Gone" / "Gone.qvl").string(), "", true, 50},
  };
  auto entries = tree_browser_entries(recent, {jones, smith}, smith);
  ASSERT_EQ(entries.size(), 3u);
  // The row keeps the path and name of the recent entry, while the size comes from the file on
  // disk: five bytes, "12345".
  EXPECT_EQ(entries[0].path, smith_other_spelling);
  EXPECT_EQ(entries[0].name, "The Smiths");
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_TRUE(entries[0].modified);
  EXPECT_TRUE(entries[0].recent);
  EXPECT_TRUE(entries[0].open);
  // A recent tree whose file is gone keeps its row, without size or time of change. Its empty name
  // is replaced by the file's stem, and 50 is its opening time from the recent list.
  EXPECT_EQ(entries[1], (TreeBrowserEntry{(dir / "Gone" / "Gone.qvl").string(), "Gone", (dir / "Gone").string(), false,
                                          std::nullopt, std::nullopt, 50, true, false}));
  EXPECT_EQ(entries[2].path, jones.string());
  EXPECT_EQ(entries[2].name, "Jones");
  EXPECT_EQ(entries[2].folder, (dir / "Jones").string());
  EXPECT_EQ(entries[2].opened_at, std::nullopt);
  EXPECT_FALSE(entries[2].recent);
  EXPECT_FALSE(entries[2].open);

  // Different letter case is a different file here.
  write_file(dir / "Smith" / "smith.qvl", "x");
  // The two recent rows plus smith.qvl make 3; if letter case were ignored, the file would merge
  // with Smith.qvl and leave 2.
  EXPECT_EQ(tree_browser_entries(recent, {dir / "Smith" / "smith.qvl"}, std::nullopt).size(), 3u);

  // The row of the missing file is used because it has no time of change, which keeps the expected
  // text fixed. Absent values are written as null, not dropped. Doubled braces are literal ones
  // for the formatter.
  EXPECT_EQ(json::encode_compact(entries[1]),
            fmt::format(R"({{"path":"{0}/Gone/Gone.qvl","name":"Gone","folder":"{0}/Gone","exists":false,)"
                        R"("size":null,"modified":null,"opened_at":50,"recent":true,"open":false}})",
                        dir.path().string()));
}

}  // namespace
}  // namespace qvl::app
