// The program killed in the middle of its work. A large import into an
// existing tree, a merge into it and a restore of its backup each run in a
// child process that is killed with SIGKILL at ten moments spread over the
// run (the run's length measured first, uninterrupted). After each kill the
// tree opens, passes SQLite's integrity check and is exactly its earlier
// self, unless the kill came after the commit began, when it is exactly the
// finished work; a new run then succeeds.
//
// The child tells the parent through a pipe when the commit starts ('C', from
// SQLite's commit hook) and when the work has returned ('D'), so the parent
// knows which of the two states the tree may be in. QVL_CRASH_PERSONS sets
// the size of the generated file (default 2,000).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "durability_support.hpp"
#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/restore.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::durability {
namespace {

using Clock = std::chrono::steady_clock;

// What the parent learnt from one child run.
struct ChildRun {
  bool commit_started = false;  // the child's commit hook ran
  bool finished = false;        // the work returned successfully
  bool killed = false;          // it was still running when the kill came
  Clock::duration length{};     // from the fork to the child's end
};

int report_commit(void* pipe_end) {
  const char mark = 'C';
  (void)::write(*static_cast<int*>(pipe_end), &mark, 1);
  return 0;
}

// Runs `work` in a child process and kills it `kill_after` after the work
// began (never when that is zero). `work` gets the end of the pipe it
// reports on and the end it reads the go from, and answers whether it
// succeeded. With `ready`, the child first opens the tree (which stamps
// it), says 'O' and waits for the go, which the parent gives once `ready`
// has read the tree as it is before the work.
ChildRun run_child(const std::function<bool(int, int)>& work, Clock::duration kill_after,
                   const std::function<void()>& ready = {}) {
  int pipe_ends[2], go_ends[2];
  EXPECT_EQ(::pipe(pipe_ends), 0);
  EXPECT_EQ(::pipe(go_ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::close(go_ends[1]);
    const bool done = work(pipe_ends[1], go_ends[0]);
    if (done) {
      const char mark = 'D';
      (void)::write(pipe_ends[1], &mark, 1);
    }
    ::_exit(done ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  ::close(go_ends[0]);
  ChildRun run;
  char mark = 0;
  if (ready) {
    // The first mark is 'O' once the tree is open; anything else is a
    // failure the checks below report.
    if (::read(pipe_ends[0], &mark, 1) == 1 && mark == 'O') ready();
  }
  const Clock::time_point start = Clock::now();
  const char go = 'G';
  (void)::write(go_ends[1], &go, 1);
  ::close(go_ends[1]);
  int status = 0;
  if (kill_after != Clock::duration::zero()) {
    while (Clock::now() - start < kill_after && ::waitpid(child, &status, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    run.killed = ::kill(child, SIGKILL) == 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
  } else {
    ::waitpid(child, &status, 0);
  }
  run.length = Clock::now() - start;
  while (::read(pipe_ends[0], &mark, 1) == 1) {
    if (mark == 'C') run.commit_started = true;
    if (mark == 'D') run.finished = true;
  }
  ::close(pipe_ends[0]);
  return run;
}

// The child's side of the hand-shake: 'O' to the parent, then the go.
void wait_for_go(int report_end, int go_end) {
  const char mark = 'O';
  (void)::write(report_end, &mark, 1);
  char go = 0;
  (void)::read(go_end, &go, 1);
}

// Work on an open tree with a document: an import or a merge.
using TreeWork = std::function<bool(store::TreeDocument&, const gedcom::GedcomDocument&)>;

// The work of one child on the tree at `path`, opened as the program opens
// it, with the commit reported to the parent.
std::function<bool(int, int)> on_tree(const fs::path& path, const TreeWork& work,
                                      const gedcom::GedcomDocument& document) {
  return [&path, &work, &document](int report_end, int go_end) {
    auto doc = store::open_tree_file(path.string());
    if (!doc) return false;
    wait_for_go(report_end, go_end);
    sqlite3_commit_hook(doc->handle(), report_commit, &report_end);
    return work(*doc, document);
  };
}

class CrashHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    persons = env_count("QVL_CRASH_PERSONS", 2000);
    pristine = dir / "pristine.qvl";
    {
      auto doc = store::create_tree(pristine.string(), "Crash family");
      ASSERT_TRUE(doc) << doc.error().text();
      auto base = migrate::import_gedcom_document(*doc, generated_document(300, "Old"), ".");
      ASSERT_TRUE(base) << base.error();
      ASSERT_TRUE(store::checkpoint_and_close(std::move(*doc)));
    }
    before = read_tree_state(pristine);
    ASSERT_EQ(before.integrity, "ok");
    document = generated_document(persons, "New");
    follow_up = generated_document(20, "Later");
  }

  // The tree of one round: a fresh copy of the pristine tree.
  fs::path fresh_tree() {
    const fs::path path = dir / "tree.qvl";
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + companion);
    fs::copy_file(pristine, path);
    return path;
  }

  // Ten kills of `work` spread over its measured run, each checked; then an
  // uninterrupted run of it, which must succeed on the tree the kills left.
  void kill_ten_times(const TreeWork& work) {
    const std::size_t added_persons = static_cast<std::size_t>(persons);
    const fs::path tree = fresh_tree();
    TreeState opened;
    auto read_opened = [&] { opened = read_tree_state(tree); };
    const ChildRun measured = run_child(on_tree(tree, work, document), Clock::duration::zero(), read_opened);
    ASSERT_TRUE(measured.finished) << "the uninterrupted run failed";
    const TreeState done = read_tree_state(tree);
    ASSERT_EQ(done.integrity, "ok");
    ASSERT_EQ(rows_in(done, "person"), rows_in(before, "person") + added_persons);

    int before_commit = 0;
    for (int k = 1; k <= 10; ++k) {
      const fs::path path = fresh_tree();
      const auto moment = measured.length * k / 11;
      const ChildRun run = run_child(on_tree(path, work, document), moment, read_opened);
      const TreeState after = read_tree_state(path);
      SCOPED_TRACE("kill " + std::to_string(k) + " at " +
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(moment).count()) + " ms");
      ASSERT_EQ(after.integrity, "ok");
      if (!run.commit_started) {
        ++before_commit;
        EXPECT_TRUE(after == opened) << differing_tables(opened, after);
      } else if (!(after == opened)) {
        // The commit began: the work is then all there, never half.
        EXPECT_EQ(rows_in(after, "person"), rows_in(done, "person"));
        EXPECT_EQ(rows_in(after, "change_log"), rows_in(done, "change_log"));
        EXPECT_EQ(rows_in(after, "op_history"), rows_in(done, "op_history"));
        EXPECT_EQ(rows_in(after, "relationship"), rows_in(done, "relationship"));
      }
      auto doc = store::open_tree_file(path.string());
      ASSERT_TRUE(doc) << doc.error().text();
      ASSERT_TRUE(work(*doc, follow_up)) << "a new run after the kill failed";
    }
    // Some moments must land in the work itself, not all after its commit
    // began; how many depends on how much of the run the commit and its
    // checkpoint take on this machine.
    EXPECT_GE(before_commit, 2);
    std::printf("[ crash    ] %zu persons: run of %lld ms, %d of 10 kills before the commit\n", added_persons,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(measured.length).count()),
                before_commit);
  }

  TempDir dir;
  int persons = 0;
  fs::path pristine;
  TreeState before;
  gedcom::GedcomDocument document;   // the large file of the killed runs
  gedcom::GedcomDocument follow_up;  // the small file of the run after each kill
};

TEST_F(CrashHarness, AnImportKilledAnywhereLeavesTheTreeWhole) {
  kill_ten_times([](store::TreeDocument& doc, const gedcom::GedcomDocument& file) {
    return migrate::import_gedcom_document(doc, file, ".").has_value();
  });
}

TEST_F(CrashHarness, AMergeKilledAnywhereLeavesTheTreeWhole) {
  kill_ten_times([](store::TreeDocument& doc, const gedcom::GedcomDocument& file) {
    return migrate::merge_gedcom_document(doc, file, ".", "Merge GEDCOM").has_value();
  });
}

// A restore builds a new tree beside the backup's: killed, it leaves either
// no tree at the destination or the whole restored tree, and never anything
// that keeps a new restore from succeeding.
TEST_F(CrashHarness, ARestoreKilledAnywhereLeavesNoHalfTree) {
  const fs::path tree = fresh_tree();
  {
    auto doc = store::open_tree_file(tree.string());
    ASSERT_TRUE(doc) << doc.error().text();
    ASSERT_TRUE(migrate::import_gedcom_document(*doc, document, "."));
    auto made = app::backup::write_manual_backup(*doc, tree, dir / "tree.qvlb", true);
    ASSERT_TRUE(made) << made.error();
    ASSERT_TRUE(store::checkpoint_and_close(std::move(*doc)));
  }
  const TreeState source = read_tree_state(tree);
  const fs::path target = dir / "restored" / "Restored.qvl";
  auto restore = [&](int, int) { return app::backup::restore_backup(dir / "tree.qvlb", target, false).has_value(); };
  auto clear_target = [&] {
    fs::remove_all(target.parent_path());
    fs::create_directories(target.parent_path());
  };
  clear_target();
  const ChildRun measured = run_child(restore, Clock::duration::zero());
  ASSERT_TRUE(measured.finished);
  const TreeState restored = read_tree_state(target);
  ASSERT_EQ(restored.integrity, "ok");
  for (int k = 1; k <= 10; ++k) {
    clear_target();
    const auto moment = measured.length * k / 11;
    SCOPED_TRACE("kill " + std::to_string(k));
    run_child(restore, moment);
    if (fs::exists(target)) {
      const TreeState after = read_tree_state(target);
      EXPECT_TRUE(after == restored) << differing_tables(restored, after);
    } else {
      auto again = app::backup::restore_backup(dir / "tree.qvlb", target, false);
      ASSERT_TRUE(again) << again.error();
      EXPECT_TRUE(read_tree_state(target) == restored);
    }
  }
  EXPECT_TRUE(read_tree_state(tree) == source);
  std::printf("[ crash    ] restore of %d persons: run of %lld ms\n", persons,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(measured.length).count()));
}

}  // namespace
}  // namespace qvl::durability
