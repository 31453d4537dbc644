// The smart-filter records: both read forms with their exact texts, the
// stored form, and loading the tree's list.
#include "qvl/store/filters/smart_filters.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "filters/filter_tree_fixture.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/store/filters/smart_filter_json.hpp"

namespace qvl::store {
namespace {

using test_support::FilterTree;

// The tests read smart filters from JSON text, write them back and load them from a tree's setting
// table. Most need no database: they hand literal JSON to smart_filters_from_json and compare the
// records or the exact error text. This helper returns the error as plain text, with <read> for
// success, so an unexpected success shows up as a mismatch. message_of uses it where the position
// in the text does not matter. The last test works on the FilterTree database and changes one
// setting row step by step, so the order of its statements matters.
std::string read_error(const std::string& text) {
  auto read = smart_filters_from_json(text);
  return read ? "<read>" : read.error();
}

// Cuts " at line … column …" off a reader message.
std::string message_of(const std::string& text) {
  std::string error = read_error(text);
  // Without " at line " find gives npos and substr keeps the whole text, so <read> passes through
  // unchanged.
  return error.substr(0, error.find(" at line "));
}

TEST(SmartFilterRecords, DefaultsOfEveryRecord) {
  auto read = smart_filters_from_json(
      R"([{"name":"A"},{"name":"B","conditions":[{"kind":"ancestors","personId":7},)"
      R"({"personId":3,"generations":4,"kind":"descendants"},)"
      R"({"kind":"criteria","include":true,"criterion":{"subject":"sex","condition":"equals"}}]}])");
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 2u);
  // Only name was given: id falls back to 0, the colour to nullopt and the conditions to an empty
  // list.
  EXPECT_EQ((*read)[0], (SmartFilter{0, "A", std::nullopt, {}}));
  const auto& conditions = (*read)[1].conditions;
  ASSERT_EQ(conditions.size(), 3u);
  EXPECT_EQ(conditions[0], FilterCondition(AncestorsCondition{7, 999, false, false, std::nullopt}));
  // The 4 for generations belongs to ancestors conditions, so it is dropped here. As kind comes
  // last, the reader cannot tell which members apply until it has seen the whole object.
  EXPECT_EQ(conditions[1], FilterCondition(DescendantsCondition{3}));  // kind last, foreign member skipped
  // Criterion lists its members in the order of the JSON form: subject, field, condition, value,
  // matchAll, alternate. Of its two flags, matchAll defaults to true and alternate to false.
  EXPECT_EQ(conditions[2],
            FilterCondition(CriteriaCondition{true, Criterion{"sex", std::nullopt, "equals", "", true, false}}));
}

// A filter array holds id, name, colour and conditions; a condition array starts with its kind,
// followed by its members in order. Members with a default may be left off the end: ancestors
// stops after preferredParents, and the criterion gives five of its six members, so alternate
// becomes false.
TEST(SmartFilterRecords, ArrayFormReadsByPosition) {
  auto read = smart_filters_from_json(
      R"([[5,"Arr","red",[["person",true,7],["ancestors",9,2,true],["criteria",false,["name",null,"contains","x y",false]]]]])");
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 1u);
  const auto& f = (*read)[0];
  EXPECT_EQ(f.id, 5);
  EXPECT_EQ(f.color, "red");
  ASSERT_EQ(f.conditions.size(), 3u);
  EXPECT_EQ(f.conditions[0], FilterCondition(PersonCondition{true, 7}));
  EXPECT_EQ(f.conditions[1], FilterCondition(AncestorsCondition{9, 2, true, false, std::nullopt}));
  EXPECT_EQ(f.conditions[2], FilterCondition(CriteriaCondition{
                                 false, Criterion{"name", std::nullopt, "contains", "x y", false, false}}));
}

