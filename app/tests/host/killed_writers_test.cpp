// Writers killed in a folder of their own, across real processes: the
// program runs a manual backup, an export, a Save As with media and a
// restore with media, each into another folder, and is killed with SIGKILL
// while the run has written part of its files; the next start of the
// program removes every one of them, found through the staging journal.
// And a writer that is only stopped keeps its files through the sweep of
// a start beside it, then finishes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>

#include <chrono>
#include <fstream>
#include <cstdio>
#include <functional>
#include <memory>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "qvl/core/file_descriptor.hpp"
#include "host/program_session.hpp"
#include "host/running_program.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/media/media_item.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::BridgeAnswer;
using testing::ProgramSession;
using testing::RunningProgram;

// The regular files below `folder`, its sub-folders included.
std::vector<fs::path> files_under(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) files.push_back(it->path());
  return files;
}

std::string listed(const std::vector<fs::path>& files) {
  std::string text;
  for (const auto& file : files) text += "\n  " + file.string();
  return text;
}

// The files below `folder` that a writer stages or publishes: the short
// probe of whether the folder may be written is left out.
std::vector<fs::path> written_under(const fs::path& folder) {
  std::vector<fs::path> written;
  for (auto& file : files_under(folder))
    if (!file.filename().string().starts_with(".quorvel-write-test-")) written.push_back(std::move(file));
  return written;
}

// The files below `folder` that a writer holds locked, in order. A file
// caught between its creation and its writer's lock is not held yet: a
// sweep may take it, and its writer then makes another.
std::vector<fs::path> held_under(const fs::path& folder) {
  std::vector<fs::path> held;
  for (auto& file : files_under(folder)) {
    core::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) held.push_back(std::move(file));
  }
  std::sort(held.begin(), held.end());
  return held;
}

bool all_still_there(const std::vector<fs::path>& files) {
  return std::all_of(files.begin(), files.end(), [](const fs::path& file) { return fs::exists(file); });
}

// Waits until `condition` holds, as long as `limit`; gives whether it did.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

// Whether SQLite's integrity check passes on the tree at `path`, read by a
// connection of this process.
std::string integrity_of(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

class KilledWriters : public ::testing::Test {
 protected:
  // A tree of 2,000 persons with four pictures of 6 MB beside it, large
  // enough that each writer is caught half-way.
  void SetUp() override {
    for (const char* folder : {"home", "bin", "trees/media", "archives", "other"}) fs::create_directories(dir / folder);
    auto made = store::create_tree(tree.string(), "Writers");
    ASSERT_TRUE(made) << made.error().text();
    std::string gedcom = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    for (int i = 1; i <= 2000; ++i)
      gedcom += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Given" + std::to_string(i) + " /Writer/\n1 BIRT\n2 DATE " +
                std::to_string(1700 + i % 300) + "\n2 PLAC Town" + std::to_string(i % 50) + "\n";
    backup::testing::write_file(dir / "people.ged", gedcom + "0 TRLR\n");
    auto imported = migrate::import_gedcom_file(*made, (dir / "people.ged").string());
    ASSERT_TRUE(imported) << imported.error();
    std::mt19937_64 random(69);
    std::vector<std::uint64_t> noise(6 * 1024 * 1024 / sizeof(std::uint64_t));
    for (int picture = 1; picture <= 4; ++picture) {
      for (auto& word : noise) word = random();
      const std::string name = "media/picture-" + std::to_string(picture) + ".jpg";
      std::ofstream(dir / "trees" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size() * 8));
      ASSERT_TRUE(store::insert_media_item(*made, name, std::nullopt));
    }
    ASSERT_TRUE(store::checkpoint_and_close(std::move(*made)));
  }

  RunningProgram start() { return RunningProgram({dir / "home", dir / "bin", {}, {}}); }

  // One writer of the tree into a folder of its own.
  struct Writer {
    const char* what;      // for the messages
    const char* command;   // its command
    json args;             // and arguments
    fs::path folder;       // where it writes
    fs::path caught_when;  // holds a file once the run is half-way
    fs::path target;       // what it publishes
  };

  // A manual backup, an export, a Save As with media and a restore with
  // media (of `archive`, made first), each into another folder.
  std::vector<Writer> other_folder_writers() const {
    const fs::path other = dir / "other";
    return {
        {"a manual backup", "backup_create",
         json{{"outPath", (other / "backup/writers.qvlbak").string()}, {"includeMedia", true}}, other / "backup",
         other / "backup", other / "backup/writers.qvlbak"},
        {"an export", "export_gedcom", json{{"path", (other / "export/writers.ged").string()}, {"version", "5.5.1"}},
         other / "export", other / "export", other / "export/writers.ged"},
        {"a Save As with media", "save_tree_as", json{{"destPath", (other / "copy/writers.qvl").string()}},
         other / "copy", other / "copy/media", other / "copy/writers.qvl"},
        {"a restore with media", "backup_restore",
         json{{"backupPath", archive.string()},
              {"destTreePath", (other / "restore/writers.qvl").string()},
              {"includeMedia", true}},
         other / "restore", other / "restore/media", other / "restore/writers.qvl"},
    };
  }

  // Makes `archive` through `page` unless it is there.
  void make_archive(const ProgramSession& page) const {
    if (fs::exists(archive)) return;
    const auto made = page.call("backup_create", {{"outPath", archive.string()}, {"includeMedia", true}});
    ASSERT_EQ(made.status, 200) << made.body;
  }

  backup::testing::TempDir dir;
  const fs::path tree = dir / "trees" / "writers.qvl";
  const fs::path journal = dir / "home" / "data" / "org.quorvel.app" / "staging";
  const fs::path archive = dir / "archives" / "full.qvlbak";
};

