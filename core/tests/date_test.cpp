/*
 * Checks the date grammar in both directions: text is read into a DateValue, the value is written
 * back as text with one of two month tables, and a pair of sort keys is derived from it. The
 * largest table fixes value, display and keys together. Other tests call the keyword, dash and
 * single-part steps on their own, or feed formatted and styled text back to the parser. Those last
 * ones compare the parser with itself, so they rely on the first table for absolute results.
 */
#include "qvl/core/date.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// The first field of a DateValue holds the bracketed text of an INT date. The helpers here leave
// it empty, so rows that need it write the whole DateValue out.
DateValue exact(DatePart part, DateModifier modifier = DateModifier::None) {
  return DateValue{std::nullopt, DateExact{part}, modifier};
}
DateValue between(DatePart start, DatePart end, DateModifier modifier = DateModifier::None) {
  return DateValue{std::nullopt, DateBetween{start, end}, modifier};
}
// The text goes into the kind and not into the first field, so a date that is nothing but words
// stays distinct from an INT date with a phrase beside it.
DateValue phrase(std::string text, DateModifier modifier = DateModifier::None) {
  return DateValue{std::nullopt, DatePhrase{std::move(text)}, modifier};
}
// The other fields keep their defaults, so month and day are absent rather than 0. The difference
// shows: 1850 displays as 1850, but with month 0 it displays as 1850-00.
DatePart year(std::int32_t y) { return DatePart{.year = y}; }

struct Row {
  std::string input;
  DateValue value;
  std::string display;
  // A key is an era digit, 1 for BC, then eight places of year and two each of month and day. 15
  // Mar 44 BC becomes 1, 00000044, 03, 15. A missing month or day is written as 01, so 1850 gives
  // 0, 00001850, 01, 01. There is no key without a year.
  std::optional<std::string> key1;
  // Equal to key1 for a single date and taken from the later end for a range. An open side has no
  // key: FROM 1850 lacks this one, TO 1850 lacks key1.
  std::optional<std::string> key2;
};

