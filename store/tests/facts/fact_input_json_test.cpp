// Reading a fact input and the record reference inside it as command
// arguments arrive: parsed, then read by the record rules (members in key
// order, the array form by position), every failure wrapped with the
// argument's key and the command's name.
#include "qvl/store/facts/fact_input_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/json/arguments.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::store {
namespace {

// The argument `key` of `command` read from the arguments text, or the
// rejection text.
template <class T>
json::Result<T> argument(std::string_view command, std::string_view key, const std::string& arguments) {
  auto parsed = json::parse(arguments);
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a result. The next line does the early exit instead.
  EXPECT_TRUE(parsed.has_value()) << arguments;
  if (!parsed) return std::unexpected(parsed.error());
  // The payload is the whole arguments object, not the member under the key. The decoder looks the
  // key up itself, which is how a missing key gets its own message.
  return json::decode_arg<T>({command, key, json::Payload::of_json(*parsed)});
}

// The text is pasted in unquoted, so a case can pass any JSON value: an object, an array, a number
// or null. An input that is wrongly accepted gives "<read>", which matches none of the expected
// messages.
std::string input_error(const std::string& input) {
  auto read = argument<FactInput>("add_fact", "input", R"({"input":)" + input + "}");
  return read ? "<read>" : read.error();
}

TEST(FactInputReader, ReadsBothFormsWithTheirDefaults) {
  // The object form with every member present. The JSON name "private" fills is_private, and the
  // unknown member is skipped without an error.
  auto full = argument<FactInput>(
      "update_fact", "input",
      R"({"input":{"owner":{"kind":"relationship","id":4},"tag":"MARR","date_text":" 1850","place":"",)"
      R"("description":"d","status":null,"preferred":true,"private":true,"unknown":[1]}})");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->owner, (LinkTarget{core::TargetKind::Relationship, 4}));
  EXPECT_EQ(full->tag, "MARR");
  EXPECT_EQ(full->date_text, " 1850");  // taken as sent: the commands check it
  // An empty text stays a present, empty value, while the null status below becomes no value.
  // Callers can tell the two apart.
  EXPECT_EQ(full->place, "");
  EXPECT_EQ(full->description, "d");
  EXPECT_EQ(full->status, std::nullopt);
  EXPECT_TRUE(full->preferred);
  EXPECT_TRUE(full->is_private);