// The length in a message is the position of the first required member that is absent, not
// counting the kind. A criterion of just ["sex"] therefore reports 2: field at position 1 is
// optional, condition at position 2 is not. Names are case-sensitive, so PersonId is skipped as
// foreign and personId is then missing. Null is not the same as absent: conditions may be left out
// but not be null. One bad filter fails the whole list, as the last case shows with its third
// filter.
TEST(SmartFilterRecords, ReaderTexts) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"name":"x","conditions":[{"kind":"Person","include":true,"personId":7}]}])",
       "unknown variant `Person`, expected one of `person`, `all`, `ancestors`, `descendants`, `criteria`"},
      {R"([{"name":"x","conditions":[["criteria",true,[]]]}])",
       "invalid length 0, expected struct Criterion with 6 elements"},
      {R"([{"name":"x","conditions":[["criteria",true,["sex"]]]}])",
       "invalid length 2, expected struct Criterion with 6 elements"},
      {R"([{"name":"x","conditions":[["person",true]]}])",
       "invalid length 1, expected struct variant FilterCondition::Person with 2 elements"},
      {R"([{"name":"x","conditions":[["person",true,7,8]]}])", "invalid length 3, expected 2 elements in sequence"},
      {R"([{"name":"x","conditions":[{"kind":"person","personId":7}]}])", "missing field `include`"},
      {R"([{"name":"x","conditions":[{"kind":"person","include":true,"PersonId":7}]}])", "missing field `personId`"},
      {R"([{"name":"x","conditions":[{"include":true}]}])", "missing field `kind`"},
      {R"([{"id":3,"color":"red"}])", "missing field `name`"},
      {R"([{"name":"x","conditions":[{"kind":"ancestors","personId":7,"generations":-1}]}])",
       "invalid value: integer `-1`, expected u32"},
      {R"([{"name":"x","conditions":[{"kind":"ancestors","personId":7,"generations":4294967296}]}])",
       "invalid value: integer `4294967296`, expected u32"},
      {R"([{"name":"x","conditions":[{"kind":"ancestors","personId":7,"generations":2.0}]}])",
       "invalid type: floating point `2.0`, expected u32"},
      {R"([{"name":"x","conditions":[{"kind":"person","include":true,"personId":9223372036854775808}]}])",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"name":"x","conditions":[{"kind":"criteria","include":true,"criterion":{"subject":"s","condition":"c","value":null}}]}])",
       "invalid type: null, expected a string"},
      {R"([{"name":"x","conditions":null}])", "invalid type: null, expected a sequence"},
      {R"([{"name":"x","conditions":[{"kind":"all","include":null}]}])", "invalid type: null, expected a boolean"},
      {R"([{"name":"x","conditions":[7]}])",
       "invalid type: integer `7`, expected internally tagged enum FilterCondition"},
      {R"([{"name":"x"}] x)", "trailing characters"},
      {R"([{"name":"a"},{"name":"b"},{"name":"c","conditions":[{"kind":"all"}]}])", "missing field `include`"},
  };
  // The JSON is printed with a mismatch, since all cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text;
}

// A filter in array form with more than its four members: the stored list
// is read from text and names the place of the extra element; a command
// argument arrives parsed and names the array's length.
TEST(SmartFilterRecords, TooLongArrayFormByHowItIsRead) {
  // Columns count from 1, so 17 is the extra 5 itself. In the next case the closing bracket stands
  // at that same column, which makes the comma before it the error.
  EXPECT_EQ(read_error(R"([[1,"x",null,[],5]])"), "trailing characters at line 1 column 17");
  EXPECT_EQ(read_error(R"([[1,"x",null,[],]])"), "trailing comma at line 1 column 17");
  auto parsed = json::parse(R"([1,"x",null,[],null])");
  ASSERT_TRUE(parsed.has_value());
  auto argument = json::read_value<SmartFilter>(*parsed);
  // The length counts every element of the parsed array, the null included.
  EXPECT_EQ(argument ? "<read>" : argument.error(), "invalid length 5, expected fewer elements in array");
  parsed = json::parse(R"([7])");
  ASSERT_TRUE(parsed.has_value());
  argument = json::read_value<SmartFilter>(*parsed);
  EXPECT_EQ(argument ? "<read>" : argument.error(), "invalid length 1, expected struct SmartFilter with 4 elements");
}