// Inputs with the value read, the display text and both sort keys.
const std::vector<Row>& grammar_rows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Numeric dates are day first: 4/12/20 is 4 Dec, while 12/25/1850 would need a month 25
  // and stays a phrase. In that form the years 20 and 29 become 2020 and 2029 but 30 becomes 1930,
  // whereas Dec 45 keeps the year 45. Dec 20 is read as a day, so it has no year and no keys. Of
  // two qualifiers the later one wins, as in ABT CAL.
  static const std::vector<Row> rows = {
      {"", phrase(""), "", {}, {}},
      {"about 1850", exact(year(1850), DateModifier::About), "ABT 1850", "0000018500101", "0000018500101"},
      {"4 Dec 2020", exact({.year = 2020, .month = 12, .day = 4}), "4 Dec 2020", "0000020201204", "0000020201204"},
      {"4.Dec.2020", exact({.year = 2020, .month = 12, .day = 4}), "4 Dec 2020", "0000020201204", "0000020201204"},
      {"1850-1860", between(year(1850), year(1860)), "BET 1850 AND 1860", "0000018500101", "0000018600101"},
      {"1850\u20131860", between(year(1850), year(1860)), "BET 1850 AND 1860", "0000018500101", "0000018600101"},
      {"between 1850 \u2013 1860", between(year(1850), year(1860)), "BET 1850 AND 1860", "0000018500101",
       "0000018600101"},
      {"1850 \u2014 1860", between(year(1850), year(1860)), "BET 1850 AND 1860", "0000018500101", "0000018600101"},
      {"bet 1850-1860", between(year(1850), year(1860)), "BET 1850 AND 1860", "0000018500101", "0000018600101"},
      {"abt 1850-1860", exact(year(1850), DateModifier::About), "ABT 1850", "0000018500101", "0000018500101"},
      {"1850-03", exact({.year = 1850, .month = 3}), "Mar 1850", "0000018500301", "0000018500301"},
      {"25.12.1850", exact({.year = 1850, .month = 12, .day = 25}), "25 Dec 1850", "0000018501225", "0000018501225"},
      {"4/12/20", exact({.year = 2020, .month = 12, .day = 4}), "4 Dec 2020", "0000020201204", "0000020201204"},
      {"1/2/29", exact({.year = 2029, .month = 2, .day = 1}), "1 Feb 2029", "0000020290201", "0000020290201"},
      {"1/2/30", exact({.year = 1930, .month = 2, .day = 1}), "1 Feb 1930", "0000019300201", "0000019300201"},
      {"31/2/1850", exact({.year = 1850, .month = 2, .day = 31}), "31 Feb 1850", "0000018500231", "0000018500231"},
      {"12/25/1850", phrase("12/25/1850"), "12/25/1850", {}, {}},
      {"Dec 20", exact({.month = 12, .day = 20}), "20 Dec", {}, {}},
      {"Dec 45", exact({.year = 45, .month = 12}), "Dec 0045", "0000000451201", "0000000451201"},
      {"44 BC", exact({.year = 44, .bc = true}), "44 B.C.", "1000000440101", "1000000440101"},
      {"5 BC", exact({.year = 5, .bc = true}), "5 B.C.", "1000000050101", "1000000050101"},
      {"-0044-03-15", exact({.year = 44, .month = 3, .day = 15, .bc = true}), "15 Mar 44 B.C.", "1000000440315",
       "1000000440315"},
      {"1850BC", phrase("1850BC"), "1850BC", {}, {}},
      {"10 Feb 1750/51", exact({.year = 1750, .month = 2, .day = 10, .dual_year = 51}), "10 Feb 1750/51",
       "0000017500210", "0000017500210"},
      {"1750/1751", exact({.year = 1750, .dual_year = 1751}), "1750/51", "0000017500101", "0000017500101"},
      {"Christmas 1850", exact(year(1850)), "1850", "0000018500101", "0000018500101"},
      {"infancy", phrase("infancy"), "infancy", {}, {}},
      {"  ABT infancy ", phrase("ABT infancy", DateModifier::About), "ABT infancy", {}, {}},
      {"BEF infancy", DateValue{std::nullopt, DateBefore{}, DateModifier::None}, "BEF ", {}, {}},
      {"BET 1850", exact(year(1850)), "1850", "0000018500101", "0000018500101"},
      {"FROM 1850",
       DateValue{std::nullopt, DateFromTo{year(1850), std::nullopt}, DateModifier::None},
       "FROM 1850",
       "0000018500101",
       {}},
      {"TO 1850",
       DateValue{std::nullopt, DateFromTo{std::nullopt, year(1850)}, DateModifier::None},
       "TO 1850",
       {},
       "0000018500101"},
      {"from 1900 to 1910", DateValue{std::nullopt, DateFromTo{year(1900), year(1910)}, DateModifier::None},
       "FROM 1900 TO 1910", "0000019000101", "0000019100101"},
      {"INT 1850 (from a letter)", DateValue{"from a letter", DateExact{year(1850)}, DateModifier::Interpreted},
       "INT 1850", "0000018500101", "0000018500101"},
      {"INT 1850 (moved to town)", DateValue{"moved TO town", DateExact{year(1850)}, DateModifier::Interpreted},
       "INT 1850", "0000018500101", "0000018500101"},
      {"(family story)", phrase("family story"), "family story", {}, {}},
      {"ABT CAL 1850", exact(year(1850), DateModifier::Calculated), "CAL 1850", "0000018500101", "0000018500101"},
      {"ABT BEF 1850", DateValue{std::nullopt, DateBefore{year(1850)}, DateModifier::About}, "BEF 1850",
       "0000018500101", "0000018500101"},
      {"ABT BET 1850 AND 1860", between(year(1850), year(1860), DateModifier::About), "ABT BET 1850 AND 1860",
       "0000018500101", "0000018600101"},
      {"@#DJULIAN@ 1750", exact({.year = 1750, .calendar = Calendar::Julian}), "1750", "0000017500101",
       "0000017500101"},
      {"@#Dhebrew@ 1 5770", exact({.year = 5770, .day = 1, .calendar = Calendar::Hebrew}), "@#DHEBREW@ 1 5770",
       "0000057700101", "0000057700101"},
      // Other calendars read their own month names.
      {"@#DFRENCH R@ 1 VEND 211", exact({.year = 211, .month = 1, .day = 1, .calendar = Calendar::FrenchRepublican}),
       "@#DFRENCH R@ 1 VEND 211", "0000002110101", "0000002110101"},
      {"@#DROMAN@ 1750", exact({.year = 1750, .calendar = Calendar::Unknown}), "1750", "0000017500101",
       "0000017500101"},
      {"@#D@ 1750", exact(year(1750)), "1750", "0000017500101", "0000017500101"},
      // Years below 100 keep four places; a negative year counts its sign.
      {"-44", exact(year(-44)), "-044", "0-00000440101", "0-00000440101"},
      // A month the ISO form lets through has no name: the part keeps its
      // ISO text, and the key writes the number.
      {"1850-13-05", exact({.year = 1850, .month = 13, .day = 5}), "1850-13-05", "0000018501305", "0000018501305"},
      {"1850-0", exact({.year = 1850, .month = 0}), "1850-00", "0000018500001", "0000018500001"},
      // Years beyond eight digits make longer keys.
      {"123456789", exact(year(123456789)), "123456789", "01234567890101", "01234567890101"},
  };
  return rows;
}

