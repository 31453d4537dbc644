// Argument lookup of command calls and the wrapped rejection texts.
#include "qvl/json/arguments.hpp"

#include "qvl/json/reader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qvl::json {
namespace {

// Parses a literal and hands back the value itself, so each test can build its payload in one
// line. A literal that does not parse is reported with the reader's own error text.
Value args(std::string_view text) {
  auto v = parse(text);
  EXPECT_TRUE(v) << v.error();
  return *v;
}

// One call object serves the rows that look up a member. It holds a string, a null, a number and a
// key with a capital letter, so each rejection differs from the good `path` lookup in one respect.
TEST(ArgumentLookup, MissingNullBytesAndCase) {
  const Value call = args(R"({"path":"/t.qvl","none":null,"n":5,"Key":"x"})");
  const auto json = Payload::of_json(call);

  auto path = decode_string_arg({"open_tree", "path", json});
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, "/t.qvl");

  struct Case {
    ArgumentRequest request;
    const char* error;
  };
  // An array has no members to look up, so it is expected to be rejected as a missing key and not
  // as a wrong type.
  const Value not_object = args("[1]");
  // A null member counts as present and fails on its type, while an absent one fails as missing.
  // Keys match by exact case: the call holds `Key`, so asking for `key` finds nothing.
  const Case cases[] = {
      {{"save_person", "input", json},
       "invalid args `input` for command `save_person`: command save_person missing required key input"},
      {{"open_tree", "none", json},
       "invalid args `none` for command `open_tree`: invalid type: null, expected a string"},
      {{"open_tree", "n", json},
       "invalid args `n` for command `open_tree`: invalid type: integer `5`, expected a string"},
      {{"open_tree", "key", json},
       "invalid args `key` for command `open_tree`: command open_tree missing required key key"},
      {{"open_tree", "path", Payload::of_bytes()},
       "invalid args `path` for command `open_tree`: command open_tree expected a value for key path but the IPC call "
       "used a bytes payload"},
      {{"open_tree", "path", Payload::of_json(not_object)},
       "invalid args `path` for command `open_tree`: command open_tree missing required key path"},
      {{"open_tree", "", json},
       "invalid args `` for command `open_tree`: command open_tree has an argument with no name with a non-optional "
       "value"},
  };
  // The assertion comes before `error()` is read, because a result that holds a value has no error
  // to compare. The key in the message tells which row failed.
  for (const auto& c : cases) {
    auto r = decode_string_arg(c.request);
    ASSERT_FALSE(r) << c.request.key;
    EXPECT_EQ(r.error(), c.error);
  }
}

// The result has two layers: the outer one says whether decoding succeeded, the inner one whether
// there was a value. Null and absent both give a success with nothing inside.
TEST(ArgumentLookup, OptionalArgumentsAbsentOrNull) {
  const Value call = args(R"({"color":null,"priority":3,"bad":"x"})");
  const auto json = Payload::of_json(call);
  auto color = decode_optional_arg<std::int64_t>({"create_tag", "color", json});
  ASSERT_TRUE(color);
  EXPECT_FALSE(*color);
  auto absent = decode_optional_arg<std::int64_t>({"create_tag", "missing", json});
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
  auto priority = decode_optional_arg<std::int64_t>({"create_task", "priority", json});
  ASSERT_TRUE(priority);
  EXPECT_EQ(*priority, 3);
  // Optional covers only null and absence; a value of the wrong type is still an error.
  auto bad = decode_optional_arg<std::int64_t>({"create_task", "bad", json});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid args `bad` for command `create_task`: invalid type: string \"x\", expected i64");
  // A bytes payload is refused even for an optional argument, not read as absent.
  auto bytes = decode_optional_arg<std::int64_t>({"create_task", "priority", Payload::of_bytes()});
  ASSERT_FALSE(bytes);
}

TEST(ArgumentDecoders, ListsMapsAndBytes) {
  const Value call = args(R"({"ids":[1,-2,"a"],"parts":["a","b"],"fieldValues":{"b":"2","a":"1"},"fv2":{"a":1},
      "fv3":[1],"bytes":[0,255,7],"big":[1,256],"neg":[-1],"frac":[1.5],"text":"x","flag":"true"})");
  const auto json = Payload::of_json(call);

  // One bad element rejects the whole list. The error names "a" and not -2, so negative ids are
  // accepted.
  auto ids = decode_id_list_arg({"existing_persons", "ids", json});
  ASSERT_FALSE(ids);
  EXPECT_EQ(ids.error(), "invalid args `ids` for command `existing_persons`: invalid type: string \"a\", expected i64");
  auto parts = decode_string_list_arg({"report_supplement", "parts", json});
  ASSERT_TRUE(parts);
  EXPECT_EQ(*parts, (std::vector<std::string>{"a", "b"}));

  auto fields = decode_field_values_arg({"format_citation", "fieldValues", json});
  ASSERT_TRUE(fields);
  // The text puts `b` first, yet `a` comes out first: the fields are ordered by key, not by their
  // place in the call.
  EXPECT_EQ(fields->begin()->first, "a");
  EXPECT_EQ(decode_field_values_arg({"c", "fv2", json}).error(),
            "invalid args `fv2` for command `c`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(decode_field_values_arg({"c", "fv3", json}).error(),
            "invalid args `fv3` for command `c`: invalid type: sequence, expected a map");

  auto bytes = decode_bytes_arg({"report_export_pdf", "bytes", json});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0, 255, 7}));
  // Whole numbers outside 0 to 255 are an invalid value, while a fraction or a string is an
  // invalid type. In `big` the leading 1 fits, but 256 still fails the whole argument.
  const std::pair<const char*, const char*> faults[] = {
      {"big", "invalid value: integer `256`, expected u8"},
      {"neg", "invalid value: integer `-1`, expected u8"},
      {"frac", "invalid type: floating point `1.5`, expected u8"},
      {"text", "invalid type: string \"x\", expected a sequence"},
  };
  for (const auto& [key, reason] : faults)
    EXPECT_EQ(decode_bytes_arg({"c", key, json}).error(),
              std::string("invalid args `") + key + "` for command `c`: " + reason);

  // The string "true" is not converted to a boolean.
  EXPECT_EQ(decode_bool_arg({"c", "flag", json}).error(),
            "invalid args `flag` for command `c`: invalid type: string \"true\", expected a boolean");
}

}  // namespace
}  // namespace qvl::json