TEST_F(KilledWriters, TheNextStartRemovesWhatEachKilledWriterLeftInAnotherFolder) {
  const std::vector<Writer> writers = other_folder_writers();
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.what);
    // A busy machine may let a run's last steps (an export's file is
    // written whole at its end) finish before the kill lands: such a run
    // is tried again.
    bool killed_half_way = false;
    for (int attempt = 0; attempt < 5 && !killed_half_way; ++attempt) {
      fs::remove_all(writer.folder);
      fs::create_directories(writer.folder);
      RunningProgram program = start();
      const ProgramSession page(program);
      ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
      ASSERT_NO_FATAL_FAILURE(make_archive(page));
      auto answer = std::async(std::launch::async, [page, &writer] { return page.call(writer.command, writer.args); });
      const bool caught = wait_until([&] { return !written_under(writer.caught_when).empty(); }, 60s);
      program.kill_now();
      ASSERT_TRUE(caught) << "the run never began";
      killed_half_way = answer.get().status == 0 && !fs::exists(writer.target);
    }
    ASSERT_TRUE(killed_half_way) << "every run finished before its kill";
    EXPECT_FALSE(files_under(writer.folder).empty()) << "the killed run left nothing";
  }

  RunningProgram next = start();
  const ProgramSession page(next);
  // The first window's calls come after the start's setup, its sweep included.
  ASSERT_EQ(page.call("recent_trees").status, 200);
  for (const Writer& writer : writers)
    EXPECT_TRUE(files_under(writer.folder).empty()) << writer.what << " left:" << listed(files_under(writer.folder));
  EXPECT_TRUE(files_under(journal).empty()) << listed(files_under(journal));
  EXPECT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
}

