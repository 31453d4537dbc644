// The backups that run around a window's tree: on close (due or not), at
// exit for every open tree, the record of a manual backup, and the lock
// order shared by a tick, a close and a manual record running at once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "shell/state_test_support.hpp"
#include "backup_test_support.hpp"
#include "qvl/app/backup/manual_record.hpp"
#include "qvl/app/backup/policy.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::app::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class WindowBackups : public ::testing::Test {
 protected:
  void SetUp() override {
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "appdata"; });
  }
  // Opens a new tree "<name>/<name>.qvl" in the window and gives its path.
  fs::path open(std::string_view label, const std::string& name) {
    const fs::path path = dir / name / (name + ".qvl");
    fs::create_directories(path.parent_path());
    app::testing::open_in_window(state, label, testing::make_tree(path), path);
    return path;
  }
  void set_prefs(std::string_view text) {
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed);
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) {
      data.user_prefs.clear();
      for (auto it = parsed->begin(); it != parsed->end(); ++it) data.user_prefs.emplace(it.key(), it.value());
    });
  }
  // One edit of the window's tree, made under its lock as a command would.
  void edit(std::string_view label) {
    WindowScope scope(label);
    auto tree = lock_open_tree(state);
    ASSERT_TRUE(tree);
    testing::exec(tree->document(), "INSERT INTO change_log (entity, action) VALUES ('edit', 'x')");
  }
  app_data::TreeBackupStatus status_of(const fs::path& tree_path) {
    return app::testing::with_app_data(state, [&](app_data::AppDataState& data) {
      return app_data::backup_status_for_tree(data, tree_path.string());
    });
  }
  static std::vector<std::string> backups_beside(const fs::path& tree_path) {
    std::error_code error;
    if (!fs::is_directory(tree_path.parent_path() / "backups", error)) return {};
    return testing::folder_names(tree_path.parent_path() / "backups");
  }
  // Counts the backup runs that start writing an archive.
  BackupFaults counting(int& runs) {
    return [&runs](BackupStep step) {
      if (step == BackupStep::CreateArchive) ++runs;
      return std::error_code();
    };
  }

  TempDir dir;
  AppState state;
};

TEST_F(WindowBackups, OnCloseBacksUpOnlyWhatChangedAndWhatThePreferencesAllow) {
  const fs::path smith = open("main", "Smith");
  close_backup_for_window("main", state);
  ASSERT_EQ(backups_beside(smith).size(), 1u);
  const auto first = status_of(smith);
  ASSERT_TRUE(first.last && first.last->ok) << (first.last ? first.last->error.value_or("") : "no record");
  EXPECT_EQ(first.last->reason, "close");
  EXPECT_EQ(first.last->kind, "auto");
  EXPECT_EQ(first.last_success, first.last);

  // Unchanged since that backup, whose file exists: not again.
  close_backup_for_window("main", state);
  EXPECT_EQ(backups_beside(smith).size(), 1u);
  EXPECT_EQ(status_of(smith), first);

  struct Case {
    const char* prefs;
    std::size_t backups_after;  // after one edit and one close
  };
  const Case cases[] = {
      {R"({"backup.onClose":false,"backup.intervalMinutes":1,"backup.afterEdits":1})", 1},
      {R"({"backup.auto":false})", 1},
      {R"({"backup.auto":true,"backup.onClose":true})", 2},
  };
  for (const auto& c : cases) {
    set_prefs(c.prefs);
    edit("main");
    close_backup_for_window("main", state);
    EXPECT_EQ(backups_beside(smith).size(), c.backups_after) << c.prefs;
  }
  EXPECT_NE(status_of(smith).change_id, first.change_id);
}

