// Automatic backups: folder, stem, names and their recognition, runs that
// collide within one second, the verified listing and the pruning.
#include "qvl/app/backup/auto_backup.hpp"

#include "backup_test_support.hpp"
#include "qvl/app/backup/verify.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Unix seconds for 14:25:01 UTC on 15 March 2024. Tests pass this time in instead of reading the
// clock, so the expected names do not depend on when or in which time zone they run.
constexpr std::uint64_t march_15_2024_142501 = 1710512701;

TEST(AutoBackupNames, FolderStemAndNames) {
  BackupPrefs prefs;
  // With no folder set, backups go beside the tree; a bare file name counts as lying in the
  // current folder. A chosen folder gets a subfolder named after the tree's stem, which keeps
  // trees with different stems apart.
  EXPECT_EQ(resolve_backup_folder("/trees/Smith.qvl", prefs), fs::path("/trees/backups"));
  EXPECT_EQ(resolve_backup_folder("Smith.qvl", prefs), fs::path("./backups"));
  prefs.folder = "/media/usb";
  EXPECT_EQ(resolve_backup_folder("/trees/Smith.qvl", prefs), fs::path("/media/usb/Smith"));

  // Only the last extension is dropped. Characters such as < or : and the control character \x01
  // each become one underscore, then dots and spaces are trimmed from both ends. If nothing
  // remains, as with "..qvl", the stem is Tree.
  const std::pair<const char*, const char*> stems[] = {
      {"/t/Smith.qvl", "Smith"},
      {"/t/Smith.family.qvl", "Smith.family"},
      {"/t/Smith", "Smith"},
      {"/t/.hidden", "hidden"},
      {"/t/a<b>c:d|e?f*g\x01.qvl", "a_b_c_d_e_f_g_"},
      {"/t/  . Jones .  .qvl", "Jones"},
      {"/t/..qvl", "Tree"},
      {"/t/... ....qvl", "Tree"},
      {"/t/\"q\".qvl", "_q_"},
  };
  for (const auto& [path, stem] : stems) EXPECT_EQ(backup_name_stem(path), stem) << path;

  // The first attempt has no number; the suffix starts at -2.
  EXPECT_EQ(automatic_backup_name("Smith", march_15_2024_142501, 1), "Smith_AutoBackup_20240315-142501.qvlb");
  EXPECT_EQ(automatic_backup_name("Smith", march_15_2024_142501, 2), "Smith_AutoBackup_20240315-142501-2.qvlb");
  EXPECT_EQ(automatic_backup_name("Smith", march_15_2024_142501, 50), "Smith_AutoBackup_20240315-142501-50.qvlb");
  EXPECT_EQ(automatic_backup_name("S", 0, 1), "S_AutoBackup_19700101-000000.qvlb");
  // The last second of 29 February 2000, a leap day in a century year, where a wrong calendar rule
  // would give 1 March.
  EXPECT_EQ(automatic_backup_name("S", 951868799, 1), "S_AutoBackup_20000229-235959.qvlb");
}

TEST(AutoBackupNames, RecognisesOnlyTheTreesOwnNames) {
  struct Case {
    const char* name;
    std::optional<AutomaticBackupName> parsed;
  };
  // A name without a suffix parses as number 1, so -1 is refused, as are a leading zero and a
  // number of five digits. The stamp is checked by its shape and not as a date: 99999999-999999
  // passes, while seven digits on each side of the dash do not. Stem and extension are
  // case-sensitive, and Smithy must not be taken for Smith.
  const Case cases[] = {
      {"Smith_AutoBackup_20240315-142501.qvlb", AutomaticBackupName{"20240315-142501", 1}},
      {"Smith_AutoBackup_20240315-142501-2.qvlb", AutomaticBackupName{"20240315-142501", 2}},
      {"Smith_AutoBackup_20240315-142501-9999.vtlob", AutomaticBackupName{"20240315-142501", 9999}},
      {"Smith_AutoBackup_99999999-999999.qvlb", AutomaticBackupName{"99999999-999999", 1}},
      {"Smith_AutoBackup_20240315-142501-1.qvlb", std::nullopt},
      {"Smith_AutoBackup_20240315-142501-02.qvlb", std::nullopt},
      {"Smith_AutoBackup_20240315-142501-10000.qvlb", std::nullopt},
      {"Smith_AutoBackup_20240315-142501-.qvlb", std::nullopt},
      {"Smith_AutoBackup_20240315-142501.QVLB", std::nullopt},
      {"Smith_AutoBackup_20240315-142501 copy.qvlb", std::nullopt},
      {"Smith_AutoBackup_2024031-1425011.qvlb", std::nullopt},
      {"smith_AutoBackup_20240315-142501.qvlb", std::nullopt},
      {"Smithy_AutoBackup_20240315-142501.qvlb", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_automatic_backup_name("Smith", c.name), c.parsed) << c.name;
}

// Each test gets a fresh folder holding an open tree, Smith.qvl, and calls run() with a time of
// its own choosing, so collisions and a clock set back can be staged without waiting.
class AutoBackupRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_path = dir / "Smith.qvl";
    tree.emplace(testing::make_tree(tree_path));
    tree_id = *store::read_tree_id(*tree);
  }
  // The folder preference stays empty, so the archives land in folder(). Tests that need another
  // folder call run_automatic_backup directly.
  app_data::BackupRecord run(std::uint64_t now, std::uint64_t keep = 5) {
    BackupPrefs prefs;
    prefs.keep = keep;
    return run_automatic_backup(*tree, tree_path, prefs, "interval", now);
  }
  fs::path folder() const { return dir / "backups"; }

  // Declared before the tree on purpose: members are destroyed in reverse order, so the document
  // is closed before its folder is removed.
  TempDir dir;
  fs::path tree_path;
  std::optional<store::TreeDocument> tree;
  std::string tree_id;
};

