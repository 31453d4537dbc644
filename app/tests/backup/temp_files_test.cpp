// Temporary names, the stale sweep, staged-file removal and publishing
// without overwrite; restore staging files held while their run lives and
// swept at once when it died.
#include "qvl/app/backup/temp_files.hpp"

#include <signal.h>
#include <sys/wait.h>

#include "backup_test_support.hpp"

namespace qvl::app::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Tests the temporary files that backup and restore write before a result takes its final name.
// Name predicates limit what a sweep may delete; one sweep then goes by age, the other by whether
// a running process still holds the file. Holding is tried with a forked child that is killed,
// since a hold has to end with its process. Publishing and staging are both checked to leave an
// existing file as it was. The fixed token is a well-formed version 4 UUID, and tests alter single
// characters of it to get near misses or further valid names.
constexpr std::string_view token = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";

TEST(TempNames, TokensAreLowerCaseVersionFourUuids) {
  auto a = new_temp_token();
  auto b = new_temp_token();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // The predicate accepts only a well-formed token, so it checks the length, dashes and lower case
  // here.
  EXPECT_TRUE(is_stale_backup_name(".quorvel-backup-" + *a + ".partial")) << *a;
  // Groups of 8 and 4 digits with their dashes put the version digit at index 14; four more digits
  // and a dash put the variant digit, one of 8, 9, a or b, at 19.
  EXPECT_EQ((*a)[14], '4');
  EXPECT_NE(std::string("89ab").find((*a)[19]), std::string::npos);
}

TEST(TempNames, PredicatesAcceptExactlyTheirNames) {
  const std::string t(token);
  std::string upper = t;
  upper[0] = 'F';
  struct Case {
    std::string name;
    bool backup;
    bool restore;
  };
  // Near misses differ in one respect: an upper-case digit, one character after the suffix, or a
  // token of 35 characters instead of 36. Restore names also cover SQLite's -wal, -shm and
  // -journal companions. A snapshot name fits neither predicate.
  const Case cases[] = {
      {".quorvel-backup-" + t + ".partial", true, false},
      {".vantrelo-backup-" + t + ".partial", true, false},
      {".quorvel-backup-" + upper + ".partial", false, false},
      {".quorvel-backup-" + t + ".partial2", false, false},
      {".quorvel-backup-" + t.substr(1) + ".partial", false, false},
      {".restore-" + t + ".tmp", false, true},
      {".restore-" + t + ".tmp-wal", false, true},
      {".restore-" + t + ".tmp-shm", false, true},
      {".restore-" + t + ".tmp-journal", false, true},
      {".restore-" + t + ".tmp-wax", false, false},
      {".restore-" + upper + ".tmp", false, false},
      {".backup-snapshot-" + t + ".tmp", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_stale_backup_name(c.name), c.backup) << c.name;
    EXPECT_EQ(is_stale_restore_name(c.name), c.restore) << c.name;
  }
}

TEST(Sweep, DeletesOnlyStaleFilesWithMatchingNames) {
  TempDir dir;
  const std::string t(token);
  std::string upper = t;
  upper[3] = 'E';
  const auto old_partial = dir / (".quorvel-backup-" + t + ".partial");
  const auto recent_partial = dir / (".vantrelo-backup-" + t + ".partial");
  const auto upper_partial = dir / (".quorvel-backup-" + upper + ".partial");
  // Replacing the first digit gives another valid name, so the file, folder and link named this
  // way match the predicate and survive for a different reason.
  const auto future_partial = dir / (".quorvel-backup-" + std::string("1") + t.substr(1) + ".partial");
  const auto folder = dir / (".quorvel-backup-" + std::string("2") + t.substr(1) + ".partial");
  const auto link = dir / (".quorvel-backup-" + std::string("3") + t.substr(1) + ".partial");
  for (const auto& p : {old_partial, recent_partial, upper_partial, future_partial}) testing::write_file(p, "x");
  fs::create_directory(folder);
  fs::create_symlink(old_partial, link);
  // 25 and 23 lie on either side of the age limit. A negative age puts the time in the future,
  // which must not count as old.
  testing::age_file(old_partial, 25);
  testing::age_file(recent_partial, 23);
  testing::age_file(upper_partial, 25);
  testing::age_file(future_partial, -2);
  testing::age_file(folder, 25);
  testing::age_file(link, 25);

  auto removed = sweep_stale_temp_files(dir.path(), is_stale_backup_name);
  EXPECT_EQ(removed, std::vector<fs::path>{old_partial});
  EXPECT_FALSE(fs::exists(old_partial));
  for (const auto& p : {recent_partial, upper_partial, future_partial, folder}) EXPECT_TRUE(fs::exists(p)) << p;
  // exists() would follow the link to old_partial, now deleted, and answer false, so the link
  // itself is asked about.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(sweep_stale_temp_files(dir / "missing", is_stale_backup_name).empty());
}

