// The automatic-backup preferences, the due rule and the tick with its
// recording in the backup status.
#include "qvl/app/backup/policy.hpp"

#include <nlohmann/json.hpp>

#include "backup_test_support.hpp"
#include "shell/state_test_support.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::app::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Follows automatic backups from stored preferences to a recorded result. prefs_from turns a JSON
// object into the preference map, read_backup_prefs makes checked settings of it,
// backup_due_reason weighs those against the last status and the tree's change signature, and
// run_backup_tick joins the steps and stores the outcome in the app data. The due-rule tests pass
// the time in, so limits can be hit to the second. The tick tests work on a real AppState, whose
// app data is reached through a lock that can be poisoned.
app_data::UserPreferences prefs_from(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  app_data::UserPreferences out;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) out.emplace(it.key(), it.value());
  return out;
}

TEST(BackupPrefsReading, DefaultsClampsAndWrongKinds) {
  EXPECT_EQ(read_backup_prefs({}), BackupPrefs{});
  struct Case {
    const char* text;
    BackupPrefs expected;
  };
  // Expected values start from the defaults and change only what the case should change, so the
  // other fields are checked as well. Here keep 0 rises to 1, 5000 minutes fall to 1440 (one day)
  // and 100001 edits fall to 100000.
  BackupPrefs clamped;
  clamped.keep = 1;
  clamped.interval_minutes = 1440;
  clamped.after_edits = 100000;
  BackupPrefs high;
  high.keep = 100;
  high.folder = "/backups/here";
  high.include_media = true;
  high.enabled = false;
  BackupPrefs off_close;
  off_close.on_close = false;
  off_close.interval_minutes = 30;
  // A value of the wrong kind gives the default and is not converted: 30.0 and 1e2 are whole but
  // written as floating point, "7" and "false" are strings, and 0 is no boolean. The folder loses
  // the blanks around it, and an unknown key is ignored.
  const Case cases[] = {
      {R"({"backup.keep":0,"backup.intervalMinutes":5000,"backup.afterEdits":100001})", clamped},
      {R"({"backup.keep":250,"backup.folder":"  /backups/here \t","backup.includeMedia":true,"backup.auto":false})",
       high},
      {R"({"backup.intervalMinutes":-5,"backup.afterEdits":30.5,"backup.keep":"7"})", BackupPrefs{}},
      {R"({"backup.intervalMinutes":30.0,"backup.afterEdits":1e2,"backup.keep":null})", BackupPrefs{}},
      {R"({"backup.auto":"false","backup.onClose":0,"backup.folder":5,"backup.includeMedia":"true"})", BackupPrefs{}},
      {R"({"backup.onClose":false,"backup.intervalMinutes":30,"other.key":1})", off_close},
  };
  for (const auto& c : cases) EXPECT_EQ(read_backup_prefs(prefs_from(c.text)), c.expected) << c.text;
}

class DueRule : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.emplace(testing::make_tree(dir / "t.qvl"));
    // Stands for the last backup. The due rule looks at whether a regular file is there, so its
    // content does not matter.
    testing::write_file(dir / "last.qvlb", "x");
  }
  // The entity matters: rows of kind 'edit' count towards after_edits, while 'person' rows do not.
  void add_changes(int count, const char* entity) {
    for (int i = 0; i < count; ++i)
      testing::exec(*tree, std::string("INSERT INTO change_log (entity, action) VALUES ('") + entity + "', 'x')");
  }
  // A status whose signature matches the tree as it is now.
  app_data::TreeBackupStatus unchanged_status(std::uint64_t time) {
    const TreeChangeSignature now = tree_change_signature(*tree);
    app_data::TreeBackupStatus status;
    // The record has to name last.qvlb, because a matching signature suppresses a backup only
    // while that file exists. The time is in seconds, like the `now` handed to the rule.
    status.last_success = app_data::BackupRecord{time, true, "auto", "interval", (dir / "last.qvlb").string(), {}, {}};
    status.modified_at = now.modified_at;
    status.change_id = now.change_id;
    return status;
  }

  TempDir dir;
  std::optional<store::TreeDocument> tree;
};

