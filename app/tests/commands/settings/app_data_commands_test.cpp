// The recent-tree, launch-preference and start-up error commands: the rows
// and records they answer, what they write, the consent switches, and the
// texts of a poisoned app-data lock.
#include "qvl/app/commands/settings/app_data_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "qvl/app/app_data/records_json.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

class AppDataCommands : public CommandTest {
 protected:
  // Gives the state an app-data folder and a recent list of these paths.
  void set_recent(const std::vector<fs::path>& paths) {
    // The folder is only named here and not created, so the tests can tell by its files whether a
    // command wrote anything. Each name is the path's stem, and the fixed time keeps the JSON
    // comparable.
    app::testing::with_app_data(state, [&](auto& data) {
      data.data_folder = dir / "data";
      data.recent_list.clear();
      for (const auto& p : paths) data.recent_list.push_back({p.string(), p.stem().string(), 1700000000});
    });
  }
  // The paths are copied out in list order, so a test also sees whether a removal disturbed the
  // others.
  std::vector<std::string> recent_paths() {
    return app::testing::with_app_data(state, [](auto& data) {
      std::vector<std::string> paths;
      for (const auto& entry : data.recent_list) paths.push_back(entry.path);
      return paths;
    });
  }
  // The commands save the list here; as long as the file is absent, no command has written it.
  fs::path recent_file() { return dir / "data" / "recent-trees.json"; }
};

TEST_F(AppDataCommands, RecentTreesReportsWhichFilesExist) {
  backup::testing::write_file(dir / "Smith.qvl", "x");
  // A folder that carries a tree's name must not count as an existing tree, which the last row
  // below shows with exists false.
  fs::create_directories(dir / "Folder.qvl");
  set_recent({dir / "Smith.qvl", dir / "Gone.qvl", dir / "Folder.qvl"});
  // The middle entry loses its time, so the answer must write null for it and not a zero.
  app::testing::with_app_data(state, [](auto& data) { data.recent_list[1].opened_at.reset(); });
  auto rows = recent_trees(state);
  QVL_ASSERT_OK(rows);
  EXPECT_EQ(json::encode_compact(*rows), "[{\"path\":\"" + (dir / "Smith.qvl").string() +
                                             "\",\"name\":\"Smith\",\"exists\":true,\"opened_at\":1700000000},"
                                             "{\"path\":\"" +
                                             (dir / "Gone.qvl").string() +
                                             "\",\"name\":\"Gone\",\"exists\":false,\"opened_at\":null},"
                                             "{\"path\":\"" +
                                             (dir / "Folder.qvl").string() +
                                             "\",\"name\":\"Folder\",\"exists\":false,\"opened_at\":1700000000}]");
  EXPECT_EQ(recent_paths().size(), 3u);     // nothing removed
  EXPECT_FALSE(fs::exists(recent_file()));  // nothing written
}

TEST_F(AppDataCommands, RemoveRecentTreeBySameFile) {
  backup::testing::write_file(dir / "Smith.qvl", "x");
  // Only Smith.qvl is on the disk. The other two entries are just listed, and they must stay when
  // the first is removed.
  set_recent({dir / "Smith.qvl", dir / "smith.qvl", dir / "Jones.qvl"});

  // Unknown path: no failure, no write.
  QVL_ASSERT_OK(remove_recent_tree((dir / "Nobody.qvl").string(), state));
  EXPECT_FALSE(fs::exists(recent_file()));

  // The same file under another spelling; letter case tells files apart.
  QVL_ASSERT_OK(remove_recent_tree((dir / "." / "Smith.qvl").string(), state));
  EXPECT_EQ(recent_paths(), (std::vector<std::string>{(dir / "smith.qvl").string(), (dir / "Jones.qvl").string()}));
  EXPECT_TRUE(fs::exists(recent_file()));

  // Clearing writes an empty list and does not delete the file, which is why the file can still be
  // read back below.
  QVL_ASSERT_OK(clear_recent_trees(state));
  EXPECT_EQ(recent_paths(), std::vector<std::string>{});
  EXPECT_EQ(*app_data::read_recent_trees(backup::testing::read_file(recent_file())),
            std::vector<app_data::RecentTree>{});
}

