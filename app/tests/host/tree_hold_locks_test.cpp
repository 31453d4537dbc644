// The tree hold keeps SQLite's own locks, across two real processes: the
// program holds a tree while an outside sqlite3 reads it and exits. Were the
// program's POSIX locks gone, the outside client would take itself for the
// last connection and delete the program's live -wal and -shm on its close,
// and every edit after it would be lost at the next crash. Each step that
// opens the tree file, or a file beside it, once more in the program runs
// before the outside read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "host/program_session.hpp"
#include "host/running_program.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::ProgramSession;
using testing::RunningProgram;

// The locks of /proc/locks of one kind ("POSIX", "OFDLCK") on the file with
// inode `inode`, held by `pid` (OFD locks show no process: any pid).
int locks_on(ino_t inode, std::string_view kind, pid_t pid) {
  std::ifstream locks("/proc/locks");
  int found = 0;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, type, advisory, access, holder, file;
    fields >> number >> type;
    if (type == "->") continue;  // a waiter, not a holder
    fields >> advisory >> access >> holder >> file;
    if (type != kind || file.substr(file.rfind(':') + 1) != std::to_string(inode)) continue;
    if (kind == "POSIX" && holder != std::to_string(pid)) continue;
    ++found;
  }
  return found;
}

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// What the sqlite3 shell prints for `sql` on `tree`, run as its own process
// that ends before this returns.
std::string outside_sqlite3(const fs::path& tree, const std::string& sql) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execlp("sqlite3", "sqlite3", tree.c_str(), sql.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sql;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class TreeHoldLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "other");
    fs::create_directories(tree.parent_path());
    auto made = store::create_tree(tree.string(), "Locks");
    ASSERT_TRUE(made) << made.error().text();
    ASSERT_TRUE(store::checkpoint_and_close(std::move(*made)));
  }

  backup::testing::TempDir dir;
  const fs::path tree = dir / "trees" / "locks.qvl";
};

TEST_F(TreeHoldLocks, AnOutsideReaderAfterEachStepLeavesEveryEditInTheFile) {
  RunningProgram program({dir / "home", dir / "bin", {}, {}});
  const ProgramSession page(program);
  ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(page.call("create_person_quick", {{"given", "Early"}, {"surname", "Person"}, {"sex", "U"}}).status, 200);

  struct Step {
    const char* what;
    const char* command;
    json args;
  };
  const std::vector<Step> steps = {
      {"the open", "tree_info", json::object()},
      {"a reopen in the same window", "open_tree", {{"path", tree.string()}}},
      {"a backup into another folder",
       "backup_create",
       {{"outPath", (dir / "other" / "locks backup.qvlbak").string()}, {"includeMedia", true}}},
      {"an export into another folder",
       "export_gedcom",
       {{"path", (dir / "other" / "locks.ged").string()}, {"version", "7.0"}}},
      {"a save", "save_tree", json::object()},
  };
  int persons = 5;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto done = page.call(step.command, step.args);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_GE(locks_on(inode_of(tree), "POSIX", program.pid()), 1) << "SQLite's locks are gone";
    EXPECT_EQ(outside_sqlite3(tree, "SELECT COUNT(*) FROM person"), std::to_string(persons));
    EXPECT_TRUE(fs::exists(tree.string() + "-wal")) << "the outside reader deleted the live log";
    ASSERT_EQ(page.call("create_person_quick", {{"given", "Later"}, {"surname", "Person"}, {"sex", "U"}}).status, 200);
    ++persons;
  }

  program.kill_now();
  EXPECT_EQ(outside_sqlite3(tree, "SELECT COUNT(*) FROM person"), std::to_string(persons));
  EXPECT_EQ(outside_sqlite3(tree, "PRAGMA integrity_check"), "ok");
}

TEST_F(TreeHoldLocks, TheHoldGoesWithTheLastWindowOfTheTree) {
  RunningProgram program({dir / "home", dir / "bin", {}, {}});
  const ProgramSession page(program);
  // A second window keeps the program running when the first one goes.
  const ProgramSession other = page.another_window();
  ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
  ASSERT_EQ(locks_on(inode_of(tree), "OFDLCK", 0), 1);

  ASSERT_EQ(page.close_window(), 204);
  // The close steps may read the tree once more after the window has gone,
  // so the hold is seen going, not asked for once.
  const auto until = std::chrono::steady_clock::now() + 60s;
  bool let_go = false;
  while (!let_go && std::chrono::steady_clock::now() < until) {
    let_go = locks_on(inode_of(tree), "OFDLCK", 0) == 0;
    if (!let_go) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(let_go) << "the closed window's tree is still held";
  EXPECT_EQ(other.call("open_tree", {{"path", tree.string()}}).status, 200);
}

}  // namespace
}  // namespace qvl::app::host
