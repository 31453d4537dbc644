// Reading the fact-type and historical-event inputs as command arguments
// arrive: the members they may leave out, the texts of every refusal in the
// order the record rules give them, and the array forms' lengths.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/json/arguments.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/store/tools/fact_type_input_json.hpp"
#include "qvl/store/tools/historical_event_input_json.hpp"

namespace qvl::store::tools {
namespace {

// Wraps the given text as the only member of an argument object, so ["War",1914] becomes
// {"input":["War",1914]}, and decodes that member as T. Values and refusals therefore come out of
// the same decode_arg call, with the command and argument names that the refusal texts quote.
template <class T>
json::Result<T> input_of(std::string_view command, const std::string& input) {
  auto parsed = json::parse(R"({"input":)" + input + "}");
  EXPECT_TRUE(parsed.has_value()) << input;
  // EXPECT_TRUE records a failure without leaving the function, so this return is what keeps a
  // text that is not JSON from being dereferenced below.
  if (!parsed) return std::unexpected(parsed.error());
  return json::decode_arg<T>({command, "input", json::Payload::of_json(*parsed)});
}

// Turns the outcome into one string to compare. An input that is accepted gives "<read>", so a
// case that should have been refused shows up as a plain mismatch instead of an access to an error
// that is not there.
template <class T>
std::string refusal(std::string_view command, const std::string& input) {
  auto read = input_of<T>(command, input);
  return read ? "<read>" : read.error();
}

TEST(FactTypeInputReader, ReadsAndRefuses) {
  auto bare = input_of<FactTypeInput>("save_fact_type", R"({"name":" Voyage ","class":"person_event"})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  // The spaces around the name must survive: reading does not trim.
  EXPECT_EQ(bare->name, " Voyage ");
  EXPECT_EQ(bare->fact_class, "person_event");
  EXPECT_EQ(bare->sentence_format, std::nullopt);
  // In the array form the third element is sentence_format, and null there reads the same as
  // leaving the member out of the object form.
  auto positional = input_of<FactTypeInput>("save_fact_type", R"(["Voyage","x",null])");
  ASSERT_TRUE(positional.has_value()) << positional.error();
  EXPECT_EQ(positional->sentence_format, std::nullopt);
  // Two elements are enough because only the last one is optional; one element is refused in the
  // table below.
  auto two = input_of<FactTypeInput>("save_fact_type", R"(["Voyage","x"])");
  ASSERT_TRUE(two.has_value()) << two.error();
  EXPECT_EQ(input_of<FactTypeInput>("save_fact_type", R"({"name":"a","class":"b","sentence_format":"s"})")
                .value()
                .sentence_format,
            "s");

  // `reason` holds only the part after the fixed prefix, which the loop puts in front of it.
  struct Case {
    const char* input;
    const char* reason;
  };
  // Wrongly typed members are reported before missing ones are looked for, and in key order: with
  // both members wrong, the 1 of class is named and not the 2 of name. Missing members follow the
  // record's order instead, so {} names `name` and not `class`. For arrays, one element is too few
  // and four exceed the three fields, each with its own wording.
  const Case cases[] = {
      {R"({})", "missing field `name`"},
      {R"({"class":"person_event"})", "missing field `name`"},
      {R"({"name":"Voyage"})", "missing field `class`"},
      {R"({"class":1,"name":2})", "invalid type: integer `1`, expected a string"},
      {R"({"name":"a","class":"b","sentence_format":3})", "invalid type: integer `3`, expected a string"},
      {R"(["Voyage"])", "invalid length 1, expected struct FactTypeInput with 3 elements"},
      {R"(["a","b",null,null])", "invalid length 4, expected fewer elements in array"},
      {R"("Voyage")", R"(invalid type: string "Voyage", expected struct FactTypeInput)"},
  };
  for (const auto& c : cases) {
    // All cases share one assertion, so the trace tells which input failed.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(refusal<FactTypeInput>("save_fact_type", c.input),
              std::string("invalid args `input` for command `save_fact_type`: ") + c.reason);
  }
}

TEST(HistoricalEventInputReader, ReadsAndRefuses) {
  // Only name and start_year are required. The other four fall back to no end year, empty texts
  // and not hidden, and a negative year is read unchanged.
  auto bare = input_of<HistoricalEventInput>("save_historical_event", R"({"name":"War","start_year":-500})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_EQ(bare->start_year, -500);
  EXPECT_EQ(bare->end_year, std::nullopt);
  EXPECT_EQ(bare->place, "");
  EXPECT_EQ(bare->description, "");
  EXPECT_FALSE(bare->hidden);
  auto full = input_of<HistoricalEventInput>(
      "save_historical_event",
      R"({"name":"War","start_year":1914,"end_year":1918,"place":"Europe","description":" d ","hidden":true})");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->end_year, 1918);
  EXPECT_EQ(full->place, "Europe");
  EXPECT_EQ(full->description, " d ");
  EXPECT_TRUE(full->hidden);
  // Null stands for an absent value in end_year alone; place, description and hidden may be left
  // out but refuse an explicit null, as the table below checks.
  auto null_end =
      input_of<HistoricalEventInput>("save_historical_event", R"({"name":"W","start_year":1,"end_year":null})");
  ASSERT_TRUE(null_end.has_value()) << null_end.error();
  EXPECT_EQ(null_end->end_year, std::nullopt);
  // The four trailing elements may be left off together and take the same defaults as absent
  // members.
  auto positional = input_of<HistoricalEventInput>("save_historical_event", R"(["War",1914])");
  ASSERT_TRUE(positional.has_value()) << positional.error();
  EXPECT_EQ(positional->name, "War");
  EXPECT_EQ(positional->place, "");

  struct Case {
    const char* input;
    const char* reason;
  };
  // An i32 runs from -2147483648 to 2147483647, so the two large years each lie one step outside
  // it and count as an invalid value. 1850.0 is an invalid type although it is whole, since it is
  // written as floating point. Arrays need two to six elements: none and one are too short, seven
  // too long.
  const Case cases[] = {
      {R"({"start_year":1914})", "missing field `name`"},
      {R"({})", "missing field `name`"},
      {R"({"name":"War"})", "missing field `start_year`"},
      {R"({"name":"War","start_year":1850.0})", "invalid type: floating point `1850.0`, expected i32"},
      {R"({"name":"War","start_year":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"name":"War","start_year":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"name":"War","start_year":1,"end_year":"1918"})", R"(invalid type: string "1918", expected i32)"},
      {R"({"name":"War","start_year":1,"place":null})", "invalid type: null, expected a string"},
      {R"({"name":"War","start_year":1,"description":null})", "invalid type: null, expected a string"},
      {R"({"name":"War","start_year":1,"hidden":null})", "invalid type: null, expected a boolean"},
      // description sorts before name and start_year: its fault comes first.
      {R"({"description":7})", "invalid type: integer `7`, expected a string"},
      {R"(["War"])", "invalid length 1, expected struct HistoricalEventInput with 6 elements"},
      {R"([])", "invalid length 0, expected struct HistoricalEventInput with 6 elements"},
      {R"(["War",1,null,"","",false,0])", "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(refusal<HistoricalEventInput>("save_historical_event", c.input),
              std::string("invalid args `input` for command `save_historical_event`: ") + c.reason);
  }
}

}  // namespace
}  // namespace qvl::store::tools
