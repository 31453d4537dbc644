// The app-data records: their compact writers and the readers' accepted
// forms and exact refusals.
#include "qvl/app/app_data/records.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "qvl/json/reader.hpp"

namespace qvl::app::app_data {
namespace {

// Pins the exact text of both writers: members in a fixed order, no spaces between them, absent
// optionals written as null rather than left out, and an empty list as []. The first case encodes
// a default-constructed record, so it also fixes the defaults: only reopen_last_tree starts out
// true.
TEST(AppDataWriters, CompactRecordsWithEveryMember) {
  EXPECT_EQ(encode_launch_preferences_result({}),
            "{\"reopen_last_tree\":true,\"check_for_updates\":false,\"share_usage_statistics\":false,"
            "\"send_crash_reports\":false,\"privacy_prompted\":false,\"updates_prompted\":false}");
  // The quotes and the newline in the error text must come out escaped, or the record would not be
  // valid JSON.
  BackupRecord failed{1700000000, false, "manual", "manual", std::nullopt, "disk \"full\"\n", {}};
  EXPECT_EQ(encode_backup_record_result(failed),
            "{\"time\":1700000000,\"ok\":false,\"kind\":\"manual\",\"reason\":\"manual\",\"path\":null,"
            "\"error\":\"disk \\\"full\\\"\\n\",\"pruned\":[]}");
  // The pruned paths are given as 1 before 0 and must keep that order; the writer does not sort
  // them.
  BackupRecord pruned{5, true, "auto", "edits", "/b/x.qvlb", std::nullopt, {"/b/1.qvlb", "/b/0.qvlb"}};
  EXPECT_EQ(encode_backup_record_result(pruned),
            "{\"time\":5,\"ok\":true,\"kind\":\"auto\",\"reason\":\"edits\",\"path\":\"/b/x.qvlb\",\"error\":null,"
            "\"pruned\":[\"/b/1.qvlb\",\"/b/0.qvlb\"]}");
}

TEST(AppDataReaders, LaunchPreferences) {
  LaunchPreferences only_first_false;
  only_first_false.reopen_last_tree = false;
  LaunchPreferences asked;
  asked.privacy_prompted = true;
  // Objects and arrays are both accepted. An array fills the members in declaration order, so
  // [false] reaches only reopen_last_tree, and whatever is not given keeps its default. The
  // unknown member x is skipped together with its nested array.
  const std::pair<const char*, LaunchPreferences> good[] = {
      {"{}", {}}, {"[]", {}}, {"[false]", only_first_false}, {"{\"privacy_prompted\":true,\"x\":[1]}", asked}};
  for (const auto& [text, expected] : good) {
    auto read = read_launch_preferences(text);
    ASSERT_TRUE(read) << text << ": " << read.error();
    EXPECT_EQ(*read, expected) << text;
  }
  // Only the start of each message is compared, which leaves the column number free. The array of
  // seven is one element longer than the six members, and read from text it is refused as trailing
  // characters.
  const std::pair<const char*, const char*> bad[] = {
      {"{\"reopen_last_tree\":true,\"reopen_last_tree\":true}", "duplicate field `reopen_last_tree` at line 1 column"},
      {"[true,true,true,true,true,true,true]", "trailing characters at line 1 column"},
      {"{\"check_for_updates\":1}", "invalid type: integer `1`, expected a boolean"},
      {"{\"check_for_updates\":\"true\"}", "invalid type: string \"true\", expected a boolean"},
      {"{\"check_for_updates\":null}", "invalid type: null, expected a boolean"},
      {"\"yes\"", "invalid type: string \"yes\", expected struct LaunchPreferences"},
  };
  for (const auto& [text, start] : bad) {
    auto read = read_launch_preferences(text);
    ASSERT_FALSE(read) << text;
    EXPECT_TRUE(read.error().starts_with(start)) << text << "\n  gave: " << read.error();
  }
  // The same seven elements, parsed beforehand, give another message: here the length is known,
  // and there is no text position to report, so the whole message can be compared.
  auto seven = json::parse("[true,true,true,true,true,true,true]");
  auto from_value = launch_preferences_from_value(*seven);
  ASSERT_FALSE(from_value);
  EXPECT_EQ(from_value.error(), "invalid length 7, expected fewer elements in array");
}

TEST(AppDataReaders, RecentTreesBackupRecordsAndStatuses) {
  // One row in each form: the object without opened_at yields nullopt, and the array supplies 7 as
  // its third element.
  auto recent = read_recent_trees("[{\"path\":\"/a.qvl\",\"name\":\"A\"},[\"/b.qvl\",\"B\",7]]");
  ASSERT_TRUE(recent) << recent.error();
  EXPECT_EQ(*recent, (std::vector<RecentTree>{{"/a.qvl", "A", std::nullopt}, {"/b.qvl", "B", 7}}));

  // Only time, ok and kind are given. The reason falls back to an empty string, path and error to
  // nullopt and pruned to an empty list. The three-element array below must give an equal record.
  auto minimal = read_backup_record("{\"time\":1,\"ok\":true,\"kind\":\"auto\",\"note\":1}");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(*minimal, (BackupRecord{1, true, "auto", "", std::nullopt, std::nullopt, {}}));
  EXPECT_EQ(read_backup_record("[1,true,\"auto\"]"), minimal);

  // The key /t.qvl occurs twice, which is accepted here, unlike a repeated field in the launch
  // preferences; the change_id of the later value is what counts. The array form takes last,
  // last_success, a string and change_id in that order, and -1 shows that change_id is signed.
  auto statuses = read_backup_statuses(
      "{\"/t.qvl\":{\"last\":null},\"/u.qvl\":[null,[1,true,\"auto\"],\"2024\",-1],\"/t.qvl\":{\"change_id\":3}}");
  ASSERT_TRUE(statuses) << statuses.error();
  EXPECT_EQ(statuses->at("/t.qvl"), (TreeBackupStatus{std::nullopt, std::nullopt, std::nullopt, 3}));
  EXPECT_EQ(statuses->at("/u.qvl").last_success, minimal);
  EXPECT_EQ(statuses->at("/u.qvl").change_id, -1);

  // A wrong entry refuses the entire input, even after two good rows. A pruned list may be left
  // out but not be null, and 9223372036854775808 is one more than the largest i64.
  const std::pair<std::string, const char*> bad[] = {
      {"[{\"path\":\"/a\",\"name\":\"A\"},{\"path\":\"/b\",\"name\":\"B\"},{\"path\":\"/c\"}]", "missing field `name`"},
      {"[{\"path\":\"/a\",\"name\":\"A\",\"opened_at\":-5}]", "invalid value: integer `-5`, expected u64"},
      {"[{\"path\":\"/a\",\"name\":\"A\",\"opened_at\":1.5}]", "invalid type: floating point `1.5`, expected u64"},
      {"{\"a\":1}", "invalid type: map, expected a sequence"},
      {"{\"/t\":{\"last\":{\"time\":1,\"kind\":\"auto\"}}}", "missing field `ok`"},
      {"{\"/t\":{\"last\":{\"time\":1,\"ok\":true,\"kind\":\"a\",\"pruned\":null}}}",
       "invalid type: null, expected a sequence"},
      {"{\"/t\":{\"last\":[1,true]}}", "invalid length 2, expected struct BackupRecord with 7 elements"},
      {"{\"/t\":{\"change_id\":9223372036854775808}}", "invalid value: integer `9223372036854775808`, expected i64"},
      {"[]", "invalid type: sequence, expected a map"},
  };
  // The first character picks the reader: [ goes to the recent trees, anything else to the
  // statuses. An input that is accepted by mistake gives an empty string, so the check below fails
  // with a message instead of asking a successful result for its error.
  for (const auto& [text, start] : bad) {
    auto error = text.starts_with("[")
                     ? (read_recent_trees(text) ? std::string() : read_recent_trees(text).error())
                     : (read_backup_statuses(text) ? std::string() : read_backup_statuses(text).error());
    // These two texts test the wrong outer shape, so each goes to the opposite reader and replaces
    // the result chosen above.
    if (text == "[]") error = read_backup_statuses(text) ? std::string() : read_backup_statuses(text).error();
    if (text == "{\"a\":1}") error = read_recent_trees(text) ? std::string() : read_recent_trees(text).error();
    EXPECT_TRUE(error.starts_with(start)) << text << "\n  gave: " << error;
    EXPECT_NE(error.find(" at line 1 column "), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qvl::app::app_data