TEST_F(WindowBackups, OnCloseNeedsAPathAndUnpoisonedLocks) {
  int runs = 0;
  // A tree whose slot has no path: nothing to name the backup after.
  {
    const fs::path path = dir / "Loose.qvl";
    auto slot = state.windows.tree_slot_for_label("tree-1");
    slot->document.lock()->emplace(testing::make_tree(path));
    close_backup_for_window("tree-1", state, counting(runs));
  }
  // A poisoned path lock, then a poisoned tree lock.
  const fs::path smith = open("tree-2", "Smith");
  app::testing::poison(state.windows.tree_slot_for_label("tree-2")->path);
  close_backup_for_window("tree-2", state, counting(runs));
  const fs::path jones = open("tree-3", "Jones");
  app::testing::poison(state.windows.tree_slot_for_label("tree-3")->document);
  close_backup_for_window("tree-3", state, counting(runs));
  // A window without a tree.
  close_backup_for_window("tree-4", state, counting(runs));

  EXPECT_EQ(runs, 0);
  EXPECT_EQ(status_of(smith), app_data::TreeBackupStatus{});
  EXPECT_EQ(status_of(jones), app_data::TreeBackupStatus{});
}

TEST_F(WindowBackups, AFailedCloseBackupIsRecordedAndSwallowed) {
  const fs::path smith = open("main", "Smith");
  auto full_disk = [](BackupStep step) {
    return step == BackupStep::AddTree ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
  };
  WindowScope scope("main");
  auto tree = lock_open_tree(state);
  ASSERT_TRUE(tree);
  auto_backup_on_close(state, tree->document(), full_disk);
  const auto status = status_of(smith);
  ASSERT_TRUE(status.last);
  EXPECT_FALSE(status.last->ok);
  EXPECT_TRUE(status.last->error && status.last->error->starts_with("Automatic backup failed: "));
  EXPECT_FALSE(status.last_success);
  EXPECT_TRUE(backups_beside(smith).empty());
}

TEST_F(WindowBackups, AtExitEachOpenTreeIsBackedUpOnce) {
  const fs::path smith = open("main", "Smith");
  state.windows.share_window_tree("main", "tree-1");
  const fs::path jones = open("tree-2", "Jones");
  state.windows.tree_slot_for_label("tree-3");  // a window without a tree

  int runs = 0;
  auto_backup_open_trees_at_exit(state, counting(runs));
  EXPECT_EQ(runs, 2);
  for (const auto& path : {smith, jones}) {
    EXPECT_EQ(backups_beside(path).size(), 1u) << path;
    const auto status = status_of(path);
    ASSERT_TRUE(status.last_success) << path;
    EXPECT_EQ(status.last_success->reason, "close");
  }
  // Both trees stay open and no scope is left behind.
  EXPECT_EQ(state.windows.window_per_open_tree(), (std::vector<std::string>{"main", "tree-2"}));
  EXPECT_EQ(window_scope_label(), std::nullopt);
}