// Backups are copies of the tree: the folder made for them and the
// archives are the user's alone, whatever the umask.
TEST_F(AutoBackupRuns, TheFolderAndTheArchiveArePrivate) {
  // A umask of 002 would let the group write and others read, so private modes can only come from
  // the backup code itself. The old mask is restored before the first ASSERT, which could leave
  // the test early and pass the changed mask on to later tests.
  const mode_t umask_before = ::umask(002);
  auto record = run(march_15_2024_142501);
  ::umask(umask_before);
  ASSERT_TRUE(record.ok) << record.error.value_or("");
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  // The mask strips the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(record.path->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AutoBackupRuns, TwoRunsInOneSecondGetTheSuffix) {
  auto first = run(march_15_2024_142501);
  auto second = run(march_15_2024_142501);
  ASSERT_TRUE(first.ok) << first.error.value_or("");
  ASSERT_TRUE(second.ok) << second.error.value_or("");
  EXPECT_EQ(first.kind, "auto");
  EXPECT_EQ(first.reason, "interval");
  EXPECT_EQ(first.time, march_15_2024_142501);
  EXPECT_EQ(first.path, (folder() / "Smith_AutoBackup_20240315-142501.qvlb").string());
  EXPECT_EQ(second.path, (folder() / "Smith_AutoBackup_20240315-142501-2.qvlb").string());
  EXPECT_FALSE(first.error);
  // Read back from the written archive, so this checks what was stored and not merely what the
  // record says.
  auto manifest = backup_info(*second.path);
  ASSERT_TRUE(manifest);
  EXPECT_TRUE(manifest->auto_backup);
  EXPECT_EQ(manifest->tree_id, tree_id);
}

TEST_F(AutoBackupRuns, FiftyTakenNamesWriteNoArchive) {
  fs::create_directories(folder());
  // Takes the plain name and the suffixes -2 to -50. The run must then give up with a failed
  // record, and the folder must still hold exactly 50 files, with no partial archive left behind.
  for (unsigned n = 1; n <= 50; ++n)
    testing::write_file(folder() / automatic_backup_name("Smith", march_15_2024_142501, n), "taken");
  auto record = run(march_15_2024_142501);
  EXPECT_FALSE(record.ok);
  EXPECT_EQ(record.error, "Automatic backup failed: no free backup name");
  EXPECT_FALSE(record.path);
  EXPECT_EQ(testing::folder_names(folder()).size(), 50u);
}

