// Restore: the round trip to an identical tree with its media, the
// refusals, and the rollback after a media conflict.
#include "qvl/app/backup/restore.hpp"

#include "backup_test_support.hpp"
#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/temp_files.hpp"

namespace qvl::app::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Makes a real backup for each test and restores it into an empty folder or beside the original.
// SetUp writes a tree with two media files, backs it up and closes it, so the source can later be
// dumped and compared with the copy. Besides the returned error, the tests compare exact folder
// listings, where a forgotten staging file or a half-restored picture would show. The hand-made
// archives carry manifests that match their content, so the refusal comes from the content itself.
class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_file(source / "media" / "a.jpg", "portrait");
    testing::write_file(source / "media" / "sub" / "b.png", "scan");
    auto tree = testing::make_tree(source / "Smith.qvl", {"media/a.jpg", "media/sub/b.png"});
    // The doubled quote is SQL for a single one; the row puts a value with a quote in the table
    // comparison.
    testing::exec(tree, "INSERT INTO qvl_metadata (key, value) VALUES ('note', 'it''s here')");
    auto made = write_manual_backup(tree, source / "Smith.qvl", backups / "smith.qvlb", true);
    ASSERT_TRUE(made) << made.error();
    ASSERT_TRUE(store::checkpoint_and_close(std::move(tree)));
  }

  TempDir source;
  TempDir backups;
  TempDir target;
};

TEST_F(Restore, GivesAnIdenticalTreeAndItsMedia) {
  auto restored = restore_backup(backups / "smith.qvlb", target / "Copy.qvl", true);
  ASSERT_TRUE(restored) << restored.error();
  // The tree database and the two pictures.
  EXPECT_EQ(restored->entries.size(), 3u);
  EXPECT_EQ(testing::dump_tables(target / "Copy.qvl"), testing::dump_tables(source / "Smith.qvl"));
  EXPECT_EQ(testing::read_file(target / "media" / "a.jpg"), "portrait");
  EXPECT_EQ(testing::read_file(target / "media" / "sub" / "b.png"), "scan");
  // Exact listings, so a staging file or a database companion left beside the tree or in its media
  // folder fails the test.
  EXPECT_EQ(testing::folder_names(target.path()), (std::vector<std::string>{"Copy.qvl", "media"}));
  EXPECT_EQ(testing::folder_names(target / "media"), (std::vector<std::string>{"a.jpg", "sub"}));
}

// A restore killed half-way leaves its staging files, freshly written and
// held by no one: the next restore into the folder removes them, leaves a
// file a live restore holds alone, and makes the tree as private as its
// staging file was.
TEST_F(Restore, TheNextRestoreRemovesWhatAKilledOneLeftAndTheTreeIsPrivate) {
  // The name has to fit the staging pattern, a lower-case UUID between `.restore-` and `.tmp`, or
  // the sweep would pass it by. The copies below cover a -wal companion and the media folder,
  // which is swept too.
  const std::string dead = ".restore-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.tmp";
  testing::write_file(target / dead, std::string(4096, 'x'));
  testing::write_file(target / (dead + "-wal"), "x");
  testing::write_file(target / "media" / dead, "x");
  auto token = new_temp_token();
  ASSERT_TRUE(token);
  const std::string live = ".restore-" + *token + ".tmp";
  // `held` has to outlive the restore below: its hold is what separates this file from the dead
  // one, and letting go of it would make the file a leftover.
  auto held = create_staged_file(target / live);
  ASSERT_TRUE(held);

  ASSERT_TRUE(restore_backup(backups / "smith.qvlb", target / "Copy.qvl", true));
  EXPECT_EQ(testing::folder_names(target.path()), (std::vector<std::string>{live, "Copy.qvl", "media"}));
  EXPECT_EQ(testing::folder_names(target / "media"), (std::vector<std::string>{"a.jpg", "sub"}));
  struct stat info {};
  ASSERT_EQ(::stat((target / "Copy.qvl").c_str(), &info), 0);
  // The mask keeps the permission bits; 0600 is read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Restore, WithoutMediaRestoresTheTreeAlone) {
  ASSERT_TRUE(restore_backup(backups / "smith.qvlb", target / "Copy.qvl", false));
  EXPECT_EQ(testing::folder_names(target.path()), std::vector<std::string>{"Copy.qvl"});
}