TEST(DateGrammar, ReadsDisplaysAndKeysEveryForm) {
  for (const Row& row : grammar_rows()) {
    SCOPED_TRACE(row.input);
    const DateValue value = parse_date(row.input);
    // Needed beside the display check because the display drops details: @#DJULIAN@ 1750 and @#D@
    // 1750 both show as 1750 but hold different calendars.
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(format_date(value, display_months), row.display);
    // The keys carry less than the value. ABT BEF 1850 gets the 1850 key on both sides, just as a
    // plain 1850 does, so keys alone cannot tell the two apart.
    const auto [key1, key2] = date_sort_bounds(value);
    EXPECT_EQ(key1, row.key1);
    EXPECT_EQ(key2, row.key2);
  }
}

TEST(DateGrammar, GedcomTextUsesCapitalMonthsAndTheSameEscapes) {
  EXPECT_EQ(format_date(parse_date("4 Dec 2020"), gedcom_months), "4 DEC 2020");
  // The Hebrew escape has to be written, since without it 5770 would read back as a Gregorian
  // year. A day without a month is written with no month name in between.
  EXPECT_EQ(format_date(parse_date("@#DHEBREW@ 1 5770"), gedcom_months), "@#DHEBREW@ 1 5770");
  // The value stores the month as a number, so the spelling sept is gone by now and the table
  // supplies SEP.
  EXPECT_EQ(format_date(parse_date("bef. sept 1850"), gedcom_months), "BEF SEP 1850");
  // The Julian escape is dropped here, while the double year stays.
  EXPECT_EQ(format_date(parse_date("@#DJULIAN@ 10 Feb 1750/51"), gedcom_months), "10 FEB 1750/51");
}

TEST(DateGrammar, KeywordsAreCanonicalisedWordByWord) {
  // A keyword is recognised with a comma, stop or colon behind it, and that mark goes when the
  // word is replaced. Outer spaces are trimmed and inner runs shrink to one.
  EXPECT_EQ(tokenize_date_keywords("  circa,  1850 "), "ABT 1850");
  // Each keyword is replaced wherever it stands, here twice in one text, and ordinary words such
  // as or pass through.
  EXPECT_EQ(tokenize_date_keywords("b. 1850 or By: 1851"), "BEF 1850 or BEF 1851");
  EXPECT_EQ(tokenize_date_keywords("Range 1850 To 1860"), "FROM 1850 TO 1860");
  // int is not rewritten by this step, while a keyword at the very end of the text still is.
  EXPECT_EQ(tokenize_date_keywords("int 1850 approximately"), "int 1850 ABT");
  // Only a trailing stop is dropped; "c.a." is no keyword.
  EXPECT_EQ(tokenize_date_keywords("c.a. 1850"), "c.a. 1850");
}