TEST_F(DueRule, TriggersInTheirOrder) {
  const std::uint64_t now = 1'710'000'000;
  BackupPrefs interval;
  interval.interval_minutes = 30;
  BackupPrefs edits;
  edits.after_edits = 10;
  BackupPrefs both = interval;
  both.after_edits = 1;
  BackupPrefs disabled = both;
  disabled.enabled = false;
  BackupPrefs no_close = interval;
  no_close.on_close = false;

  // A tree never backed up is due by interval at once, with no waiting time. The default
  // preferences ask for a backup only on close, and enabled = false overrides even that.
  const app_data::TreeBackupStatus none;
  EXPECT_EQ(backup_due_reason(*tree, interval, none, false, now), "interval");
  EXPECT_EQ(backup_due_reason(*tree, BackupPrefs{}, none, false, now), std::nullopt);
  EXPECT_EQ(backup_due_reason(*tree, BackupPrefs{}, none, true, now), "close");
  EXPECT_EQ(backup_due_reason(*tree, no_close, none, true, now), std::nullopt);
  EXPECT_EQ(backup_due_reason(*tree, disabled, none, true, now), std::nullopt);

  // Take the status before adding the change; taken after it, the signature would match and
  // nothing would be due. 29 minutes have passed, so adding 60 seconds reaches exactly 30, which
  // is enough.
  app_data::TreeBackupStatus recent = unchanged_status(now - 29 * 60);
  add_changes(1, "edit");
  EXPECT_EQ(backup_due_reason(*tree, interval, recent, false, now), std::nullopt);
  EXPECT_EQ(backup_due_reason(*tree, interval, recent, false, now + 60), "interval");
  // At 30 minutes both triggers apply and the interval is the one reported; at 29 minutes only the
  // edit count does.
  EXPECT_EQ(backup_due_reason(*tree, both, recent, false, now + 60), "interval");
  EXPECT_EQ(backup_due_reason(*tree, both, recent, false, now), "edits");
  // The clock set back before the last success: elapsed is 0.
  EXPECT_EQ(backup_due_reason(*tree, interval, recent, false, now - 40 * 60), std::nullopt);

  // One edit from above plus eight makes nine, and the five person rows do not lift that to the
  // limit of 10. The next edit does, and closing then takes precedence over the edit count.
  add_changes(8, "edit");
  add_changes(5, "person");
  EXPECT_EQ(backup_due_reason(*tree, edits, recent, false, now), std::nullopt);  // nine edits
  add_changes(1, "edit");
  EXPECT_EQ(backup_due_reason(*tree, edits, recent, false, now), "edits");
  EXPECT_EQ(backup_due_reason(*tree, edits, recent, true, now), "close");
}