TEST_F(Restore, BesideTheOriginalKeepsUnchangedMedia) {
  // The pictures are already in place with the same content, which is accepted; different content
  // under the same name is a conflict, as AMediaConflictRollsBackEveryFileItCreated shows.
  ASSERT_TRUE(restore_backup(backups / "smith.qvlb", source / "Again.qvl", true));
  EXPECT_EQ(testing::read_file(source / "media" / "a.jpg"), "portrait");
}

TEST_F(Restore, RefusesAnExistingTargetAndBadArchives) {
  testing::write_file(target / "Taken.qvl", "mine");
  auto taken = restore_backup(backups / "smith.qvlb", target / "Taken.qvl", true);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "Restore destination exists. Choose a new .qvl path.");
  EXPECT_EQ(testing::folder_names(target.path()), std::vector<std::string>{"Taken.qvl"});

  auto missing = restore_backup(backups / "none.qvlb", target / "New.qvl", true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "cannot read " + (backups / "none.qvlb").string() + ": " + std::strerror(ENOENT) + " (os error 2)");
  const std::string whole = testing::read_file(backups / "smith.qvlb");
  // A ZIP archive keeps its end-of-central-directory record at the end, so half the file lacks it
  // and is refused on opening.
  testing::write_file(backups / "cut.qvlb", whole.substr(0, whole.size() / 2));
  auto cut = restore_backup(backups / "cut.qvlb", target / "New.qvl", true);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "invalid backup: not a ZIP archive (missing end-of-central-directory)");
  EXPECT_FALSE(fs::exists(target / "New.qvl"));
}

TEST_F(Restore, AMediaConflictRollsBackEveryFileItCreated) {
  // a.jpg is restored first, then sub/b.png conflicts with a different file.
  testing::write_file(target / "media" / "sub" / "b.png", "someone else's scan");
  auto result = restore_backup(backups / "smith.qvlb", target / "Copy.qvl", true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Restore failed; original documents preserved: Media path conflict: media/sub/b.png");
  // Rollback removes what the failed run created and nothing more: a.jpg goes, while the media and
  // sub folders and the other person's picture were there before and stay.
  EXPECT_FALSE(fs::exists(target / "media" / "a.jpg"));
  EXPECT_EQ(testing::read_file(target / "media" / "sub" / "b.png"), "someone else's scan");
  EXPECT_EQ(testing::folder_names(target.path()), std::vector<std::string>{"media"});
  EXPECT_EQ(testing::folder_names(target / "media"), std::vector<std::string>{"sub"});
}

TEST_F(Restore, AForeignDatabaseIsRefusedInsideTheRollbackText) {
  // A real SQLite database without the tables of a tree. It passes the check for being a database
  // and fails later, so the error carries the rollback text, unlike the plain one for the zeros
  // below.
  const std::string not_a_tree = testing::small_database_bytes();
  Manifest m = testing::manifest_for({testing::entry_for("tree.db", not_a_tree)});
  testing::write_archive(backups / "foreign.qvlb",
                         {{"tree.db", not_a_tree}, {"manifest.json", write_backup_manifest(m)}});
  auto result = restore_backup(backups / "foreign.qvlb", target / "Copy.qvl", true);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Restore failed; original documents preserved: ")) << result.error();
  EXPECT_TRUE(testing::folder_names(target.path()).empty());
}

// 64 MiB of zeros, a manifest that matches them: refused before a byte of
// the tree is staged.
TEST_F(Restore, ATreeEntryThatIsNoDatabaseIsRefusedBeforeAnythingIsWritten) {
  // 64 << 20 is 67,108,864 bytes. Hash and size agree with the manifest, which leaves the missing
  // SQLite header as the ground for refusal.
  const std::string zeros(64 << 20, '\0');
  Manifest m = testing::manifest_for({testing::entry_for("tree.db", zeros)});
  testing::write_archive(backups / "bomb.qvlb", {{"tree.db", zeros}, {"manifest.json", write_backup_manifest(m)}});
  auto result = restore_backup(backups / "bomb.qvlb", target / "Copy.qvl", true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "entry tree.db is not an SQLite database");
  EXPECT_TRUE(testing::folder_names(target.path()).empty());
}

TEST_F(Restore, SweepsStaleStagedFilesOfAnEarlierRun) {
  // A -wal companion without its main file, so the sweep has to find it by its own name.
  const auto stale = target / ".restore-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.tmp-wal";
  testing::write_file(stale, "x");
  testing::age_file(stale, 30);
  ASSERT_TRUE(restore_backup(backups / "smith.qvlb", target / "Copy.qvl", false));
  EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
}  // namespace qvl::app::backup