TEST(DateGrammar, DashRangesNeedYearsOnBothSides) {
  // Nothing stands before the first year, so both BET and AND are supplied.
  EXPECT_EQ(rewrite_dash_range(" 1850-1860 "), "BET 1850 AND 1860");
  // The text already opens with a between word, so only the dash is replaced and Bet. stays as
  // typed for a later step.
  EXPECT_EQ(rewrite_dash_range("Bet. 1 Mar 1870\u20135 Apr 1880"), "Bet. 1 Mar 1870 AND 5 Apr 1880");
  // Something before the first year: rewritten only after a between word.
  EXPECT_EQ(rewrite_dash_range("est between 1850-1860"), "est between 1850 AND 1860");
  EXPECT_EQ(rewrite_dash_range("Dec 1850-1860"), "Dec 1850-1860");
  EXPECT_EQ(rewrite_dash_range("1850 and 1860-1870"), "1850 and 1860-1870");
  // parse_date reads 5-3-1920 as a single date, so hyphens inside one date must not turn it into a
  // range.
  EXPECT_EQ(rewrite_dash_range("05-03-1920"), "05-03-1920");
  // A dash with one empty side falls back to the hyphen rule.
  EXPECT_EQ(rewrite_dash_range("\u20131850-1860"), "\u20131850-1860");
  EXPECT_EQ(rewrite_dash_range("1850-1860\u2013"), "1850-1860\u2013");
}

