// Writers killed in a folder of their own, across real processes: the
// program runs a manual backup, an export, a Save As with media and a
// restore with media, each into another folder, and is killed with SIGKILL
// while the run has written part of its files; the next start of the
// program removes every one of them, found through the staging journal.
// And a writer that is only stopped keeps its files through the sweep of
// a start beside it, then finishes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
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

// Waits until `condition` holds, as long as `limit`; gives whether it did.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

class KilledWriters : public ::testing::Test {
 protected:
  // A tree of 2,000 persons with four pictures of 6 MB beside it, large
  // enough that each writer is caught half-way.
  void SetUp() override {
    for (const char* folder : {"home", "bin", "trees/media", "archives", "other"})
      fs::create_directories(dir / folder);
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

  backup::testing::TempDir dir;
  const fs::path tree = dir / "trees" / "writers.qvl";
  const fs::path journal = dir / "home" / "data" / "org.quorvel.app" / "staging";
};

TEST_F(KilledWriters, TheNextStartRemovesWhatEachKilledWriterLeftInAnotherFolder) {
  struct Writer {
    const char* what;
    const char* command;
    json args;
    fs::path folder;       // where it writes
    fs::path caught_when;  // holds a file once the run is half-way
  };
  const fs::path archive = dir / "archives" / "full.qvlbak";
  const std::vector<Writer> writers = {
      {"a manual backup",
       "backup_create",
       {{"outPath", (dir / "other/backup/writers.qvlbak").string()}, {"includeMedia", true}},
       dir / "other/backup",
       dir / "other/backup"},
      {"an export",
       "export_gedcom",
       {{"path", (dir / "other/export/writers.ged").string()}, {"version", "5.5.1"}},
       dir / "other/export",
       dir / "other/export"},
      {"a Save As with media",
       "save_tree_as",
       {{"destPath", (dir / "other/copy/writers.qvl").string()}},
       dir / "other/copy",
       dir / "other/copy/media"},
      {"a restore with media",
       "backup_restore",
       {{"backupPath", archive.string()},
        {"destTreePath", (dir / "other/restore/writers.qvl").string()},
        {"includeMedia", true}},
       dir / "other/restore",
       dir / "other/restore/media"},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.what);
    fs::create_directories(writer.folder);
    RunningProgram program = start();
    const ProgramSession page(program);
    ASSERT_EQ(page.call("open_tree", {{"path", tree.string()}}).status, 200);
    if (!fs::exists(archive)) {
      const auto made = page.call("backup_create", {{"outPath", archive.string()}, {"includeMedia", true}});
      ASSERT_EQ(made.status, 200) << made.body;
    }
    auto answer = std::async(std::launch::async, [page, &writer] { return page.call(writer.command, writer.args); });
    const bool caught = wait_until([&] { return !written_under(writer.caught_when).empty(); }, 60s);
    program.kill_now();
    ASSERT_TRUE(caught) << "the run never began";
    const BridgeAnswer ended = answer.get();
    ASSERT_EQ(ended.status, 0) << "the run finished before the kill: " << ended.body;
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
  // Stopped, the writer holds its files as a running one does.
  ASSERT_EQ(kill(writer.pid(), SIGSTOP), 0);
  int stopped = 0;
  ASSERT_EQ(waitpid(writer.pid(), &stopped, WUNTRACED), writer.pid());
  ASSERT_TRUE(WIFSTOPPED(stopped));
  const std::vector<fs::path> written = files_under(folder);
  const std::vector<fs::path> noted = files_under(journal);
  ASSERT_FALSE(written.empty());
  ASSERT_FALSE(noted.empty()) << "the staged file was not noted";
  {
    RunningProgram beside = start();
    const ProgramSession other(beside);
    EXPECT_EQ(other.call("recent_trees").status, 200);
    EXPECT_EQ(files_under(folder), written) << "the sweep took a live writer's file";
    EXPECT_EQ(files_under(journal), noted);
  }
  ASSERT_EQ(kill(writer.pid(), SIGCONT), 0);
  const BridgeAnswer done = answer.get();
  EXPECT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(files_under(folder), std::vector<fs::path>{target});
  EXPECT_TRUE(files_under(journal).empty()) << listed(files_under(journal));
}

}  // namespace
}  // namespace qvl::app::host
