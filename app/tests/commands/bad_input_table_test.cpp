// Bad input changes nothing: every command that takes arguments, called
// through the command table with arguments that are missing or of the
// wrong type, is refused, sends no event and leaves every row of the tree
// file as it was; every command refuses a body that is no JSON, and every
// path argument a path holding a NUL, in the same way; a table of calls
// naming records that do not exist, or a record of another kind, leaves
// the tree unchanged and silent too; and no refusal repeats a huge
// argument whole.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "commands/manifest_rows.hpp"
#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {
namespace {

// A value no reader of the type accepts: text for flags, numbers and
// bytes, a flag for everything else (texts, records, lists, maps,
// enumerations). None for a free JSON value, which takes anything.
std::optional<std::string> wrong_value(const std::string& type) {
  if (type == "json") return std::nullopt;
  static const char* const text_refused[] = {"bool", "i32", "i64", "u32", "u64", "bytes"};
  for (const char* refused : text_refused)
    if (type == refused) return R"("x")";
  return "true";
}

// The payloads of one command that must be refused: no arguments at all
// (when one is required), then each argument alone with a wrong value.
std::vector<std::string> bad_payloads(const ManifestCommand& command) {
  std::vector<std::string> payloads;
  for (const auto& arg : command.args)
    if (arg.presence == "required") {
      payloads.emplace_back("{}");
      break;
    }
  for (const auto& arg : command.args)
    if (auto wrong = wrong_value(arg.type)) payloads.push_back("{\"" + arg.key + "\":" + *wrong + "}");
  return payloads;
}

class BadInput : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    first_ = add_person("Anna", "Berg", "F", "1 Mar 1900");
    second_ = add_person("Nils", "Berg", "M");
    exec(
        "INSERT INTO place(id, name) VALUES (5001, 'Lund');"
        "INSERT INTO master_source(id, title) VALUES (6001, 'Parish register');"
        "INSERT INTO note(id, target_kind, target_id, text) VALUES (7001, 'person', " +
        std::to_string(first_) + ", 'A note');");
    (void)events();
  }

  std::int64_t first_ = 0, second_ = 0;
};

TEST_F(BadInput, WrongOrMissingArgumentsAreRefusedAndChangeNothing) {
  const auto before = contents();
  std::size_t calls = 0;
  for (const ManifestCommand& command : manifest_commands()) {
    if (command.kind == "async" || !command.built || command.args.empty()) continue;
    for (const std::string& payload : bad_payloads(command)) {
      SCOPED_TRACE(command.name + " " + payload);
      const std::string answer = call(command.name, payload);
      EXPECT_TRUE(answer.starts_with("error: ")) << answer;
      EXPECT_TRUE(events().empty());
      ++calls;
    }
    ASSERT_EQ(contents(), before) << command.name;
  }
  EXPECT_GT(calls, 250u);
}

TEST_F(BadInput, EveryCommandRefusesABodyThatIsNoJsonAndChangesNothing) {
  const auto before = contents();
  const auto files_before = files();
  std::size_t calls = 0;
  for (const ManifestCommand& command : manifest_commands()) {
    if (!command.built) continue;
    for (const std::string body : {"{this is not json", "{\"id\": 1,}", "[1, 2"}) {
      SCOPED_TRACE(command.name + " " + body);
      const std::string answer = call(command.name, body);
      EXPECT_TRUE(answer.starts_with("error: ") && answer.find(" at line 1 column ") != std::string::npos) << answer;
      EXPECT_TRUE(events().empty());
      ++calls;
    }
    ASSERT_EQ(contents(), before) << command.name;
  }
  EXPECT_EQ(files(), files_before);
  EXPECT_GT(calls, 600u);
}