TEST_F(AutoBackupRuns, PrunesTheOldestBeyondKeepAndNothingElse) {
  std::vector<std::string> paths;
  for (std::uint64_t i = 0; i < 5; ++i) {
    // A keep of 100 prevents pruning while five backups are made a minute apart, from 14:25:01 to
    // 14:29:01.
    auto record = run(march_15_2024_142501 + i * 60, 100);
    ASSERT_TRUE(record.ok);
    paths.push_back(*record.path);
  }
  // Foreign and damaged archives that carry this tree's name stay untouched.
  const auto other_dir = dir / "other";
  fs::create_directories(other_dir);
  auto other = testing::make_tree(other_dir / "Smith.qvl");
  BackupPrefs shared;
  // The shared folder is the test's own root, so this archive goes to its Smith subfolder and not
  // to folder(). It is then moved under a name that fits this tree; only the tree id inside tells
  // that it belongs to another.
  shared.folder = dir.path().string();
  shared.keep = 100;
  auto foreign = run_automatic_backup(other, other_dir / "Smith.qvl", shared, "close", march_15_2024_142501 - 60);
  ASSERT_TRUE(foreign.ok);
  ASSERT_EQ(fs::path(*foreign.path).parent_path(), dir / "Smith");
  fs::rename(*foreign.path, folder() / "Smith_AutoBackup_20240315-142401.qvlb");
  const auto damaged = folder() / "Smith_AutoBackup_20240101-000000.qvlb";
  testing::write_file(damaged, "not a zip");
  // A valid copy with the right tree id but without an automatic name. It must be neither listed
  // nor pruned.
  const auto manual = folder() / "Smith.qvlb";
  fs::copy_file(paths[0], manual);

  auto listing = list_automatic_backups(folder(), tree_path, tree_id);
  // Newest first. The foreign and the manual archive appear in neither list.
  EXPECT_EQ(listing.backups, (std::vector<fs::path>{paths[4], paths[3], paths[2], paths[1], paths[0]}));
  // The damaged one is shown, so the user hears of it, but never removed and
  // not repeated in the warning of every later run.
  const UnverifiedBackup shown{
      {damaged.string(), "could not verify the backup: not a ZIP archive (missing end-of-central-directory)"}, true};
  EXPECT_EQ(listing.unverified, (std::vector<UnverifiedBackup>{shown}));
  // Known from the cache the second time, with the same reason.
  EXPECT_EQ(list_automatic_backups(folder(), tree_path, tree_id).unverified, listing.unverified);

  // Six verified backups now exist and two are kept: the new one and paths[4]. The other four are
  // removed and reported newest first. The damaged file neither uses up a place nor sets an error.
  auto record = run(march_15_2024_142501 + 600, 2);
  ASSERT_TRUE(record.ok);
  EXPECT_EQ(record.pruned, (std::vector<std::string>{paths[3], paths[2], paths[1], paths[0]}));
  EXPECT_FALSE(record.error);
  EXPECT_TRUE(fs::exists(paths[4]));
  EXPECT_TRUE(fs::exists(damaged));
  EXPECT_TRUE(fs::exists(manual));
  EXPECT_TRUE(fs::exists(folder() / "Smith_AutoBackup_20240315-142401.qvlb"));
  // Without a tree id no archive can be matched to the tree, so none is listed, although the names
  // fit.
  EXPECT_TRUE(list_automatic_backups(folder(), tree_path, std::nullopt).backups.empty());
}

TEST_F(AutoBackupRuns, TheBackupJustWrittenIsNeverPrunedEvenWithTheClockSetBack) {
  ASSERT_TRUE(run(march_15_2024_142501).ok);
  // The second backup is stamped an hour before the first, so by name it is the older one and
  // would fall outside a keep of 1. Nothing is pruned, and both files remain after this run.
  auto back = run(march_15_2024_142501 - 3600, 1);
  ASSERT_TRUE(back.ok);
  EXPECT_TRUE(back.pruned.empty());
  EXPECT_TRUE(fs::exists(*back.path));
}

TEST_F(AutoBackupRuns, AnUnreadableBackupIsKeptAndReported) {
  auto first = run(march_15_2024_142501);
  ASSERT_TRUE(first.ok);
  fs::permissions(*first.path, fs::perms::none);
  // A user such as root can read the file despite its mode; the failure cannot be produced then,
  // so the test is skipped.
  if (::access(first.path->c_str(), R_OK) == 0) GTEST_SKIP() << "running with permission override";
  // A keep of 1 would normally remove the first backup. As it cannot be verified it stays, and the
  // run still counts as ok with the problem told in error.
  auto second = run(march_15_2024_142501 + 60, 1);
  ASSERT_TRUE(second.ok);
  EXPECT_TRUE(second.pruned.empty());
  const std::string reason = "cannot read the backup: " + std::string(std::strerror(EACCES)) + " (os error 13)";
  EXPECT_EQ(second.error, "Could not verify 1 automatic backup(s); they were kept and will be checked again: " +
                              *first.path + ": " + reason);
  auto listing = list_automatic_backups(folder(), tree_path, tree_id);
  // The last value is false here but true for the damaged archive in the pruning test: a read that
  // was denied may succeed later, so this file is checked again and the warning returns.
  EXPECT_EQ(listing.unverified, (std::vector<UnverifiedBackup>{{{*first.path, reason}, false}}));
}

