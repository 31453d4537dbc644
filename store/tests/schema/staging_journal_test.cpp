// The staging journal: a writer that dies (a child process that ends
// without cleaning up) leaves entries that the sweep follows to its files,
// wherever they lie; the copies of a run stay once its target is there,
// and nothing of a live writer is touched.
#include "qvl/store/schema/staging_journal.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/schema/export_partial.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

// Runs `work` in a child process that ends at once afterwards, as a killed
// writer does: nothing it holds is let go in order.
void die_after(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class StagingJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(journal);
    fs::create_directories(elsewhere / "media");
    record_staging_in(journal);
  }
  void TearDown() override { record_staging_in({}); }

  // A held staged file of a Save As with one media copy, in the child; the
  // child then dies with all of it in place, after `last` ran.
  void save_as_dies(const std::function<void()>& last = {}) {
    die_after([&] {
      auto held = create_held_file(staged, 0600);
      if (!held) _exit(1);
      write_file(staged.string() + "-wal", "log");
      held->journal().record_target(target);
      held->journal().record_copy(copy);
      write_file(copy.string(), "picture");
      if (last) last();
      // Ends here, its hold and its entry never let go in order.
      _exit(0);
    });
  }

  TempDir dir;
  const fs::path journal = dir.path() / "staging";
  const fs::path elsewhere = dir.path() / "elsewhere";
  const fs::path staged = elsewhere / ".quorvel-export-0f8e7a52-1c3b-4d7e-9a2f-5b6c7d8e9f01.partial";
  const fs::path target = elsewhere / "copy.qvl";
  const fs::path copy = elsewhere / "media" / "0f8e7a52.jpg";
};

TEST_F(StagingJournal, ADeadWritersStagedFileAndCopiesGoWithItsEntry) {
  save_as_dies();
  EXPECT_EQ(sweep_staging_journal(journal), (std::vector<fs::path>{staged, copy}));
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_FALSE(fs::exists(staged.string() + "-wal"));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::is_empty(journal));
}

TEST_F(StagingJournal, ThePublishedTargetKeepsTheCopiesOfItsRun) {
  // Killed after the copy was put in place, before its entry went.
  save_as_dies([&] { fs::copy_file(staged, target); });
  sweep_staging_journal(journal);
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(fs::exists(copy)) << "the published tree lost its picture";
  EXPECT_TRUE(fs::is_empty(journal));
}

TEST_F(StagingJournal, ACopyTakenBackIsNotTheRunsToRemove) {
  // The file was there already: the run took its note back.
  save_as_dies([&] {
    auto entry = StagingEntry::begin(elsewhere / "other.partial");
    entry.record_copy(elsewhere / "someone else's.jpg");
    entry.forget_copy(elsewhere / "someone else's.jpg");
    write_file((elsewhere / "someone else's.jpg").string(), "theirs");
    _exit(0);
  });
  sweep_staging_journal(journal);
  EXPECT_TRUE(fs::exists(elsewhere / "someone else's.jpg"));
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(StagingJournal, ALiveWritersEntryAndFilesAreLeftAlone) {
  auto made = create_held_file(staged, 0600);
  ASSERT_TRUE(made);
  std::optional<HeldPartial> held(std::move(*made));
  held->journal().record_copy(copy);
  write_file(copy.string(), "picture");
  EXPECT_TRUE(sweep_staging_journal(journal).empty());
  EXPECT_TRUE(fs::exists(staged));
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_FALSE(fs::is_empty(journal));
  fs::remove(staged);
  held.reset();
  EXPECT_TRUE(fs::is_empty(journal)) << "the entry outlived its staged file's hold";
}

TEST_F(StagingJournal, WithoutAJournalNothingIsNoted) {
  record_staging_in({});
  auto held = create_held_file(staged, 0600);
  ASSERT_TRUE(held);
  EXPECT_TRUE(fs::is_empty(journal));
}

}  // namespace
}  // namespace qvl::store