TEST_F(BadInput, EveryPathArgumentRefusesANulBeforeAnyFileIsTouched) {
  // The name the system would see is the part before the NUL: a file
  // there must be neither made nor replaced.
  const std::string cut = write("a", "keep me");
  const std::string with_nul = cut + std::string("\0b.zip", 6);
  const auto before = contents();
  const auto files_before = files();
  std::size_t calls = 0;
  for (const ManifestCommand& command : manifest_commands()) {
    if (!command.built) continue;
    json::Value payload{{"id", first_}, {"overwrite", true}, {"svg", "<svg/>"}, {"csv", "a"}, {"version", "7.0"}};
    std::optional<std::string> first_path;
    for (const auto& arg : command.args) {
      if (arg.type != "path") continue;
      payload[arg.key] = with_nul;
      if (!first_path) first_path = arg.key;
    }
    if (!first_path) continue;
    SCOPED_TRACE(command.name);
    EXPECT_EQ(call(command.name, json::encode_compact(payload)), "error: invalid args `" + *first_path +
                                                                     "` for command `" + command.name +
                                                                     "`: a path cannot contain a NUL character");
    EXPECT_TRUE(events().empty());
    ++calls;
  }
  EXPECT_EQ(backup::testing::read_file(cut), "keep me");
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(files(), files_before);
  EXPECT_GT(calls, 20u);
}

TEST_F(BadInput, APathInsideARecordRefusesANulBeforeAnyFileIsTouched) {
  exec("INSERT INTO media_item(id, file_name, guid) VALUES (8001, 'media/gone.jpg', 'g8001')");
  const std::string cut = write("secret", "not a picture");
  const std::string with_nul = cut + std::string("\0.jpg", 5);
  const auto before = contents();
  const auto files_before = files();
  json::Value row{{"id", 8001}, {"expected_path", "media/gone.jpg"}, {"source_path", with_nul}, {"chosen", true}};
  const std::string answer =
      call("media_repair_batch", json::encode_compact(json::Value{{"rows", json::Value::array({row})}}));
  EXPECT_TRUE(answer.starts_with("error: invalid args `rows` for command `media_repair_batch`: ")) << answer;
  EXPECT_NE(answer.find("a path cannot contain a NUL character"), std::string::npos) << answer;
  // The backup folder is a path the automatic backups use later.
  const json::Value preferences{{"values", {{"backup.folder", with_nul}}}};
  EXPECT_EQ(call("set_user_preferences", json::encode_compact(preferences)),
            "error: Preference backup.folder: a path cannot contain a NUL character");
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(files(), files_before);
}

TEST_F(BadInput, ARefusalRepeatsAHugeArgumentOnlyAsAShortPrefix) {
  const std::string huge = "x" + std::string(1 << 16, 'y');
  std::size_t refusals = 0;
  for (const ManifestCommand& command : manifest_commands()) {
    if (command.kind != "sync" || !command.built || command.args.empty()) continue;
    json::Value payload = json::Value::object();
    for (const auto& arg : command.args) payload[arg.key] = huge;
    SCOPED_TRACE(command.name);
    const std::string answer = call(command.name, json::encode_compact(payload));
    // A success may carry the value back (a path made of it, say).
    if (!answer.starts_with("error: ")) continue;
    EXPECT_LT(answer.size(), 1024u) << answer.substr(0, 200);
    ++refusals;
  }
  EXPECT_GT(refusals, 100u);
  // The reader's refusal keeps the start of the value and says it is cut.
  EXPECT_EQ(call("get_person", json::encode_compact(json::Value{{"id", huge}})),
            "error: invalid args `id` for command `get_person`: invalid type: string \"x" + std::string(59, 'y') +
                "\u2026\", expected i64");
}

