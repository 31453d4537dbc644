// The consent questions, the update progress read, the front end's reports
// and the backup inspection through their bodies: once-per-run offers, what
// the answers store and switch, which events reach the analytics client,
// and the written form of the progress record.
#include "qvl/app/commands/system/prompt_commands.hpp"
#include "qvl/app/commands/system/telemetry_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "qvl/app/commands/settings/backup_info_commands.hpp"
#include "qvl/app/updates/update_flow.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using updates::UsageEvent;

// A client double that keeps what it is sent in arrival order. The tests compare the whole list,
// so an extra event fails them just as a missing one does.
class RecordingClient : public updates::UsageClient {
 public:
  void send(UsageEvent event) override { sent.push_back(std::move(event)); }
  std::vector<UsageEvent> sent;
};

// The registered client and the two consent switches belong to the process, not to an AppState.
// SetUp therefore starts from a registered client with both switches off, and TearDown puts the
// process back so the next test inherits neither.
class SystemCommands : public CommandTest {
 protected:
  void SetUp() override {
    // The blanks around the key are deliberate input: a padded key still counts as a key, while
    // the blank-only key further down counts as none.
    updates::register_usage_client(" A-EU-0000000001 ", client);
    updates::set_consent(false, false);
  }
  void TearDown() override {
    // The registration outlives the fixture object, so it is replaced here; otherwise later tests
    // would still report to this test's client.
    updates::register_usage_client("", nullptr);
    updates::set_consent(false, false);
  }
  // Until this is called, an answer has nowhere to go and fails with "no app-data directory".
  // Tests call it at the point from which answers should be stored.
  void give_data_folder() {
    app::testing::with_app_data(state, [&](auto& data) { data.data_folder = dir / "data"; });
  }
  // Reads the preferences back from the file, so it shows what was written and not what the state
  // holds in memory. The result is dereferenced unchecked: call it only after an answer was stored
  // successfully.
  app_data::LaunchPreferences stored() {
    return *app_data::read_launch_preferences(backup::testing::read_file(dir / "data" / "launch-preferences.json"));
  }
  std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
};

// Asking whether the prompt is needed has a side effect: the first yes uses up the offer for that
// AppState. Each later case takes a new AppState, so that its false cannot come from an offer
// already made.
TEST_F(SystemCommands, UsagePromptIsOfferedOncePerRun) {
  EXPECT_TRUE(usage_prompt_needed(state));
  EXPECT_FALSE(usage_prompt_needed(state));

  AppState answered;
  app::testing::with_app_data(answered, [](auto& data) { data.launch_prefs.privacy_prompted = true; });
  EXPECT_FALSE(usage_prompt_needed(answered));

  AppState unconfigured;
  updates::register_usage_client("  ", client);  // no app key: analytics is not in the build
  EXPECT_FALSE(usage_prompt_needed(unconfigured));

  AppState poisoned;
  // State that cannot be read gives a plain false, not an error, so no question is shown.
  app::testing::poison(poisoned.app_data);
  EXPECT_FALSE(usage_prompt_needed(poisoned));
}

TEST_F(SystemCommands, AnswerUsagePromptStoresAndSwitches) {
  // Without a folder the answer fails to store but holds for the run.
  EXPECT_EQ(answer_usage_prompt(true, state, app).error(), "no app-data directory");
  // One answer drives both switches: the fixture started with each of them off.
  EXPECT_TRUE(updates::usage_sharing_enabled());
  EXPECT_TRUE(updates::crash_reports_enabled());
  EXPECT_EQ(client->sent, std::vector<UsageEvent>{});  // not stored: not counted

  give_data_folder();
  // Two values the answer does not set itself: the first must survive in the stored file, the
  // second must turn up in the event's properties.
  app::testing::with_app_data(state, [](auto& data) {
    data.launch_prefs.check_for_updates = true;
    data.user_prefs["general.interface"] = "classic";
  });
  QVL_ASSERT_OK(answer_usage_prompt(true, state, app));
  // By position: the second value is the update check kept from above, the third and fourth follow
  // the answer, the fifth marks this question as answered, and the sixth stays false because the
  // update question was not.
  EXPECT_EQ(stored(), (app_data::LaunchPreferences{true, true, true, true, true, false}));
  // Two yes answers but one event, since the first could not be stored. The interface name is the
  // preference set above.
  EXPECT_EQ(client->sent, (std::vector<UsageEvent>{{"app_started", "{\"interface\":\"classic\"}"}}));

  QVL_ASSERT_OK(answer_usage_prompt(false, state, app));
  EXPECT_FALSE(updates::usage_sharing_enabled());
  EXPECT_FALSE(updates::crash_reports_enabled());
  EXPECT_EQ(stored(), (app_data::LaunchPreferences{true, true, false, false, true, false}));
  // Still the one event from the yes: refusing is not reported.
  EXPECT_EQ(client->sent.size(), 1u);

  app::testing::poison(state.app_data);
  // Unlike the missing folder, a poisoned state stops the answer before the switches: after this
  // yes, sharing is still off from the earlier no.
  EXPECT_EQ(answer_usage_prompt(true, state, app).error(), "state poisoned");
  EXPECT_FALSE(updates::usage_sharing_enabled());
}