// These are the limits of a signed 64-bit id; one more than the upper one is refused in
// ReaderTexts.
TEST(SmartFilterRecords, ExtremeIntegersAccepted) {
  auto read = smart_filters_from_json(
      R"([{"name":"x","conditions":[{"kind":"person","include":true,"personId":9223372036854775807},)"
      R"({"kind":"ancestors","personId":-9223372036854775808,"generations":0,"descendantGenerations":0}]}])");
  ASSERT_TRUE(read) << read.error();
  // A descendantGenerations of 0 must stay a set value, distinct from the nullopt of an absent
  // member.
  EXPECT_EQ((*read)[0].conditions[1],
            FilterCondition(AncestorsCondition{INT64_MIN, 0, false, false, std::uint32_t{0}}));
}

TEST(SmartFilterRecords, StoredFormIsCompactAndReadsBack) {
  std::vector<SmartFilter> filters = {
      {3,
       "Smiths \"q\"\t\x01",
       std::string("red"),
       {PersonCondition{true, 12}, AllCondition{false}, AncestorsCondition{12, 999, false, false, std::nullopt},
        DescendantsCondition{12}, CriteriaCondition{true, Criterion{"sex", std::nullopt, "equals", "F", true, false}}}},
      {0, "Ünïcode", std::nullopt, {AncestorsCondition{-4, 4294967295u, true, true, 3u}}},
  };
  std::string text = smart_filters_to_json(filters);
  EXPECT_EQ(
      text,
      R"([{"id":3,"name":"Smiths \"q\"\t\u0001","color":"red","conditions":[)"
      R"({"kind":"person","include":true,"personId":12},{"kind":"all","include":false},)"
      R"({"kind":"ancestors","personId":12,"generations":999,"preferredParents":false,"preferredSpouses":false,"descendantGenerations":null},)"
      R"({"kind":"descendants","personId":12},)"
      R"({"kind":"criteria","include":true,"criterion":{"subject":"sex","field":null,"condition":"equals","value":"F","matchAll":true,"alternate":false}}]},)"
      R"({"id":0,"name":"Ünïcode","color":null,"conditions":[{"kind":"ancestors","personId":-4,"generations":4294967295,"preferredParents":true,"preferredSpouses":true,"descendantGenerations":3}]}])");
  auto back = smart_filters_from_json(text);
  ASSERT_TRUE(back) << back.error();
  // The nulls written for unset optionals must read back as nullopt for this to hold.
  EXPECT_EQ(*back, filters);
}

TEST_F(FilterTree, LoadSmartFiltersFromTheSettingRow) {
  // A tree without the setting row has no filters, which is not an error.
  auto absent = load_smart_filters(doc());
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->empty());

  sql("INSERT INTO setting(name, value) VALUES('smart_filters', '[]')");
  auto empty = load_smart_filters(doc());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // Once the row exists, text that does not parse is an error and not an empty list. The loader
  // puts its own prefix before the reader's message and position.
  sql("UPDATE setting SET value = '' WHERE name = 'smart_filters'");
  EXPECT_EQ(test_support::error_text(load_smart_filters(doc())),
            "Saved filters are unreadable: EOF while parsing a value at line 1 column 0");

  sql("UPDATE setting SET value = '[{\"name\":\"x\",\n\"conditions\":[{\"kind\":\"Person\"}]}]' WHERE name = "
      "'smart_filters'");
  std::string text = test_support::error_text(load_smart_filters(doc()));
  EXPECT_TRUE(text.starts_with("Saved filters are unreadable: unknown variant `Person`, expected one of ")) << text;
  EXPECT_NE(text.find(" at line 2 column "), std::string::npos) << text;

  // A NULL fails when the column is read, before any JSON is parsed, so the message lacks the
  // prefix.
  sql("UPDATE setting SET value = NULL WHERE name = 'smart_filters'");
  EXPECT_EQ(test_support::error_text(load_smart_filters(doc())), "Invalid column type Null at index: 0, name: value");
}

}  // namespace
}  // namespace qvl::store