  // The two forms mix: the input is an object while its owner is an array of kind and id. Absent
  // texts read as no value and absent flags as false.
  auto bare = argument<FactInput>("add_fact", "input", R"({"input":{"owner":["fact",12],"tag":"NOTE"}})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_EQ(bare->owner, (LinkTarget{core::TargetKind::Fact, 12}));
  EXPECT_EQ(bare->date_text, std::nullopt);
  EXPECT_FALSE(bare->preferred);
  EXPECT_FALSE(bare->is_private);

  // The positions are owner, tag, date_text, place, description, status, preferred, private. Six
  // elements reach as far as status, and the two flags may be left off; "X" in the fourth position
  // is therefore the place.
  auto positional = argument<FactInput>("add_fact", "input", R"({"input":[["person",3],"BIRT",null,"X",null,null]})");
  ASSERT_TRUE(positional.has_value()) << positional.error();
  EXPECT_EQ(positional->place, "X");
  EXPECT_FALSE(positional->preferred);
  // With all eight positions filled, the last two elements set the flags.
  auto eight =
      argument<FactInput>("add_fact", "input", R"({"input":[["person",3],"BIRT",null,null,null,null,true,true]})");
  ASSERT_TRUE(eight.has_value()) << eight.error();
  EXPECT_TRUE(eight->preferred && eight->is_private);
}

TEST(FactInputReader, RefusalTextsInTheirOrder) {
  const std::string kinds =
      "expected one of `person`, `relationship`, `fact`, `master_source`, `citation`, `repository`, `media_item`, "
      "`place`";
  struct Case {
    const char* input;
    std::string reason;
  };
  // Each input has its first fault chosen to show what is checked first. An id must be written as
  // an integer: 12.0 is refused although it is whole, and 9223372036854775808 is one more than a
  // signed 64-bit integer can hold. Null is refused for a flag in the object form, though it is
  // accepted for the optional texts. As an array, five elements are too few and nine too many,
  // each with its own wording.
  const Case cases[] = {
      {R"({})", "missing field `owner`"},
      {R"({"tag":"BIRT"})", "missing field `owner`"},
      {R"({"owner":{"kind":"person","id":1}})", "missing field `tag`"},
      // owner sorts before place, preferred, private, status and tag...
      {R"({"owner":{"kind":"person"},"place":5,"preferred":null,"private":1,"status":[],"tag":false})",
       "missing field `id`"},
      // ...and after date_text and description, whose faults come first.
      {R"({"date_text":5,"owner":{"kind":"person"}})", "invalid type: integer `5`, expected a string"},
      {R"({"description":false,"owner":{}})", "invalid type: boolean `false`, expected a string"},
      {R"({"owner":{"id":1},"tag":"B"})", "missing field `kind`"},
      {R"({"owner":{"kind":"Person","id":1},"tag":"B"})", "unknown variant `Person`, " + kinds},
      {R"({"owner":{"kind":"person","id":true},"tag":"B"})", "invalid type: boolean `true`, expected i64"},
      {R"({"owner":{"kind":"person","id":12.0},"tag":"B"})", "invalid type: floating point `12.0`, expected i64"},
      {R"({"owner":{"kind":"person","id":"12"},"tag":"B"})", R"(invalid type: string "12", expected i64)"},
      {R"({"owner":{"kind":"person","id":9223372036854775808},"tag":"B"})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"owner":null,"tag":"B"})", "invalid type: null, expected struct LinkTarget"},
      {R"({"owner":["person"],"tag":"B"})", "invalid length 1, expected struct LinkTarget with 2 elements"},
      {R"({"owner":{"kind":"person","id":1},"tag":"B","preferred":null})", "invalid type: null, expected a boolean"},
      {R"({"owner":{"kind":"person","id":1},"tag":null})", "invalid type: null, expected a string"},
      {R"([["person",1],"B",null,null,null])", "invalid length 5, expected struct FactInput with 8 elements"},
      {R"([["person",1]])", "invalid length 1, expected struct FactInput with 8 elements"},
      {R"([["person",1],"B",null,null,null,null,false,false,1])", "invalid length 9, expected fewer elements in array"},
      {R"(7)", "invalid type: integer `7`, expected struct FactInput"},
      {R"(null)", "invalid type: null, expected struct FactInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // The wrapper is the same in every case, so the table lists only the reason that follows it.
    EXPECT_EQ(input_error(c.input), "invalid args `input` for command `add_fact`: " + c.reason);
  }
}

TEST(LinkTargetReader, AsACommandArgument) {
  // The id is checked for its type, not its range: -3 is read as it stands, and whether such a
  // record exists is not decided here.
  auto target = argument<LinkTarget>("notes_for", "target", R"({"target":{"kind":"media_item","id":-3}})");
  ASSERT_TRUE(target.has_value()) << target.error();
  EXPECT_EQ(*target, (LinkTarget{core::TargetKind::MediaItem, -3}));
  // A kind may also be written as an object with one member, its name, holding null.
  // {"place":null} means the same as "place".
  auto named = argument<LinkTarget>("notes_for", "target", R"({"target":{"kind":{"place":null},"id":2}})");
  ASSERT_TRUE(named.has_value()) << named.error();
  EXPECT_EQ(named->kind, core::TargetKind::Place);

  struct Case {
    const char* arguments;
    const char* error;
  };
  // These cases spell out the full message. A missing key and a null value must stay
  // distinguishable: the first is reported as a missing required key, the second as a wrong type.
  const Case cases[] = {
      {R"({})", "invalid args `target` for command `notes_for`: command notes_for missing required key target"},
      {R"({"target":null})",
       "invalid args `target` for command `notes_for`: invalid type: null, expected struct LinkTarget"},
      {R"({"target":{"kind":"Person","id":1}})",
       "invalid args `target` for command `notes_for`: unknown variant `Person`, expected one of `person`, "
       "`relationship`, `fact`, `master_source`, `citation`, `repository`, `media_item`, `place`"},
      {R"({"target":["fact",1,2]})",
       "invalid args `target` for command `notes_for`: invalid length 3, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto read = argument<LinkTarget>("notes_for", "target", c.arguments);
    EXPECT_EQ(read ? "<read>" : read.error(), c.error);
  }
  // The same null that the required form refuses above is valid for an optional argument.
  auto optional = json::parse(R"({"target":null})");
  ASSERT_TRUE(optional.has_value());
  auto none = json::decode_optional_arg<LinkTarget>({"save_web_link", "target", json::Payload::of_json(*optional)});
  ASSERT_TRUE(none.has_value());
  // Two layers are checked: the outer result says the read succeeded, and the inner optional says
  // no target was given.
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace qvl::store