TEST(DateGrammar, WordFormPicksTheYearPosition) {
  struct Case {
    std::string text;
    DatePart part;
  };
  // With a month and two numbers, the first number is the day and the second the year, even one as
  // small as 45. An era turns a lone number into the year, so Dec 5 BC is year 5, while Dec 20 in
  // grammar_rows is a day. Without a month name, 3 7 1850 keeps 3 as the day and 1850 as the year
  // and drops the 7. A number too large for 32 bits is dropped and the rest kept: 1750/99999999999
  // leaves just 1750.
  const std::vector<Case> cases = {
      {"Dec 4 2020", {.year = 2020, .month = 12, .day = 4}},
      {"4 Dec 45", {.year = 45, .month = 12, .day = 4}},
      {"Dec 5 BC", {.year = 5, .month = 12, .bc = true}},
      {"Mar 15 44 b.c.e.", {.year = 44, .month = 3, .day = 15, .bc = true}},
      {"60 A.D.", {.year = 60}},
      {"60 ce", {.year = 60}},
      {"3 7 1850", {.year = 1850, .day = 3}},
      {"5. March 1920", {.year = 1920, .month = 3, .day = 5}},
      {"Mar, 05, 1920", {.year = 1920, .month = 3, .day = 5}},
      {"-5 1850", {.year = 1850, .day = 251}},
      {"Jan -44", {.year = 44, .month = 1}},
      {"Sept. 2147483648", {.month = 9}},
      {"1750/99999999999", {.year = 1750}},
      {"Feb/1750/51", {.year = 51, .month = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Calls the part reader directly, with the calendar passed as an argument instead of coming
    // from an escape in the text.
    EXPECT_EQ(parse_date_part(c.text, Calendar::Gregorian), c.part);
  }
}

// Every text the formatter writes reads back to a value with the same text
// and the same sort keys. The formatter leaves out by design the Julian and
// unknown calendar escapes, a qualifier on BEF, AFT, FROM and TO, the
// interpretation text of INT and the century of a double year; all other
// values read back whole.
TEST(DateGrammar, FormattedTextsReadBackToTheSameValue) {
  struct Case {
    std::string input;
    bool whole;  // the formatter keeps everything the value holds
  };
  // A row marked false loses something when it is written. 10 Feb 1750/1751 comes out as 1750/51,
  // so its double year reads back as 51 instead of 1751. Dec 45 is written with the year as 0045
  // and still comes back whole. A new form that the formatter shortens belongs with the false
  // rows.
  const std::vector<Case> cases = {
      {"4 Dec 2020", true},
      {"Dec 2020", true},
      {"2020", true},
      {"Dec", true},
      {"20 Dec", true},
      {"ABT 1850", true},
      {"CAL 4 Dec 1850", true},
      {"EST Dec 1850", true},
      {"BEF 1850", true},
      {"AFT 4 Dec 1850", true},
      {"1850-1860", true},
      {"ABT BET 1 Jan 1850 AND Dec 1860", true},
      {"FROM 1850 TO 1860", true},
      {"FROM 1850", true},
      {"TO Mar 1850", true},
      {"INT 1850", true},
      {"44 BC", true},
      {"15 Mar 44 BC", true},
      {"Dec 45", true},
      {"4 Dec 45 AD", true},
      {"0 AD", true},
      {"10 Feb 1750/51", true},
      {"1750/1", true},
      {"@#DHEBREW@ 1 5770", true},
      {"@#DFRENCH R@ 12", true},
      {"infancy", true},
      {"ABT infancy", true},
      {"(family story)", true},
      {"1850-13-05", true},
      {"-0044-00", true},
      {"0 Mar 1850", true},
      {"-44", true},
      {"2147483647", true},
      {"31/2/1850", true},
      {"12/25/1850", true},
      {"EST BET 1850 AND 1860", true},
      {"@#DJULIAN@ 1750", false},
      {"@#DROMAN@ 4 Dec 1750", false},
      {"ABT BEF 1850", false},
      {"EST FROM 1850 TO 1860", false},
      {"INT 1850 (letter)", false},
      {"10 Feb 1750/1751", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const DateValue value = parse_date(c.input);
    // Both tables have to survive the trip, since one writes Dec and the other DEC and the parser
    // must take either.
    for (const MonthTable* months : {&display_months, &gedcom_months}) {
      const std::string text = format_date(value, *months);
      const DateValue again = parse_date(text);
      // One trip has to settle the text: writing what was read back changes nothing, even for rows
      // that lost a detail on the way.
      EXPECT_EQ(format_date(again, *months), text);
      // This holds for the rows marked false too, because none of the dropped details enters a
      // key. The Julian 1750, for example, has the same keys as a plain 1750.
      EXPECT_EQ(date_sort_bounds(again), date_sort_bounds(value));
      if (c.whole) {
        EXPECT_EQ(again, value);
      }
    }
  }
}

// The front end shows stored dates in the user's chosen style and saves
// what it shows, so each of its display forms must read as the stored text
// it came from.
TEST(DateGrammar, StyledDisplayFormsReadAsTheirStoredText) {
  struct Case {
    std::string shown;
    std::string stored;
  };
  // The left side mixes dotted and written-out qualifiers, dashes between dates, and day and month
  // in either order. On the right, years below 100 without B.C. take four places, so 60 A.D. must
  // match 0060, and 44 BCE–10 CE must match 44 B.C. AND 0010.
  const std::vector<Case> cases = {
      {"Abt. 1870", "ABT 1870"},
      {"Circa 1870", "ABT 1870"},
      {"Ca. 1870", "ABT 1870"},
      {"Cir. 1870", "ABT 1870"},
      {"About 1870", "ABT 1870"},
      {"Est. Bet. 1870–1880", "EST BET 1870 AND 1880"},
      {"Cal. Between 1870–1880", "CAL BET 1870 AND 1880"},
      {"Btw. 1 Mar 1870–5 Apr 1880", "BET 1 MAR 1870 AND 5 APR 1880"},
      {"Abt. Bet. 44 BCE–10 CE", "ABT BET 44 B.C. AND 0010"},
      {"Bef. 1850", "BEF 1850"},
      {"Before 1850", "BEF 1850"},
      {"Aft. Mar 1850", "AFT MAR 1850"},
      {"Estimated 1850", "EST 1850"},
      {"Calculated 1850", "CAL 1850"},
      {"From 1900 to 1910", "FROM 1900 TO 1910"},
      {"From 1900", "FROM 1900"},
      {"To 1910", "TO 1910"},
      {"05.03.1920", "5 MAR 1920"},
      {"05/03/1920", "5 MAR 1920"},
      {"5-3-1920", "5 MAR 1920"},
      {"05 Mar 1920", "5 MAR 1920"},
      {"5. March 1920", "5 MAR 1920"},
      {"05-MAR-1920", "5 MAR 1920"},
      {"05.MARCH.1920", "5 MAR 1920"},
      {"5/Mar/1920", "5 MAR 1920"},
      {"Mar 05 1920", "5 MAR 1920"},
      {"March 5. 1920", "5 MAR 1920"},
      {"Mar-05-1920", "5 MAR 1920"},
      {"1718/19", "1718/19"},
      {"10 Feb 1718/19", "10 FEB 1718/19"},
      {"10-Feb-1718/19", "10 FEB 1718/19"},
      {"10.Feb.1718/19", "10 FEB 1718/19"},
      {"44 BCE", "44 B.C."},
      {"15 Mar 44 BCE", "15 MAR 44 B.C."},
      {"Mar 15 44 B.C.", "15 MAR 44 B.C."},
      {"60 A.D.", "0060"},
      {"Dec 45 CE", "DEC 0045"},
      {"4-Dec-45 A.D.", "4 DEC 0045"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Both sides pass through the same parser, so this proves that two spellings agree, not that
    // either is read correctly. A change that shifts both alike goes unnoticed here and has to be
    // caught by the fixed values in grammar_rows.
    EXPECT_EQ(parse_date(c.shown), parse_date(c.stored));
  }
}

// Keys of parts at and beyond the widths of their fields, written in place
// or by the general writer.
TEST(DateSortKey, FieldsAtAndBeyondTheirWidths) {
  struct Case {
    DatePart part;
    std::string key;
  };
  // The widths are minimums, not limits. Year 99999999 with month 99 and day 99 just fills the 13
  // characters; year 100000000 or month 100 needs one more place and makes the key 14 long. A
  // minus sign takes one of the eight year places, so -1 is written -0000001. The era digit
  // follows bc alone, which is why -44 with bc set starts with 1. A month or day of 0 is written
  // as 00, while an absent one becomes 01.
  const std::vector<Case> cases = {
      {{.year = 0}, "0000000000101"},
      {{.year = 1701, .month = 3, .day = 1}, "0000017010301"},
      {{.year = 99999999, .month = 99, .day = 99}, "0999999999999"},
      {{.year = 100000000}, "01000000000101"},
      {{.year = 2147483647, .month = 12, .day = 31}, "021474836471231"},
      {{.year = -1}, "0-00000010101"},
      {{.year = -44, .bc = true}, "1-00000440101"},
      {{.year = 1850, .month = 0, .day = 0}, "0000018500000"},
      {{.year = 1850, .month = 100}, "00000185010001"},
      {{.year = 1850, .month = 13, .day = 255}, "00000185013255"},
      {{.year = 44, .month = 3, .day = 15, .bc = true}, "1000000440315"},
  };
  for (const Case& c : cases) {
    // The value is built by hand, so the exact part listed reaches the key writer without the
    // parser in between. An exact date has one part for both bounds, so the two keys must be
    // equal.
    const auto bounds = date_sort_bounds(DateValue{std::nullopt, DateExact{c.part}, DateModifier::None});
    EXPECT_EQ(bounds.first, c.key);
    EXPECT_EQ(bounds.second, c.key);
  }
}

}  // namespace
