// Saving a copy: refusals, the copy's content and portable media, and the
// clean-up after a failure.
#include "qvl/store/schema/save_copy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::exec;
using test_support::scalar;

// Names in `folder` that a save must never leave behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".quorvel-export-")) names.push_back(name);
  }
  return names;
}

class SaveCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "src" / "media" / "a");
    source = (dir.path() / "src" / "tree.qvl").string();
    auto made = create_tree(source, "Source");
    ASSERT_TRUE(made.has_value()) << made.error().text();
    doc.emplace(std::move(*made));
    test_support::write_file((dir.path() / "src" / "media" / "scan").string(), "scan bytes");
    test_support::write_file((dir.path() / "src" / "media" / "a" / "photo.JPG").string(), "photo bytes");
    test_support::write_file((dir.path() / "elsewhere.jpg").string(), "outside bytes");
    exec(*doc,
         "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'media/scan', 'g1'), (2, 'media/a/photo.JPG', 'g2'),"
         " (3, 'media/gone.png', 'g3'), (4, 'media/taken.png', 'g4'), (5, '" +
             (dir.path() / "elsewhere.jpg").string() +
             "', 'g5');"
             "INSERT INTO op_history (kind, label) VALUES ('k', 'step');");
  }

  test_support::TempDir dir;
  std::string source;
  std::optional<TreeDocument> doc;
};

TEST_F(SaveCopyTest, CopyIsSelfContainedWithEmptyHistoryAndTheSameIdentity) {
  const fs::path out = dir.path() / "out's folder";
  fs::create_directories(out / "media");
  test_support::write_file((out / "media" / "taken.png").string(), "unrelated");
  const fs::path destination = out / "copy.qvl";
  auto saved = save_copy(*doc, source, destination, false);
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  EXPECT_TRUE(leftovers(out).empty());
  EXPECT_EQ(scalar(*doc, "SELECT COUNT(*) FROM op_history"), "1");  // the open tree is unchanged

  auto copy = open_tree_file(destination.string());
  ASSERT_TRUE(copy.has_value()) << copy.error().text();
  EXPECT_EQ(scalar(*copy, "SELECT COUNT(*) FROM op_history"), "0");
  EXPECT_EQ(read_tree_id(*copy).value(), read_tree_id(*doc).value());
  auto name_of = [&](int id) {
    return scalar(*copy, "SELECT file_name FROM media_item WHERE id = " + std::to_string(id));
  };
  const std::string scan = name_of(1), photo = name_of(2), gone = name_of(3), taken = name_of(4), absolute = name_of(5);
  EXPECT_TRUE(scan.starts_with("media/") && scan.ends_with(".bin") && scan.size() == 6 + 36 + 4) << scan;
  EXPECT_TRUE(photo.starts_with("media/") && photo.ends_with(".JPG") && photo.find('/', 6) == std::string::npos)
      << photo;
  EXPECT_EQ(test_support::read_file((out / scan).string()), "scan bytes");
  EXPECT_EQ(test_support::read_file((out / photo).string()), "photo bytes");
  EXPECT_TRUE(fs::exists(dir.path() / "src" / "media" / "a" / "photo.JPG"));
  EXPECT_EQ(gone, "media/gone.png");
  EXPECT_TRUE(taken.starts_with("media/") && taken.ends_with("/taken.png") && taken.size() == 6 + 36 + 10) << taken;
  EXPECT_FALSE(fs::exists(out / taken));
  EXPECT_EQ(absolute, (dir.path() / "elsewhere.jpg").string());  // save-as leaves absolute names alone
}