TEST_F(DueRule, AnUnchangedTreeWithItsBackupFileIsNeverDue) {
  BackupPrefs every;
  every.interval_minutes = 1;
  every.after_edits = 1;
  // A success at time 0 puts the interval long past, so only the unchanged signature and the
  // existing file hold the backup back.
  app_data::TreeBackupStatus status = unchanged_status(0);
  EXPECT_EQ(backup_due_reason(*tree, every, status, false, 1'710'000'000), std::nullopt);
  EXPECT_EQ(backup_due_reason(*tree, every, status, true, 1'710'000'000), std::nullopt);
  fs::remove(dir / "last.qvlb");
  EXPECT_EQ(backup_due_reason(*tree, every, status, false, 1'710'000'000), "interval");
  // A folder under the backup's name does not count as the backup.
  fs::create_directory(dir / "last.qvlb");
  EXPECT_EQ(backup_due_reason(*tree, every, status, true, 1'710'000'000), "close");
}

TEST(BackupTick, RecordsAttemptsAndSignaturesInTheStatus) {
  TempDir dir;
  auto tree = testing::make_tree(dir / "t.qvl");
  AppState state;
  const fs::path tree_path = dir / "t.qvl";
  // Reads the status afresh under the lock at each call; the key is the tree path as a string.
  auto status_now = [&] {
    return app::testing::with_app_data(state, [&](app_data::AppDataState& data) {
      return app_data::backup_status_for_tree(data, tree_path.string());
    });
  };
  auto set_prefs = [&](std::string_view text) {
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.user_prefs = prefs_from(text); });
  };

  // Without an app-data folder nothing runs, not even a forced backup.
  EXPECT_FALSE(run_backup_tick(state, tree, tree_path, false, "now"));
  app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "appdata"; });
  EXPECT_FALSE(run_backup_tick(state, tree, tree_path, false, std::nullopt));  // nothing due
  EXPECT_TRUE(
      app::testing::with_app_data(state, [](app_data::AppDataState& data) { return data.tree_backups.empty(); }));

  set_prefs(R"({"backup.auto":false})");
  // A given reason forces the backup even with automatic backups switched off, and is recorded as
  // its reason, while the kind stays "auto".
  auto forced = run_backup_tick(state, tree, tree_path, false, "now");
  ASSERT_TRUE(forced && forced->ok) << (forced ? forced->error.value_or("") : "no record");
  EXPECT_EQ(forced->reason, "now");
  EXPECT_EQ(forced->kind, "auto");
  auto status = status_now();
  EXPECT_EQ(status.last, forced);
  EXPECT_EQ(status.last_success, forced);
  // The stored signature equals the tree's present one, which is what lets a later tick see the
  // tree as unchanged.
  EXPECT_EQ(status.change_id, tree_change_signature(tree).change_id);
  EXPECT_TRUE(fs::exists(dir / "appdata" / "backup-status.json"));

  // A failing backup changes only `last` and is tried again at every tick.
  set_prefs(R"({"backup.intervalMinutes":1})");
  // A plain file where the backup folder should be makes the backup fail. The folder is set after
  // set_prefs, which replaces the whole preference map and would drop it.
  testing::write_file(dir / "blocker", "x");
  app::testing::with_app_data(
      state, [&](app_data::AppDataState& data) { data.user_prefs["backup.folder"] = (dir / "blocker").string(); });
  // Without a new change the tree would still match the forced backup and no attempt would be
  // made.
  testing::exec(tree, "INSERT INTO change_log (entity, action) VALUES ('edit', 'x')");
  // The second round shows that a failure does not mark the tree as backed up: it is due again,
  // and last_success still holds the forced record.
  for (int i = 0; i < 2; ++i) {
    auto failed = run_backup_tick(state, tree, tree_path, true, std::nullopt);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok);
    EXPECT_EQ(failed->reason, "close");
    status = status_now();
    EXPECT_EQ(status.last, failed);
    EXPECT_EQ(status.last_success, forced);
  }
}

TEST(BackupTick, APoisonedAppDataLockStopsOrSkipsTheRecording) {
  TempDir dir;
  auto tree = testing::make_tree(dir / "t.qvl");
  const fs::path tree_path = dir / "t.qvl";

  // Poisoned before the tick: nothing is attempted, not even when forced.
  {
    AppState state;
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "appdata"; });
    app::testing::poison(state.app_data);
    EXPECT_FALSE(run_backup_tick(state, tree, tree_path, false, "now"));
    EXPECT_FALSE(fs::exists(dir / "backups"));
  }
  // Poisoned while the backup runs: the record comes back unrecorded.
  AppState state;
  app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "appdata"; });
  // The hook poisons the lock at the Sync step, after the tick has read its preferences, and
  // returns an empty error code so that the backup itself carries on.
  auto poison_during_backup = [&](BackupStep step) {
    if (step == BackupStep::Sync) app::testing::poison(state.app_data);
    return std::error_code();
  };
  auto record = run_backup_tick(state, tree, tree_path, false, "now", poison_during_backup);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->ok) << record->error.value_or("");
  EXPECT_TRUE(record->path && fs::is_regular_file(*record->path));
  // Locking a poisoned state still gives access to the data, so the test can see that neither the
  // memory nor the status file received the record.
  auto held = state.app_data.lock();
  EXPECT_TRUE(held.poisoned());
  EXPECT_TRUE(held->tree_backups.empty());
  EXPECT_FALSE(fs::exists(dir / "appdata" / "backup-status.json"));
}

}  // namespace
}  // namespace qvl::app::backup