TEST_F(KilledWriters, ALiveWritersFilesOutlastTheSweepOfAStartBesideIt) {
  const fs::path folder = dir / "other" / "backup";
  const fs::path target = folder / "writers.qvlbak";
  fs::create_directories(folder);
  // Declared first, so that a failed check kills the writer before the
  // call is waited for.
  std::future<BridgeAnswer> answer;
  RunningProgram writer = start();
  const ProgramSession page(writer);
  ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
  answer = std::async(std::launch::async, [page, target] {
    return page.call("backup_create", {{"outPath", target.string()}, {"includeMedia", true}});
  });
  ASSERT_TRUE(wait_until([&] { return !written_under(folder).empty(); }, 60s));
  // Stopped, the writer holds its files as a running one does; stopped
  // before it has locked both its staged file and its journal entry, it
  // goes on a moment and is stopped again.
  std::vector<fs::path> written, noted;
  bool stopped_holding = false;
  for (int attempt = 0; attempt < 100 && !stopped_holding; ++attempt) {
    if (attempt > 0) {
      ASSERT_EQ(kill(writer.pid(), SIGCONT), 0);
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(kill(writer.pid(), SIGSTOP), 0);
    int stopped = 0;
    ASSERT_EQ(waitpid(writer.pid(), &stopped, WUNTRACED), writer.pid());
    ASSERT_TRUE(WIFSTOPPED(stopped));
    written = held_under(folder);
    noted = held_under(journal);
    stopped_holding = !written.empty() && !noted.empty();
  }
  ASSERT_TRUE(stopped_holding) << "the writer was never stopped holding its staged file and its entry";
  {
    RunningProgram beside = start();
    const ProgramSession other(beside);
    EXPECT_EQ(other.call("recent_trees").status, 200);
    EXPECT_TRUE(all_still_there(written)) << "the sweep took a live writer's file of" << listed(written);
    EXPECT_TRUE(all_still_there(noted)) << "the sweep took a live writer's entry of" << listed(noted);
  }
  ASSERT_EQ(kill(writer.pid(), SIGCONT), 0);
  const BridgeAnswer done = answer.get();
  EXPECT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(files_under(folder), std::vector<fs::path>{target});
  EXPECT_TRUE(files_under(journal).empty()) << listed(files_under(journal));
}

// The kill sweep, too long for every run (a minute or two): each writer is
// killed with SIGKILL eleven times, at moments spread over its uninterrupted
// run and just after its first file appears, and the start after each kill
// is the start of the next round. After
// each start every file in the writer's folder that is not what a finished
// run published is counted as left, and the tree and whatever was published
// pass SQLite's integrity check. Run it with
//   app_tests --gtest_also_run_disabled_tests --gtest_filter=KilledWriters.DISABLED_KillSweep
TEST_F(KilledWriters, DISABLED_KillSweep) {
  constexpr int kills_per_writer = 11;
  int kills = 0, unfinished = 0, leaving = 0, left = 0, damaged = 0;
  // The files in the writer's folder that no finished run published: its
  // target and, for a tree, the files SQLite keeps beside it and its media;
  // and the automatic backups of a published tree (the next start reopens
  // it, and backs it up when the next round's open replaces it).
  auto unpublished = [](const Writer& writer) {
    const bool published = fs::exists(writer.target);
    std::vector<fs::path> stray;
    for (const fs::path& file : files_under(writer.folder)) {
      const std::string name = file.string();
      const bool automatic_backup =
          name.starts_with((writer.folder / "backups/").string()) && !file.filename().string().starts_with(".");
      const bool kept =
          automatic_backup || (published && (file == writer.target || name == writer.target.string() + "-wal" ||
                                             name == writer.target.string() + "-shm" ||
                                             name.starts_with((writer.folder / "media/").string())));
      if (!kept) stray.push_back(file);
    }
    return stray;
  };
  // What a round left once the start after it has run.
  auto count_round = [&](const Writer& writer) {
    for (const fs::path& file : unpublished(writer)) {
      ++left;
      std::printf("[ sweep    ] %s left %s\n", writer.what, file.c_str());
    }
    if (fs::exists(writer.target) && writer.target.extension() == ".qvl" && integrity_of(writer.target) != "ok")
      ++damaged;
    if (integrity_of(tree) != "ok") ++damaged;
    fs::remove_all(writer.folder);
    fs::create_directories(writer.folder);
  };

  // The writer of the round killed last, whose leftovers the next start sweeps.
  const Writer* swept_next = nullptr;
  auto start_and_count = [&](RunningProgram& program) {
    const ProgramSession page(program);
    EXPECT_EQ(page.call("recent_trees").status, 200);
    if (swept_next != nullptr) count_round(*swept_next);
    swept_next = nullptr;
    return page;
  };
  const std::vector<Writer> writers = other_folder_writers();
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.what);
    fs::create_directories(writer.folder);
    std::chrono::steady_clock::duration length{};
    {
      RunningProgram program = start();
      const ProgramSession page = start_and_count(program);
      ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
      ASSERT_NO_FATAL_FAILURE(make_archive(page));
      const auto begun = std::chrono::steady_clock::now();
      const BridgeAnswer done = page.call(writer.command, writer.args);
      length = std::chrono::steady_clock::now() - begun;
      ASSERT_EQ(done.status, 200) << done.body;
      std::printf("[ sweep    ] %s: %lld ms uninterrupted\n", writer.what,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(length).count()));
      program.terminate();
      EXPECT_EQ(program.exit_status(60s), 0);
    }
    fs::remove_all(writer.folder);
    fs::create_directories(writer.folder);
    const int leaving_before = leaving;
    for (int k = 1; k <= kills_per_writer; ++k) {
      RunningProgram program = start();
      const ProgramSession page = start_and_count(program);
      ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
      auto answer = std::async(std::launch::async, [page, &writer] { return page.call(writer.command, writer.args); });
      // The moment of the kill is what this sweep varies: the first kills
      // are spread over the whole run, the others come at growing delays
      // after the run's first file appears (an export writes its file only
      // at its end).
      constexpr int spread = kills_per_writer / 2 + 1;
      if (k <= spread) {
        std::this_thread::sleep_for(length * k / (spread + 1));
      } else {
        (void)wait_until([&] { return !written_under(writer.caught_when).empty(); }, 60s);
        std::this_thread::sleep_for(std::chrono::milliseconds(1) * (1 << (k - spread - 1)));
      }
      program.kill_now();
      ++kills;
      if (answer.get().status == 0) ++unfinished;
      if (!unpublished(writer).empty()) ++leaving;
      swept_next = &writer;
    }
    std::printf("[ sweep    ] %s: %d of %d kills left staged files\n", writer.what, leaving - leaving_before,
                kills_per_writer);
  }
  {
    RunningProgram program = start();
    (void)start_and_count(program);
  }
  std::printf(
      "[ sweep    ] %d kills, %d before the run answered, %d leaving staged files: %d files left after the "
      "next start, %d trees failing the integrity check\n",
      kills, unfinished, leaving, left, damaged);
  EXPECT_GE(kills, 40);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(damaged, 0);
  EXPECT_TRUE(files_under(journal).empty()) << listed(files_under(journal));
}

}  // namespace
}  // namespace qvl::app::host