TEST_F(WindowBackups, AManualBackupIsRecordedForTheCallingWindowsTree) {
  const fs::path smith = open("main", "Smith");
  state.windows.share_window_tree("main", "tree-1");
  close_backup_for_window("main", state);
  const auto automatic = status_of(smith);
  ASSERT_TRUE(automatic.last_success);
  edit("main");

  WindowScope scope("tree-1");
  // The path is recorded as given, not normalised.
  fs::create_directories(dir / "out");
  const std::string given = (dir / "out" / ".." / "manual.qvlb").string();
  {
    auto tree = lock_open_tree(state);
    ASSERT_TRUE(tree);
    auto outcome = write_manual_backup(tree->document(), smith, given, false);
    ASSERT_TRUE(outcome) << outcome.error();
    record_manual_backup(state, given, outcome);
  }
  auto status = status_of(smith);
  ASSERT_TRUE(status.last);
  const app_data::BackupRecord success{status.last->time, true, "manual", "manual", given, std::nullopt, {}};
  EXPECT_EQ(status.last, success);
  EXPECT_EQ(status.last_success, success);
  EXPECT_GE(success.time, automatic.last_success->time);
  // The automatic signature stays: the edit count runs on, the interval restarts.
  EXPECT_EQ(status.modified_at, automatic.modified_at);
  EXPECT_EQ(status.change_id, automatic.change_id);
  {
    auto tree = lock_open_tree(state);
    BackupPrefs interval;
    interval.interval_minutes = 1;
    EXPECT_EQ(backup_due_reason(tree->document(), interval, status, false, success.time + 30), std::nullopt);
    BackupPrefs edits;
    edits.after_edits = 1;
    EXPECT_EQ(backup_due_reason(tree->document(), edits, status, false, success.time), "edits");
  }

  record_manual_backup(state, "/elsewhere/x.qvlb", std::unexpected(std::string("Backup failed while writing tree.db")));
  status = status_of(smith);
  ASSERT_TRUE(status.last);
  EXPECT_EQ(
      status.last,
      (app_data::BackupRecord{
          status.last->time, false, "manual", "manual", std::nullopt, "Backup failed while writing tree.db", {}}));
  EXPECT_EQ(status.last_success, success);

  // Nothing is recorded without a path, or with a poisoned lock.
  const auto before =
      app::testing::with_app_data(state, [](app_data::AppDataState& data) { return data.tree_backups; });
  {
    WindowScope empty("tree-7");
    record_manual_backup(state, given, std::unexpected(std::string("x")));
  }
  app::testing::poison(state.windows.tree_slot_for_label("tree-1")->path);
  record_manual_backup(state, given, std::unexpected(std::string("x")));
  EXPECT_EQ(app::testing::with_app_data(state, [](app_data::AppDataState& data) { return data.tree_backups; }), before);
  WindowScope other("tree-2");
  open("tree-2", "Jones");
  app::testing::poison(state.app_data);
  record_manual_backup(state, given, std::unexpected(std::string("x")));
  auto held = state.app_data.lock();
  EXPECT_EQ(held->tree_backups, before);
}

// A tick, a manual record and a close of one shared tree, and status reads,
// all at once from four threads. Each takes the tree, then the path, then
// the app-data record, so they finish; a wrong order would hang here.
TEST_F(WindowBackups, TickCloseAndManualRecordRaceWithoutDeadlock) {
  const fs::path smith = open("main", "Smith");
  state.windows.share_window_tree("main", "tree-1");
  set_prefs(R"({"backup.intervalMinutes":1,"backup.keep":2})");
  constexpr int rounds = 3;

  std::thread tick([&] {
    WindowScope scope("main");
    for (int i = 0; i < rounds; ++i) {
      auto tree = lock_open_tree(state);
      ASSERT_TRUE(tree);
      auto path = copy_window_tree_path(state);
      ASSERT_TRUE(path);
      auto record = run_backup_tick(state, tree->document(), *path, false, "now");
      EXPECT_TRUE(record && record->ok) << (record ? record->error.value_or("") : "no record");
    }
  });
  std::thread close([&] {
    for (int i = 0; i < rounds; ++i) {
      edit("tree-1");
      close_backup_for_window("tree-1", state);
    }
  });
  std::thread manual([&] {
    WindowScope scope("tree-1");
    for (int i = 0; i < rounds * 10; ++i)
      record_manual_backup(state, "/nowhere/m.qvlb", std::unexpected(std::string("not written")));
  });
  std::thread reader([&] {
    for (int i = 0; i < rounds * 10; ++i) {
      (void)status_of(smith);
      (void)state.windows.window_per_open_tree();
      (void)state.windows.windows_sharing_tree("main");
    }
  });
  for (auto* thread : {&tick, &close, &manual, &reader}) thread->join();

  EXPECT_FALSE(state.app_data.is_poisoned());
  const auto status = status_of(smith);
  ASSERT_TRUE(status.last_success);
  EXPECT_EQ(status.last_success->kind, "auto");
  // Pruned to keep 2, and the one just written: within one second it may
  // take a number freed by an earlier pruning and sort below those two.
  EXPECT_LE(backups_beside(smith).size(), 3u);
}

}  // namespace
}  // namespace qvl::app::backup