// Calls that name no existing record, or a record of another kind (the
// place 5001 and the source 6001 where a person is meant; there is no
// person with either id). Each may be refused or may find nothing to do;
// either way nothing changes and nothing is announced.
TEST_F(BadInput, UnknownRecordsAndRecordsOfAnotherKindChangeNothing) {
  const std::string person = std::to_string(first_);
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"delete_person", R"({"id":999999})"},
      {"delete_person", R"({"id":5001})"},
      {"force_delete_person", R"({"id":999999})"},
      {"delete_fact", R"({"id":999999})"},
      {"update_note", R"({"id":999999,"text":"x"})"},
      {"delete_place", R"({"id":999999})"},
      {"delete_relationship", R"({"id":999999})"},
      {"delete_task", R"({"id":999999})"},
      {"delete_web_link", R"({"id":999999})"},
      {"delete_historical_event", R"({"id":999999})"},
      {"set_preferred_fact", R"({"id":999999})"},
      {"merge_persons", R"({"keep":)" + person + R"(,"duplicate":999999})"},
      {"merge_persons", R"({"keep":)" + person + R"(,"duplicate":5001})"},
      {"merge_places", R"({"keep":5001,"duplicate":999999})"},
      {"link_spouse", R"({"personId":999999,"status":"married"})"},
      {"add_child_to_relationship", R"({"relationshipId":999999,"childId":)" + person + "}"},
      {"remove_child_link", R"({"childId":)" + person + R"(,"relationshipId":999999})"},
      {"update_fact", R"({"id":999999,"input":{"tag":"BIRT"}})"},
      {"link_tag", R"({"tagId":999999,"target":{"kind":"person","id":)" + person + "}})"},
      {"link_citation", R"({"id":999999,"target":{"kind":"person","id":)" + person + R"(},"certainty":1})"},
      {"replace_source", R"({"id":6001,"with":999999})"},
      {"set_person_portrait", R"({"personId":999999})"},
      {"set_spouse_order", R"({"personId":999999,"relationshipIds":[]})"},
  };
  // These must be refused with the record's own not-found text.
  const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
      {"delete_note", R"({"id":999999})", "The note no longer exists in this tree"},
      {"delete_note", R"({"id":5001})", "The note no longer exists in this tree"},
      {"delete_source", R"({"id":999999})", "Source no longer exists"},
      {"delete_source", R"({"id":7001})", "Source no longer exists"},
      {"delete_citation", R"({"id":999999})", "Citation no longer exists"},
      {"delete_repository", R"({"id":999999})", "Repository no longer exists"},
      {"save_media", R"({"id":999999,"caption":"x","private":false})", "Media no longer exists"},
      {"add_note", R"({"target":{"kind":"person","id":999999},"text":"x"})",
       "The selected record no longer exists in this tree"},
      {"add_note", R"({"target":{"kind":"person","id":5001},"text":"x"})",
       "The selected record no longer exists in this tree"},
      {"add_note", R"({"target":{"kind":"fact","id":999999},"text":"x"})",
       "The selected record no longer exists in this tree"},
      {"unlink_citation", R"({"id":999999,"target":{"kind":"person","id":)" + person + "}}",
       "Citation no longer exists"},
      {"unlink_tag", R"({"tagId":999999,"target":{"kind":"person","id":)" + person + "}}",
       "Research tag no longer exists"},
      {"media_remove_link", R"({"mediaId":999999,"target":{"kind":"person","id":)" + person + "}}",
       "Media no longer exists"},
      {"link_citation", R"({"id":1,"target":{"kind":"place","id":5001},"certainty":1})",
       "A citation can be linked to a person, a relationship or a fact, not to this record."},
  };
  auto before = contents();
  auto expect_unchanged = [&](const std::string& command, const std::string& payload) {
    SCOPED_TRACE(command + " " + payload);
    const std::string answer = call(command, payload);
    EXPECT_TRUE(events().empty()) << answer;
    const auto after = contents();
    EXPECT_TRUE(after == before) << "changed the tree: " << answer;
    before = after;
    return answer;
  };
  for (const auto& [command, payload] : calls) expect_unchanged(command, payload);
  for (const auto& [command, payload, refusal] : refused)
    EXPECT_EQ(expect_unchanged(command, payload), "error: " + refusal) << command << " " << payload;
}

}  // namespace
}  // namespace qvl::app::commands::testing
