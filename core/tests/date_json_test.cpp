/*
 * Pins the exact JSON text of date values and date tool answers, and how an age direction is read
 * from JSON. On the writing side each value goes through its own Writer and is mostly compared as
 * a whole string, so key order, explicit nulls and spacing are part of the check; the month test
 * only searches the text for one field. On the reading side, text is parsed into a JSON value
 * first and then converted, and a refusal is compared by its full wording. The tests share no
 * state.
 */
#include "qvl/core/date_json.hpp"

#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"

#include "qvl/json/writer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// Each call uses a new Writer, so no text from an earlier value can end up in the result, and
// take() hands over what was written.
template <class T>
std::string compact(const T& value) {
  qvl::json::Writer writer;
  writer.value(value);
  return writer.take();
}

// The year is pasted in as raw text without quotes, so it must already be a valid JSON number such
// as 1850. The other fields are fixed, so a case with a month, a day, an era or another calendar
// has to spell out its own object.
std::string part_json(std::string_view year) {
  return "{\"year\":" + std::string(year) +
         ",\"month\":null,\"day\":null,\"bc\":false,\"dual_year\":null,\"calendar\":\"Gregorian\"}";
}

// The kind is an object whose single key names the form: Exact, Before and After hold one date
// part, Between and FromTo hold start and end, and Phrase holds a plain string. The modifier stays
// outside it, so ABT 1850 is still an Exact.
TEST(DateJson, WritesEveryKindExternallyTagged) {
  struct Case {
    std::string date;
    std::string json;
  };
  // Absent values appear as null rather than being left out, as the end of FROM 1900 does. The
  // empty text is a Phrase with an empty string, not an error. The display is formatted again from
  // the value, so 44 BC comes back as 44 B.C., and the bracketed text of INT is found in phrase
  // alone. When an era and a double year meet, the era comes before the slash.
  const std::vector<Case> cases = {
      {"ABT 1850", "{\"modifier\":\"About\",\"kind\":{\"Exact\":" + part_json("1850") +
                       "},\"phrase\":null,\"display\":\"ABT 1850\"}"},
      {"12 Mar 1900",
       "{\"modifier\":\"None\",\"kind\":{\"Exact\":{\"year\":1900,\"month\":3,\"day\":12,\"bc\":false,"
       "\"dual_year\":null,\"calendar\":\"Gregorian\"}},\"phrase\":null,\"display\":\"12 Mar 1900\"}"},
      {"BET 1900 AND 1910", "{\"modifier\":\"None\",\"kind\":{\"Between\":{\"start\":" + part_json("1900") +
                                ",\"end\":" + part_json("1910") +
                                "}},\"phrase\":null,\"display\":\"BET 1900 AND 1910\"}"},
      {"BEF Jun 1900",
       "{\"modifier\":\"None\",\"kind\":{\"Before\":{\"year\":1900,\"month\":6,\"day\":null,\"bc\":false,"
       "\"dual_year\":null,\"calendar\":\"Gregorian\"}},\"phrase\":null,\"display\":\"BEF Jun 1900\"}"},
      {"AFT 1900", "{\"modifier\":\"None\",\"kind\":{\"After\":" + part_json("1900") +
                       "},\"phrase\":null,\"display\":\"AFT 1900\"}"},
      {"FROM 1900 TO 1910", "{\"modifier\":\"None\",\"kind\":{\"FromTo\":{\"start\":" + part_json("1900") +
                                ",\"end\":" + part_json("1910") +
                                "}},\"phrase\":null,\"display\":\"FROM 1900 TO 1910\"}"},
      {"FROM 1900", "{\"modifier\":\"None\",\"kind\":{\"FromTo\":{\"start\":" + part_json("1900") +
                        ",\"end\":null}},\"phrase\":null,\"display\":\"FROM 1900\"}"},
      {"during the war",
       "{\"modifier\":\"None\",\"kind\":{\"Phrase\":\"during the war\"},\"phrase\":null,\"display\":\"during the "
       "war\"}"},
      {"44 BC",
       "{\"modifier\":\"None\",\"kind\":{\"Exact\":{\"year\":44,\"month\":null,\"day\":null,\"bc\":true,"
       "\"dual_year\":null,\"calendar\":\"Gregorian\"}},\"phrase\":null,\"display\":\"44 B.C.\"}"},
      {"@#DHEBREW@ 5660",
       "{\"modifier\":\"None\",\"kind\":{\"Exact\":{\"year\":5660,\"month\":null,\"day\":null,"
       "\"bc\":false,\"dual_year\":null,\"calendar\":\"Hebrew\"}},\"phrase\":null,\"display\":"
       "\"@#DHEBREW@ 5660\"}"},
      {"TO 1910", "{\"modifier\":\"None\",\"kind\":{\"FromTo\":{\"start\":null,\"end\":" + part_json("1910") +
                      "}},\"phrase\":null,\"display\":\"TO 1910\"}"},
      {"INT 1850 (from the census)", "{\"modifier\":\"Interpreted\",\"kind\":{\"Exact\":" + part_json("1850") +
                                         "},\"phrase\":\"from the census\",\"display\":\"INT 1850\"}"},
      {"", "{\"modifier\":\"None\",\"kind\":{\"Phrase\":\"\"},\"phrase\":null,\"display\":\"\"}"},
      {"@#DHEBREW@ 1750/51 BC",
       "{\"modifier\":\"None\",\"kind\":{\"Exact\":{\"year\":1750,\"month\":null,\"day\":null,\"bc\":true,"
       "\"dual_year\":51,\"calendar\":\"Hebrew\"}},\"phrase\":null,\"display\":\"@#DHEBREW@ 1750 B.C./51\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(compact(parse_date(c.date)), c.json);
  }
  // Built by hand because each FromTo in the table has at least one end. With both ends empty the
  // display is an empty string, and even the Estimated modifier adds nothing to it.
  const DateValue open{std::nullopt, DateFromTo{}, DateModifier::Estimated};
  EXPECT_EQ(compact(open),
            "{\"modifier\":\"Estimated\",\"kind\":{\"FromTo\":{\"start\":null,\"end\":null}},"
            "\"phrase\":null,\"display\":\"\"}");
}

TEST(DateJson, MonthsTravelAsOneToTwelveInEveryCalendar) {
  struct Case {
    std::string date;
    // Held as JSON text so that null can stand beside the numbers.
    std::string month;
  };
  // The number is the month's place in its own calendar, so TSH and VEND are both 1. ELL and COMP
  // come thirteenth in theirs, fall outside one to twelve and are written as null.
  const std::vector<Case> cases = {
      {"@#DHEBREW@ 1 TSH 5780", "1"},  {"@#DHEBREW@ 3 ELL 5780", "null"},  {"HEBREW 1 AAV 5780", "12"},
      {"@#DFRENCH R@ 1 VEND 12", "1"}, {"@#DFRENCH R@ 2 COMP 12", "null"}, {"FRENCH_R 30 FRUC 12", "12"},
      {"@#DJULIAN@ 1 DEC 1700", "12"},
  };
  for (const Case& c : cases) {
    const std::string written = compact(parse_date(c.date));
    // The comma in the search text closes the number. Without it an expected 1 would also match a
    // written 12.
    EXPECT_NE(written.find("\"month\":" + c.month + ","), std::string::npos) << c.date << ": " << written;
  }
}

TEST(DateJson, WritesTheDateToolAnswers) {
  // Empty input counts as neither a date nor a mistake, so normalized and error are both null.
  EXPECT_EQ(compact(check_date_input("", {})), "{\"normalized\":null,\"error\":null,\"notes\":[]}");
  EXPECT_EQ(compact(check_date_input("4/12/20", {})),
            "{\"normalized\":\"4 Dec 2020\",\"error\":null,\"notes\":[\"4/12/20 was read as 4 Dec 2020 "
            "(Day-Month-Year input). For 12 Apr 2020, type the month name or change Date Input Format in Tools "
            "\u2192 Options.\"]}");
  // Someone aged 30 has completed 30 years but not 31. Counting from 1 Jan 1850 gives 1 Jan 1880
  // at the earliest; counting from 31 Dec 1850 gives 30 Dec 1881, the day before turning 31, at
  // the latest.
  EXPECT_EQ(compact(date_from_age("1850", 30, std::nullopt, std::nullopt, AgeDirection::Event, false).value()),
            "{\"range\":\"BET 1 Jan 1880 AND 30 Dec 1881\",\"estimate\":\"ABT 1880\",\"exact\":false}");
  // From 4 Dec 1850 to 4 Jun 1880 is 29 years and 6 months, and 6 more days reach 10 Jun. Both
  // dates are exact, so nominal, min and max share this span.
  const std::string span = "{\"years\":29,\"months\":6,\"days\":6}";
  EXPECT_EQ(compact(date_difference("4 Dec 1850", "10 Jun 1880", false).value()),
            "{\"exact\":true,\"approximate\":false,\"reversed\":false,\"nominal\":" + span + ",\"min\":" + span +
                ",\"max\":" + span +
                ",\"from\":\"4 Dec 1850\",\"to\":\"10 Jun 1880\",\"text\":\"29 years, 6 months, 6 days\"}");
  // The last day before 1850 is 31 Dec 1849 and the first of 1880 is 1 Jan, which makes 30 years
  // and 1 day the minimum. BEF sets no earliest start, so max is null. The text leaves out the odd
  // day.
  EXPECT_EQ(compact(date_difference("BEF 1850", "1880", false).value()),
            "{\"exact\":false,\"approximate\":false,\"reversed\":false,\"nominal\":null,\"min\":{\"years\":30,"
            "\"months\":0,\"days\":1},\"max\":null,\"from\":\"BEF 1850\",\"to\":\"1880\",\"text\":\"At least 30 "
            "years\"}");
}

// The calculator's direction argument: a name, or an object with the name
// as its one key and null; anything else is refused with the reader's text.
TEST(DateJson, ReadsTheAgeDirection) {
  struct Case {
    const char* json;
    const char* read;  // "birth", "event" or the refusal
  };
  // Names match by exact case, so Birth is refused although birth is read. An unknown name, the
  // empty one included, gets a different message from a value of the wrong type.
  const Case cases[] = {
      {R"("birth")", "birth"},
      {R"({"event":null})", "event"},
      {R"("Birth")", "unknown variant `Birth`, expected `birth` or `event`"},
      {R"("")", "unknown variant ``, expected `birth` or `event`"},
      {R"(1)", "invalid type: integer `1`, expected string or map"},
      {R"(null)", "invalid type: null, expected string or map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto parsed = qvl::json::parse(c.json);
    // Even the refused inputs are well-formed JSON, so the refusal has to come from read_value and
    // not from parse. The assertion also stops the test before an empty result is dereferenced.
    ASSERT_TRUE(parsed.has_value());
    auto read = qvl::json::read_value<AgeDirection>(*parsed);
    const std::string got = !read ? read.error() : *read == AgeDirection::Birth ? "birth" : "event";
    EXPECT_EQ(got, c.read);
  }
}

}  // namespace