TEST_F(SystemCommands, UpdatePromptIsOfferedOnceAndAnswered) {
  // A build with the update service: an endpoint and a key. A yes starts
  // the background check; the test only counts the starts.
  int background_starts = 0;
  auto environment = updates::update_environment();
  environment.updater.endpoint = "https://updates.example.org/latest.json";
  environment.updater.public_key = "a key";
  // The replacement drops the task it is given, so no check runs. It holds a reference to the
  // local counter, which is why the environment is set back before the test ends.
  environment.start_task = [&](std::function<void()>) { ++background_starts; };
  updates::set_update_environment(environment);

  EXPECT_TRUE(update_prompt_needed(state));
  EXPECT_FALSE(update_prompt_needed(state));

  give_data_folder();
  QVL_ASSERT_OK(answer_update_prompt(false, state, app));
  // The sixth value marks this question as answered, even with a no. The third to fifth, which
  // belong to the usage question, stay false.
  EXPECT_EQ(stored(), (app_data::LaunchPreferences{true, false, false, false, false, true}));
  EXPECT_EQ(background_starts, 0);
  // The offer was used up above, yet an answer is still accepted and replaces the earlier one.
  QVL_ASSERT_OK(answer_update_prompt(true, state, app));
  EXPECT_EQ(stored(), (app_data::LaunchPreferences{true, true, false, false, false, true}));
  EXPECT_EQ(background_starts, 1);

  AppState checking;
  // Automatic checks are already on here, so there is nothing left to ask.
  app::testing::with_app_data(checking, [](auto& data) { data.launch_prefs.check_for_updates = true; });
  EXPECT_FALSE(update_prompt_needed(checking));
  AppState poisoned;
  app::testing::poison(poisoned.app_data);
  EXPECT_FALSE(update_prompt_needed(poisoned));
  EXPECT_EQ(answer_update_prompt(true, poisoned, app).error(), "state poisoned");
  // The failed yes started nothing; the count is still the one from the stored yes.
  EXPECT_EQ(background_starts, 1);
  updates::set_update_environment(updates::default_update_environment());
}

TEST_F(SystemCommands, WithoutAKeyThereIsNoUpdateQuestionAndNoCheck) {
  // Each side missing: a check could only fail, so none is offered or
  // started, even when an earlier run turned automatic checks on.
  int background_starts = 0;
  for (const auto& [endpoint, key] :
       {std::pair{"https://updates.example.org/latest.json", ""}, std::pair{"", "a key"}}) {
    auto environment = updates::default_update_environment();
    environment.updater.endpoint = endpoint;
    environment.updater.public_key = key;
    environment.start_task = [&](std::function<void()>) { ++background_starts; };
    updates::set_update_environment(environment);
    // A new state each round, so a false can only come from the missing endpoint or key and not
    // from an offer already made.
    AppState fresh;
    EXPECT_FALSE(update_prompt_needed(fresh)) << endpoint << key;
    give_data_folder();
    QVL_ASSERT_OK(answer_update_prompt(true, state, app));
    // Called directly after a yes was stored, so the incomplete configuration is the only thing
    // left to hold the check back.
    updates::start_background_update_check(app);
  }
  EXPECT_EQ(background_starts, 0);
  updates::set_update_environment(updates::default_update_environment());
}