TEST_F(AutoBackupRuns, AnUncreatableFolderIsRecorded) {
  // A regular file stands where the parent folder should be, so the Smith subfolder cannot be
  // created beneath it.
  testing::write_file(dir / "blocker", "file");
  BackupPrefs prefs;
  prefs.folder = (dir / "blocker").string();
  auto record = run_automatic_backup(*tree, tree_path, prefs, "now", march_15_2024_142501);
  EXPECT_FALSE(record.ok);
  ASSERT_TRUE(record.error);
  // Only the start is compared, because the system's own reason follows it.
  EXPECT_TRUE(record.error->starts_with("Cannot create backup folder " + (dir / "blocker" / "Smith").string() + ": "))
      << *record.error;
}

// A run hears every phase once, in order, each with parts that never fall
// and end at 1; the long ones (from a tree of some megabytes) with parts
// between. The listing reads the earlier backup and the new one.
TEST(AutoBackupProgress, EveryPhaseInOrderWithPartsThatNeverFall) {
  TempDir dir;
  const fs::path tree_path = dir / "Smith.qvl";
  testing::write_file(dir / "media" / "a.jpg", std::string(300'000, 'a'));
  testing::write_file(dir / "media" / "b.jpg", std::string(300'000, 'b'));
  auto tree = testing::make_tree(tree_path, {"media/a.jpg", "media/b.jpg"});
  // Adds 30,000 persons, enough data for the tree phases to report more than once. Birth years run
  // from 1700 to 1999 through i % 300.
  testing::exec(tree,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                "INSERT INTO person (guid, display_name, sex, birth_display, birth_sort) SELECT 'p' || i, "
                "'Person ' || i || ' van der Berg', 'F', '1 JAN ' || (1700 + i % 300), "
                "printf('%04d-01-01', 1700 + i % 300) FROM n");
  BackupPrefs prefs;
  prefs.include_media = true;
  // This first run leaves an earlier backup behind, which gives the last phase of the observed run
  // something more to read.
  ASSERT_TRUE(run_automatic_backup(tree, tree_path, prefs, "interval", march_15_2024_142501).ok);

  std::vector<std::pair<BackupPhase, double>> heard;
  auto record = run_automatic_backup(tree, tree_path, prefs, "interval", march_15_2024_142501 + 60, {},
                                     [&](BackupPhase phase, double done) { heard.emplace_back(phase, done); });
  ASSERT_TRUE(record.ok) << record.error.value_or("");

  const std::vector<BackupPhase> order{BackupPhase::CheckingTree,   BackupPhase::CopyingTree,
                                       BackupPhase::Compressing,    BackupPhase::AddingMedia,
                                       BackupPhase::CheckingBackup, BackupPhase::CheckingEarlierBackups};
  std::vector<BackupPhase> phases;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const auto [phase, done] = heard[i];
    // A phase is noted whenever it differs from the one before. One that came back later would be
    // noted twice and fail the comparison with order. Parts are compared only within a phase,
    // since each new phase may start again from a low value.
    if (phases.empty() || phases.back() != phase) {
      phases.push_back(phase);
    } else {
      EXPECT_GE(done, heard[i - 1].second) << "report " << i;
    }
    EXPECT_GE(done, 0.0);
    EXPECT_LE(done, 1.0);
    // The size test comes first, so the report after the last one is never read.
    const bool last_of_phase = i + 1 == heard.size() || heard[i + 1].first != phase;
    if (last_of_phase) {
      EXPECT_EQ(done, 1.0) << "phase " << static_cast<int>(phase);
    }
  }
  EXPECT_EQ(phases, order);
  for (BackupPhase phase :
       {BackupPhase::CheckingTree, BackupPhase::CopyingTree, BackupPhase::Compressing, BackupPhase::AddingMedia,
        BackupPhase::CheckingBackup, BackupPhase::CheckingEarlierBackups}) {
    // Ending at 1 is not enough: a phase that reported only 0 and 1 would pass the loop above and
    // fail here.
    EXPECT_TRUE(std::ranges::any_of(
        heard, [&](const auto& report) { return report.first == phase && report.second > 0 && report.second < 1; }))
        << "no part between 0 and 1 in phase " << static_cast<int>(phase);
  }
}

}  // namespace
}  // namespace qvl::app::backup