TEST_F(AppDataCommands, SetLaunchPreferencesSwitchesConsentFirst) {
  app_data::LaunchPreferences chosen;
  chosen.share_usage_statistics = true;
  chosen.send_crash_reports = true;
  chosen.reopen_last_tree = false;

  // No app-data folder: refused, but the switches and memory follow.
  updates::set_consent(false, false);
  // The call fails because there is no folder to save in, yet both consent switches already follow
  // the choice. Someone who withdraws consent is thus obeyed even when the file cannot be written.
  EXPECT_EQ(set_launch_preferences(chosen, state).error(), "no app-data directory");
  EXPECT_TRUE(updates::usage_sharing_enabled());
  EXPECT_TRUE(updates::crash_reports_enabled());
  EXPECT_EQ(*launch_preferences(state), chosen);

  // The empty list is beside the point here; the call is made to give the state its app-data
  // folder, so that the next save succeeds.
  set_recent({});
  // Only one of the two switches is turned off, which shows that they are set independently.
  chosen.share_usage_statistics = false;
  QVL_ASSERT_OK(set_launch_preferences(chosen, state));
  EXPECT_FALSE(updates::usage_sharing_enabled());
  EXPECT_TRUE(updates::crash_reports_enabled());
  EXPECT_EQ(*app_data::read_launch_preferences(backup::testing::read_file(dir / "data" / "launch-preferences.json")),
            chosen);
  // Consent is held outside the state object, so it would carry over into later tests if it were
  // not switched off here.
  updates::set_consent(false, false);
}

TEST(LaunchPreferencesArgument, ReaderForms) {
  // Each row gives the JSON, the expected error and the expected record. An absent member keeps
  // its default, of which only the first is true, so [false] shows that a list fills the members
  // in order. An unknown member is passed over, null does not count as false, and a seventh
  // element is one too many for six members.
  const testing::ReaderCase<app_data::LaunchPreferences> cases[] = {
      {"{}", "", {true, false, false, false, false, false}},
      {"[false]", "", {false, false, false, false, false, false}},
      {"[true,true,true,true,true,true]", "", {true, true, true, true, true, true}},
      {"{\"check_for_updates\":true,\"other\":1}", "", {true, true, false, false, false, false}},
      {"{\"privacy_prompted\":null}", "invalid type: null, expected a boolean", {}},
      {"[true,true,true,true,true,true,true]", "invalid length 7, expected fewer elements in array", {}},
      {"7", "invalid type: integer `7`, expected struct LaunchPreferences", {}},
  };
  testing::expect_reads<app_data::LaunchPreferences>(cases);
}

TEST_F(AppDataCommands, StartupErrorIsTakenOnce) {
  *state.startup_error.lock() = "cannot open /t/Smith.qvl";
  // Reading the error also empties it, so the same call right after finds nothing.
  EXPECT_EQ(startup_error(state), "cannot open /t/Smith.qvl");
  EXPECT_EQ(startup_error(state), std::nullopt);
  app::testing::poison(state.startup_error);
  // This command has no error of its own to answer: a poisoned lock reads as if there were no
  // start-up error.
  EXPECT_EQ(startup_error(state), std::nullopt);
}

TEST_F(AppDataCommands, PoisonedAppDataLock) {
  app::testing::poison(state.app_data);
  // Every command that needs the app data must turn the poisoned lock into this text, whether it
  // reads or writes. The path given to the removal names no file, and that makes no difference.
  EXPECT_EQ(recent_trees(state).error(), "state poisoned");
  EXPECT_EQ(clear_recent_trees(state).error(), "state poisoned");
  EXPECT_EQ(remove_recent_tree("/t/Smith.qvl", state).error(), "state poisoned");
  EXPECT_EQ(launch_preferences(state).error(), "state poisoned");
  EXPECT_EQ(set_launch_preferences({}, state).error(), "state poisoned");
}

}  // namespace
}  // namespace qvl::app::commands