TEST_F(SystemCommands, UpdateProgressIsTheLastStoredRecord) {
  // The record is kept for the process, so this relies on nothing being left over from before; the
  // test clears its own record below.
  EXPECT_EQ(update_progress(), std::nullopt);
  const updates::UpdateProgress downloading{"0.6.0", "downloading", 1048576, 52428800};
  // Storing does two things: it replaces the record that update_progress reads and announces the
  // new value to "*", that is, not to one named window.
  updates::store_update_progress(host, downloading);
  EXPECT_EQ(update_progress(), downloading);
  // Clearing is announced too, as a JSON null, so a listener learns that the update has ended.
  updates::store_update_progress(host, std::nullopt);
  EXPECT_EQ(update_progress(), std::nullopt);
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{
                          {"*", "update-progress",
                           "{\"version\":\"0.6.0\",\"phase\":\"downloading\",\"received\":1048576,\"total\":52428800}"},
                          {"*", "update-progress", "null"}}));
  // An unknown total is written as null, not left out, so the key is present either way.
  EXPECT_EQ(json::encode_compact(updates::UpdateProgress{"0.6.0", "installing", 0, std::nullopt}),
            "{\"version\":\"0.6.0\",\"phase\":\"installing\",\"received\":0,\"total\":null}");
}

TEST_F(SystemCommands, TrackUiEventForwardsOnlyTheThreeExports) {
  // Forty characters is the longest report name accepted; the table also tries it with one more.
  const std::string kind40(40, 'k');
  struct Case {
    const char* name;
    std::optional<json::Value> props;
    std::optional<UsageEvent> sent;
  };
  // The rules the rows pin down: a book is reported as pdf whatever format is passed, unknown
  // properties such as `x` are dropped, and formats are matched by case, so "CSV" is refused. A
  // name may hold letters, digits, hyphens and underscores, but no blank or accented letter. A
  // chart takes svg but not csv and needs its format. A refused property drops the whole event
  // instead of sending it without that property.
  const Case cases[] = {
      {"book_exported", std::nullopt, UsageEvent{"book_exported", "{\"format\":\"pdf\"}"}},
      {"book_exported", json::Value{{"format", "png"}}, UsageEvent{"book_exported", "{\"format\":\"pdf\"}"}},
      {"report_exported", json::Value{{"format", "csv"}, {"report", "family-group_2"}, {"x", 1}},
       UsageEvent{"report_exported", "{\"format\":\"csv\",\"report\":\"family-group_2\"}"}},
      {"report_exported", json::Value{{"format", "CSV"}, {"report", "ahnentafel"}}, std::nullopt},
      {"report_exported", json::Value{{"format", "pdf"}, {"report", kind40}},
       UsageEvent{"report_exported", "{\"format\":\"pdf\",\"report\":\"" + kind40 + "\"}"}},
      {"report_exported", json::Value{{"format", "pdf"}, {"report", kind40 + "k"}}, std::nullopt},
      {"report_exported", json::Value{{"format", "pdf"}, {"report", "two words"}}, std::nullopt},
      {"report_exported", json::Value{{"format", "pdf"}, {"report", "\xc3\xa9t\xc3\xa9"}}, std::nullopt},
      {"chart_exported", json::Value{{"format", "svg"}, {"chart", "fan"}},
       UsageEvent{"chart_exported", "{\"chart\":\"fan\",\"format\":\"svg\"}"}},
      {"chart_exported", json::Value{{"format", "csv"}, {"chart", "fan"}}, std::nullopt},
      {"chart_exported", json::Value{{"chart", "fan"}}, std::nullopt},
      {"tree_created", json::Value::object(), std::nullopt},
  };
  // Sharing must be on here, or the rows that expect no event would pass without testing the
  // filter.
  updates::set_consent(true, false);
  for (const auto& c : cases) {
    client->sent.clear();
    track_ui_event(c.name, c.props, app);
    EXPECT_EQ(client->sent, c.sent ? std::vector<UsageEvent>{*c.sent} : std::vector<UsageEvent>{}) << c.name;
  }
  updates::set_consent(false, false);
  client->sent.clear();
  // The same call as the table's first row, which did send an event; only the consent differs.
  track_ui_event("book_exported", std::nullopt, app);
  EXPECT_EQ(client->sent, std::vector<UsageEvent>{});
}

TEST_F(SystemCommands, ReportUiErrorAndBackupInfoNeedNoTree) {
  // Both consents are on, so it is not a missing consent that keeps the error from being sent.
  updates::set_consent(true, true);
  report_ui_error("TypeError: x is not a function", std::nullopt);  // no crash-report service: nothing sent
  EXPECT_EQ(client->sent, std::vector<UsageEvent>{});
  WindowScope scope("tree-2");
  auto info = backup_info((dir / "missing.qvlb").string());
  ASSERT_FALSE(info);
  // Only the path and the colon are compared; the reason that follows is left open.
  EXPECT_TRUE(info.error().starts_with("cannot read " + (dir / "missing.qvlb").string() + ": ")) << info.error();
}

}  // namespace
}  // namespace qvl::app::commands
