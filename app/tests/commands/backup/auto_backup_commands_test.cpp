// The automatic backup commands through the command table: the backup on
// demand whatever the policy says, the tick that finds nothing due after it,
// pruning to the number kept, and the status that lists verified backups
// and shows a damaged one among the unverified.
#include "qvl/app/commands/backup/auto_backup_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::app::commands::testing {
namespace {

class AutoBackupCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    add_person("Ann", "Smith");
    set_prefs(R"({"backup.auto":false,"backup.keep":1})");
  }

  void set_prefs(std::string_view text) {
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed);
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) {
      data.data_folder = at("appdata");
      data.user_prefs.clear();
      for (auto it = parsed->begin(); it != parsed->end(); ++it) data.user_prefs.emplace(it.key(), it.value());
    });
  }

  json::Value run(const std::string& command) { return json::Value::parse(call(command)); }
};

TEST_F(AutoBackupCommands, NowRunsWhateverThePolicySaysAndPrunes) {
  auto first = run("auto_backup_now");
  EXPECT_EQ(first["ok"], true);
  EXPECT_EQ(first["kind"], "auto");
  EXPECT_EQ(first["reason"], "now");
  EXPECT_EQ(run("auto_backup_tick"), nullptr);  // automatic backups are off

  add_person("Bob", "Smith");
  auto second = run("auto_backup_now");
  EXPECT_EQ(second["pruned"], json::Value::array({first["path"]}));  // one kept
  EXPECT_FALSE(fs::exists(first["path"].get<std::string>()));

  auto status = run("backup_status");
  EXPECT_EQ(status["folder"], at("backups").string());
  EXPECT_EQ(status["auto_backups"], json::Value::array({second["path"]}));
  EXPECT_EQ(status["last"], second);
  EXPECT_EQ(status["unverified_backups"], json::Value::array());
  EXPECT_EQ(status["prefs"]["enabled"], false);
}

TEST_F(AutoBackupCommands, TheTickFindsNothingDueRightAfterABackup) {
  set_prefs(R"({"backup.auto":true,"backup.afterEdits":1,"backup.intervalMinutes":1})");
  EXPECT_EQ(run("auto_backup_now")["ok"], true);
  EXPECT_EQ(run("auto_backup_tick"), nullptr);  // the tree is unchanged since
}

TEST_F(AutoBackupCommands, TheStatusListsOnlyBackupsThatVerifyAndShowsDamagedOnes) {
  const std::string path = run("auto_backup_now")["path"];
  EXPECT_EQ(run("backup_status")["auto_backups"], json::Value::array({path}));
  // A damaged file under the tree's backup name is no backup any more, and
  // the user is told so.
  backup::testing::write_file(path, "no longer an archive");
  auto status = run("backup_status");
  EXPECT_EQ(status["auto_backups"], json::Value::array());
  EXPECT_EQ(status["unverified_backups"],
            json::Value::array({json::Value{
                {"path", path},
                {"reason", "could not verify the backup: not a ZIP archive (missing end-of-central-directory)"}}}));
}

TEST_F(AutoBackupCommands, WithoutTreeOrAppDataFolder) {
  app::testing::with_app_data(state, [](app_data::AppDataState& data) { data.data_folder.reset(); });
  EXPECT_EQ(call("auto_backup_now"), "error: App data folder unavailable");
  EXPECT_EQ(call("auto_backup_tick"), "null");
  unload_tree();
  for (const char* command : {"auto_backup_now", "auto_backup_tick", "backup_status"})
    EXPECT_EQ(call(command), "error: no tree is open") << command;
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

}  // namespace
}  // namespace qvl::app::commands::testing