TEST(StagedFiles, RemovesTheFileAndWhicheverCompanionsExist) {
  TempDir dir;
  // The staged file itself is never created here, only its -shm companion: removal has to go on
  // when the main file is missing.
  const auto staged = dir / ".restore-x.tmp";
  testing::write_file(dir / ".restore-x.tmp-shm", "s");
  testing::write_file(dir / "other", "o");
  remove_staged_file(staged);
  EXPECT_EQ(testing::folder_names(dir.path()), std::vector<std::string>{"other"});
}

// A restore killed at once after creating its staging file (and its
// companion, as SQLite leaves one) leaves both behind, unheld.
void stage_in_killed_child(const fs::path& staged) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child runs no test assertions and ends by SIGKILL, which cannot be caught. No destructor
  // runs, so the hold on the file ends only because the process does.
  if (child == 0) {
    auto created = create_staged_file(staged);
    if (created) {
      fs::path wal = staged;
      // += extends the file name itself; / would add a path component.
      wal += "-wal";
      ::close(::open(wal.c_str(), O_WRONLY | O_CREAT, 0600));
    }
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  // Waiting makes sure the child is dead before the caller sweeps. WIFSIGNALED then tells the kill
  // apart from the _exit(1) fallback.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(HeldStaging, ALiveRunsFileIsKeptAndAKilledRunsIsSweptWhateverItsAge) {
  TempDir dir;
  auto token_of_live = new_temp_token();
  auto token_of_dead = new_temp_token();
  ASSERT_TRUE(token_of_live && token_of_dead);
  const fs::path live = dir / (".restore-" + *token_of_live + ".tmp");
  const fs::path dead = dir / (".restore-" + *token_of_dead + ".tmp");
  const fs::path dead_wal = dir / (".restore-" + *token_of_dead + ".tmp-wal");
  // A companion with no main file at all; the sweep has to remove it too.
  const fs::path lone_shm = dir / (".restore-" + std::string(token) + ".tmp-shm");
  const fs::path other = dir / "notes.tmp";

  auto held = create_staged_file(live);
  ASSERT_TRUE(held) << held.error().message();
  struct stat info {};
  ASSERT_EQ(::stat(live.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Writing and closing the file keeps it held.
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(held->file.write_all(bytes));
  ASSERT_TRUE(held->file.close());

  stage_in_killed_child(dead);
  testing::write_file(lone_shm, "x");
  testing::write_file(other, "x");
  ASSERT_TRUE(fs::exists(dead) && fs::exists(dead_wal));

  // The answer names the main staging file alone, although its -wal and the lone -shm are deleted
  // as well.
  EXPECT_EQ(sweep_unheld_staged_files(dir.path()), std::vector<fs::path>{dead});
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(dead_wal));
  EXPECT_FALSE(fs::exists(lone_shm));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));

  // Once its run lets go, the file is a leftover like any other.
  { const NewStagedFile released = std::move(*held); }
  EXPECT_EQ(sweep_unheld_staged_files(dir.path()), std::vector<fs::path>{live});
  EXPECT_FALSE(fs::exists(live));
}

TEST(HeldStaging, ANameThatExistsIsNeverTaken) {
  TempDir dir;
  const fs::path staged = dir / (".restore-" + std::string(token) + ".tmp");
  testing::write_file(staged, "someone else's");
  // Creation is exclusive: an existing name is an error, and the file is neither emptied nor
  // adopted.
  auto created = create_staged_file(staged);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), std::errc::file_exists);
  EXPECT_EQ(testing::read_file(staged), "someone else's");
}

TEST(Publish, NeverReplacesAnExistingTarget) {
  TempDir dir;
  testing::write_file(dir / "source", "new");
  testing::write_file(dir / "target", "old");
  auto published = publish_file(dir / "source", dir / "target");
  ASSERT_FALSE(published);
  EXPECT_EQ(published.error(), std::errc::file_exists);
  EXPECT_EQ(testing::read_file(dir / "target"), "old");
  // A refused publish leaves the source in place, so the caller still has the new content.
  EXPECT_EQ(testing::read_file(dir / "source"), "new");

  ASSERT_TRUE(publish_file(dir / "source", dir / "fresh"));
  EXPECT_EQ(testing::read_file(dir / "fresh"), "new");
  auto missing = publish_file(dir / "absent", dir / "other");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(dir / "other"));
}

}  // namespace
}  // namespace qvl::app::backup