// A copy of a tree is as private as a tree, whatever the umask; the media
// files copied beside it keep the umask, as the user's pictures do.
TEST_F(SaveCopyTest, TheCopyIsPrivateAndItsMediaKeepTheUmask) {
  const fs::path destination = dir.path() / "private" / "copy.qvl";
  fs::create_directories(destination.parent_path());
  const mode_t umask_before = ::umask(022);
  auto saved = save_copy(*doc, source, destination, false);
  ::umask(umask_before);
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  auto copy = open_tree_file(destination.string());
  ASSERT_TRUE(copy.has_value()) << copy.error().text();
  const std::string scan = scalar(*copy, "SELECT file_name FROM media_item WHERE id = 1");
  EXPECT_EQ(fs::status(destination.parent_path() / scan).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Under umask 000 nothing is world-writable: the media folder is made 0700,
// and each copy keeps its source's mode within 0644, so a private picture
// (or a private file a downloaded GEDCOM pointed at) stays private.
TEST_F(SaveCopyTest, MediaCopiesKeepTheirSourcesModeWithin0644UnderAnyUmask) {
  const fs::path scan = dir.path() / "src" / "media" / "scan";
  const fs::path outside = dir.path() / "elsewhere.jpg";
  fs::permissions(scan, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(outside, fs::perms::all);
  const fs::path destination = dir.path() / "open" / "copy.qvl";
  fs::create_directories(destination.parent_path());
  const mode_t umask_before = ::umask(0);
  auto saved = save_copy(*doc, source, destination, true);
  ::umask(umask_before);
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  auto copy = open_tree_file(destination.string());
  ASSERT_TRUE(copy.has_value()) << copy.error().text();
  auto mode_of = [&](int id) {
    const fs::path file =
        destination.parent_path() / scalar(*copy, "SELECT file_name FROM media_item WHERE id = " + std::to_string(id));
    return fs::status(file).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode_of(1), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode_of(5),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(fs::status(destination.parent_path() / "media").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SaveCopyTest, MigrationImportCopiesAbsoluteNames) {
  const fs::path destination = dir.path() / "imported.qvl";
  ASSERT_TRUE(save_copy(*doc, source, destination, true).has_value());
  auto copy = open_tree_file(destination.string());
  ASSERT_TRUE(copy.has_value());
  const std::string absolute = scalar(*copy, "SELECT file_name FROM media_item WHERE id = 5");
  EXPECT_TRUE(absolute.starts_with("media/") && absolute.ends_with(".jpg")) << absolute;
  EXPECT_EQ(test_support::read_file((dir.path() / absolute).string()), "outside bytes");
}

TEST_F(SaveCopyTest, RefusesTheTreeItselfAndExistingFiles) {
  test_support::write_file((dir.path() / "exists.qvl").string(), "keep");
  fs::create_symlink(source, dir.path() / "link.qvl");
  const std::pair<fs::path, std::string> cases[] = {
      {dir.path() / "exists.qvl", "cannot create " + (dir.path() / "exists.qvl").string() +
                                      ": a file with that name already exists; choose a new path"},
      {dir.path() / "src" / "media" / ".." / "tree.qvl",
       "cannot write to " + (dir.path() / "src" / "media" / ".." / "tree.qvl").string() +
           ": it is the file being exported; choose a new path"},
      {dir.path() / "link.qvl",
       "cannot write to " + (dir.path() / "link.qvl").string() + ": it is the file being exported; choose a new path"},
  };
  for (const auto& [destination, text] : cases) {
    auto saved = save_copy(*doc, source, destination, false);
    ASSERT_FALSE(saved.has_value()) << destination;
    EXPECT_EQ(saved.error().text(), text);
  }
  EXPECT_EQ(test_support::read_file((dir.path() / "exists.qvl").string()), "keep");
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(leftovers(dir.path() / "src").empty());
}

TEST_F(SaveCopyTest, AFailedSaveLeavesNothingBehind) {
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  test_support::write_file((out / "media").string(), "a file where the media folder must go");
  const fs::path destination = out / "copy.qvl";
  auto saved = save_copy(*doc, source, destination, false);
  ASSERT_FALSE(saved.has_value());
  EXPECT_FALSE(saved.error().is_sql());
  EXPECT_TRUE(saved.error().text().ends_with("(os error 17)") || saved.error().text().ends_with("(os error 20)"))
      << saved.error().text();
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_TRUE(leftovers(out).empty());
}

// The tree is checked while its copy is made: a failed check fails the save
// with the check's own error, also when the copy could not have been made,
// and leaves nothing behind.
TEST_F(SaveCopyTest, AFailedCheckFailsTheSaveAndLeavesNothing) {
  exec(*doc, "PRAGMA foreign_keys = OFF; INSERT INTO person_name (person_id) VALUES (999); PRAGMA foreign_keys = ON");
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  for (CopiedFile copied : {CopiedFile::Shared, CopiedFile::Private}) {
    for (const fs::path& folder : {out, dir.path() / "no such folder"}) {
      SCOPED_TRACE(folder.string() + (copied == CopiedFile::Private ? ", private" : ", shared"));
      auto saved = save_copy(*doc, source, folder / "copy.qvl", true, copied);
      ASSERT_FALSE(saved.has_value());
      EXPECT_EQ(saved.error().text(), "SQLite foreign key check failed: 1 violations");
    }
  }
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_FALSE(fs::exists(dir.path() / "no such folder"));
}

// A person may move the file of an open tree and put another tree at its
// path; Save As still copies the tree the window shows.
TEST_F(SaveCopyTest, ATreeReplacedAtItsPathWhileOpenIsCopiedFromItsOwnRows) {
  const fs::path other = dir.path() / "other.qvl";
  { ASSERT_TRUE(create_tree(other.string(), "Other").has_value()); }
  fs::rename(other, source);
  const fs::path destination = dir.path() / "copy.qvl";
  auto saved = save_copy(*doc, source, destination, true);
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  auto copy = open_tree_file(destination.string());
  ASSERT_TRUE(copy.has_value()) << copy.error().text();
  EXPECT_EQ(read_tree_id(*copy).value(), read_tree_id(*doc).value());
  EXPECT_EQ(scalar(*copy, "SELECT COUNT(*) FROM media_item"), "5");
}

TEST(MoveIntoPlaceTest, NeverReplacesAndFallsBackToACopy) {
  test_support::TempDir dir;
  const fs::path temp = dir.path() / "t.partial";
  test_support::write_file(temp.string(), "new");
  test_support::write_file((dir.path() / "taken").string(), "old");
  EXPECT_EQ(move_into_place(temp, dir.path() / "taken").value(), PlaceResult::Exists);
  EXPECT_EQ(test_support::read_file((dir.path() / "taken").string()), "old");
  EXPECT_EQ(finish_into_place(temp, dir.path() / "free").value(), PlaceResult::Done);
  EXPECT_EQ(test_support::read_file((dir.path() / "free").string()), "new");
  EXPECT_FALSE(fs::exists(temp));

  test_support::write_file(temp.string(), "again");
  auto missing_folder = move_into_place(temp, dir.path() / "no-such-folder" / "x");
  ASSERT_FALSE(missing_folder.has_value());
  EXPECT_EQ(missing_folder.error().text(), "cannot create " + (dir.path() / "no-such-folder" / "x").string() +
                                               ": No such file or directory (os error 2)");
}

TEST(ExportTempPathTest, LivesBesideTheDestination) {
  const std::string temp = export_temp_path("/data/trees/copy.qvl").value().string();
  EXPECT_TRUE(temp.starts_with("/data/trees/.quorvel-export-") && temp.ends_with(".partial") &&
              temp.size() == std::string("/data/trees/.quorvel-export-").size() + 36 + 8)
      << temp;
  EXPECT_TRUE(export_temp_path("copy.qvl").value().string().starts_with("./.quorvel-export-"));
}

}  // namespace
}  // namespace qvl::store
