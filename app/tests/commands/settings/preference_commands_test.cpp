// The user preference commands: the map in byte order, the limits of keys
// and values, null removing a key, all-or-nothing merging, the poisoned
// lock, and the file written without following a planted link.
#include "qvl/app/commands/settings/preference_commands.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {
namespace {

using app_data::UserPreferences;
using backup::testing::read_file;
using backup::testing::write_file;

class PreferenceCommands : public CommandTest {
 protected:
  // The base fixture is set up first. The app data then gets a folder, without which the
  // preferences would have nowhere to be saved.
  void SetUp() override {
    CommandTest::SetUp();
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = at("data"); });
  }
  fs::path file() const { return at("data/user-preferences.json"); }
};

TEST_F(PreferenceCommands, MergesWritesAndAnswersInKeyOrder) {
  // The members are given out of order, b.x before a.y, and the file must still come out sorted by
  // key.
  ASSERT_TRUE(set_user_preferences({{"b.x", 1}, {"a.y", "text"}, {"c", nlohmann::json::array()}}, state));
  EXPECT_EQ(read_file(file()), "{\n  \"a.y\": \"text\",\n  \"b.x\": 1,\n  \"c\": []\n}");
  // Null removes b.x, and for a key that was not there it is accepted without effect.
  ASSERT_TRUE(set_user_preferences({{"b.x", nullptr}, {"gone", nullptr}}, state));
  auto prefs = user_preferences(state);
  ASSERT_TRUE(prefs);
  EXPECT_EQ(*prefs, (UserPreferences{{"a.y", "text"}, {"c", nlohmann::json::array()}}));
  // An empty map is a valid call that changes nothing: the file holds the same two members
  // afterwards.
  ASSERT_TRUE(set_user_preferences({}, state));
  EXPECT_EQ(read_file(file()), "{\n  \"a.y\": \"text\",\n  \"c\": []\n}");
}

TEST_F(PreferenceCommands, ARefusedMemberAppliesNone) {
  const std::string key128(128, 'k');
  const std::string key129(129, 'k');
  const nlohmann::json value4096 = std::string(4094, 'v');  // with its quotes: 4096 bytes
  const nlohmann::json value4097 = std::string(4095, 'v');
  // Both limits are inclusive: a name of 128 bytes with a value of 4096 is accepted, and one more
  // of either is refused below. The size is that of the value's JSON text, so the two quotes
  // count.
  ASSERT_TRUE(set_user_preferences({{key128, value4096}}, state));
  struct Case {
    UserPreferences values;
    std::string text;
  };
  // In the first and last row a valid "a" sorts before the refused member, so a merge that applied
  // members one at a time would already have stored it.
  const Case cases[] = {
      {{{"a", 1}, {key129, 2}}, "Invalid preference name: " + key129},
      {{{"", 1}}, "Invalid preference name: "},
      {{{"a", 1}, {"z", value4097}}, "Preference z is too large"},
  };
  const std::string before = read_file(file());
  for (const auto& c : cases) {
    EXPECT_EQ(set_user_preferences(c.values, state), std::unexpected(c.text));
    EXPECT_EQ(user_preferences(state), (UserPreferences{{key128, value4096}}));
    EXPECT_EQ(read_file(file()), before);
  }
  // The lock is poisoned last, because after that the preferences can no longer be read back.
  app::testing::poison(state.app_data);
  EXPECT_EQ(user_preferences(state), std::unexpected(std::string("state poisoned")));
  EXPECT_EQ(set_user_preferences({{"a", 1}}, state), std::unexpected(std::string("state poisoned")));
}

TEST_F(PreferenceCommands, TheFileIsNeverWrittenThroughALink) {
  write_file(at("victim"), "keep");
  fs::create_directories(at("data"));
  // The link sits at the temporary name beside the preferences file. A write that followed it
  // would replace the victim's text.
  fs::create_symlink(at("victim"), at("data/user-preferences.json.tmp"));
  ASSERT_TRUE(set_user_preferences({{"k", true}}, state));
  EXPECT_EQ(read_file(at("victim")), "keep");
  EXPECT_EQ(read_file(file()), "{\n  \"k\": true\n}");
  // symlink_status looks at the link itself and not at its target, so a link left behind would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at("data/user-preferences.json.tmp"))));
}

}  // namespace
}  // namespace qvl::app::commands::testing
