/*
 * Checks how text typed into a date field becomes the text that is stored, or a refusal that tells
 * the user what to type instead. The central check returns normalized text, an error and notes
 * together, and the tables compare these results under day-first, month-first and double-year
 * settings. Other tests feed display forms and stored text back in, because a date must keep its
 * meaning however often it is edited and committed. The last tests take the smaller rules one by
 * one: year tokens, the day and month swap, the note on ambiguous numbers and the length of
 * months.
 */
#include "qvl/core/date_entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// Held as a std::string so that the expected messages below can be joined with +.
const std::string help(date_help_text);

// Builds the expected refusal for text that matches no date form. The advice to wrap the text in
// parentheses is left out when it already contains one, since wrapping would nest them and a
// nested phrase such as (a (b) c) is itself refused.
std::string not_recognized(const std::string& text) {
  const std::string refusal = "\"" + text + "\" is not a recognized date. " + help;
  if (text.find_first_of("()") != std::string::npos) return refusal;
  return refusal + " To keep \"" + text + "\" as written, type it in parentheses: (" + text + ").";
}
// A date of the right form with an impossible day, such as 31 Feb 1850, gets this message, which
// offers no way to keep it as a phrase.
std::string invalid_date(const std::string& text) { return "\"" + text + "\" is not a valid calendar date. " + help; }

// An accepted date has text and no error, but may still carry notes that explain how it was read
// or what was added to it.
DateCheck accepted(std::string normalized, std::vector<std::string> notes = {}) {
  return DateCheck{std::move(normalized), std::nullopt, std::move(notes)};
}
DateCheck refused(std::string error) { return DateCheck{std::nullopt, std::move(error), {}}; }

// The length and opening words are pinned, so rewording the help text fails here. The refusal
// messages in these tests are built from the constant itself and would follow a rewording without
// failing.
TEST(DateEntry, HelpTextIsTheFieldsPromise) {
  EXPECT_EQ(date_help_text.size(), 200u);
  EXPECT_TRUE(date_help_text.starts_with("Enter a date as day month year (4 Dec 2020), "));
}

TEST(DateEntry, ChecksTypedDates) {
  // The options sit beside the text because the same input can give different results: 4/12/20 is
  // 4 Dec 2020 day first and 12 Apr 2020 month first.
  struct Case {
    std::string text;
    DateCheckOptions options;
    DateCheck check;
  };
  // Defaults mean day before month and no second year added to early dates.
  const DateCheckOptions dmy{};
  const DateCheckOptions mdy{.month_first = true};
  // With this cut-off, 10 Feb 1750 becomes 1750/51, while 10 Feb 1752 stays as it is because its
  // year is not before 1752.
  const DateCheckOptions cutoff{.double_cutoff = 1752};
  // The year 1752 in this text must match the cut-off option above, since the expected notes are
  // compared word for word.
  const std::string double_note =
      "Given its double year: dates from 1 January to 24 March before 1752 are written with both years "
      "(Tools \u2192 Options \u2192 Double Dates Cutoff Year).";
  // Blank input is neither accepted text nor an error, so it equals an empty DateCheck. Dec 20 is
  // refused, yet Dec 20 BC is accepted, because an era lets a year have fewer than three digits. A
  // double year must name the next year: 1750/1751 shortens to 1750/51 and 1750/52 is refused. BET
  // 1860 AND 1850 passes here although its bounds are reversed. In the cut-off rows, Mar 1750 gets
  // no second year because without a day it may fall after 24 March.
  const std::vector<Case> cases = {
      {"", dmy, DateCheck{}},
      {" \t ", cutoff, DateCheck{}},
      {"4 Dec 2020", dmy, accepted("4 Dec 2020")},
      {"Dec 4 2020", dmy, accepted("4 Dec 2020")},
      {"Dec 1920", dmy, accepted("Dec 1920")},
      {"1870", dmy, accepted("1870")},
      {"abt 1870", dmy, accepted("ABT 1870")},
      {"bef 1850", dmy, accepted("BEF 1850")},
      {"1850-1860", dmy, accepted("BET 1850 AND 1860")},
      {"from 1850 to Mar 1860", dmy, accepted("FROM 1850 TO Mar 1860")},
      {"4/12/20", dmy,
       accepted("4 Dec 2020", {"4/12/20 was read as 4 Dec 2020 (Day-Month-Year input). For 12 Apr 2020, type the "
                               "month name or change Date Input Format in Tools \u2192 Options."})},
      {"4/12/20", mdy,
       accepted("12 Apr 2020", {"4/12/20 was read as 12 Apr 2020 (Month-Day-Year input). For 4 Dec 2020, type the "
                                "month name or change Date Input Format in Tools \u2192 Options."})},
      {"25/12/1850", dmy, accepted("25 Dec 1850")},
      {"12/25/1850", mdy, accepted("25 Dec 1850")},
      {"1850-12-25", dmy, accepted("25 Dec 1850")},
      {"1850-12-25", mdy, accepted("25 Dec 1850")},
      {"12/25/1850", dmy, refused(not_recognized("12/25/1850"))},
      {"Dec 20", dmy, refused(not_recognized("Dec 20"))},
      {"Dec", dmy, refused(not_recognized("Dec"))},
      {"Dec 20 BC", dmy, accepted("Dec 20 B.C.")},
      {"1850 and 1860", dmy, refused(not_recognized("1850 and 1860"))},
      {"Christmas 1850", dmy, refused(not_recognized("Christmas 1850"))},
      // What the date forms do not hold is refused with the way to keep it as a phrase.
      {"Christmas 1825", dmy,
       refused("\"Christmas 1825\" is not a recognized date. " + help +
               " To keep \"Christmas 1825\" as written, type it in parentheses: (Christmas 1825).")},
      {"1820s", dmy, refused(not_recognized("1820s"))},
      {"1825?", dmy, refused(not_recognized("1825?"))},
      {"15 Mai 1825", dmy, refused(not_recognized("15 Mai 1825"))},
      {"(Christmas 1825)", cutoff, accepted("(Christmas 1825)")},
      {"(1820s)", dmy, accepted("(1820s)")},
      {"31 Feb 1850", dmy, refused(invalid_date("31 Feb 1850"))},
      {"29 Feb 1900", dmy, refused(invalid_date("29 Feb 1900"))},
      {"29 Feb 2000", dmy, accepted("29 Feb 2000")},
      {"29 Feb 1852", dmy, accepted("29 Feb 1852")},
      {"BET 1 Mar 1850 AND 30 Feb 1851", dmy, refused(invalid_date("BET 1 Mar 1850 AND 30 Feb 1851"))},
      {"FROM Jan TO 1850", dmy, refused(not_recognized("FROM Jan TO 1850"))},
      {"BET 1850", dmy, refused(not_recognized("BET 1850"))},
      {"BET 1860 AND 1850", dmy, accepted("BET 1860 AND 1850")},
      {"ABT EST 1850", dmy, refused(not_recognized("ABT EST 1850"))},
      {"INT 1850 (letter)", dmy, accepted("INT 1850 (letter)")},
      {"INT 25 DEC 1825 (Christmas Day)", dmy, accepted("INT 25 Dec 1825 (Christmas Day)")},
      {"INT 31 DEC 1997 (12/31/97)", mdy, accepted("INT 31 Dec 1997 (12/31/97)")},
      {"INT 1850 (moved to town)", dmy, accepted("INT 1850 (moved to town)")},
      {"int 25 dec 1825 (Christmas Day)", dmy, accepted("INT 25 Dec 1825 (Christmas Day)")},
      {"@#DJULIAN@ int 1750 (a letter)", dmy, accepted("@#DJULIAN@ INT 1750 (a letter)")},
      {"(Christmas 1825)", dmy, accepted("(Christmas 1825)")},
      {"(before the war)", dmy, accepted("(before the war)")},
      {"( )", dmy, refused(not_recognized("( )"))},
      {"(a (b) c)", dmy, refused(not_recognized("(a (b) c)"))},
      {"(infancy", dmy, refused(not_recognized("(infancy"))},
      {"INT 1850 (a (b) c)", dmy, refused(not_recognized("INT 1850 (a (b) c)"))},
      {"INT 1850 (letter", dmy, refused(not_recognized("INT 1850 (letter"))},
      {"44 BC", dmy, accepted("44 B.C.")},
      {"0 BC", dmy, refused(not_recognized("0 BC"))},
      {"1750/51", dmy, accepted("1750/51")},
      {"1750/1751", dmy, accepted("1750/51")},
      {"1750/52", dmy, refused(not_recognized("1750/52"))},
      {"@#DJULIAN@ 1750", dmy, accepted("@#DJULIAN@ 1750")},
      {"@#DJULIAN@ abt 1 mar 1750/51", dmy, accepted("@#DJULIAN@ ABT 1 Mar 1750/51")},
      {"@#DGREGORIAN@ 31 DEC 1997", dmy, accepted("31 Dec 1997")},
      // The calendar named after the date as people write it.
      {"12 Feb 1750 (Julian)", dmy, accepted("@#DJULIAN@ 12 Feb 1750")},
      {"12 Feb 1750 O.S.", dmy, accepted("@#DJULIAN@ 12 Feb 1750")},
      {"12 feb 1750 o.s", dmy, accepted("@#DJULIAN@ 12 Feb 1750")},
      {"abt Feb 1750 old style", dmy, accepted("@#DJULIAN@ ABT Feb 1750")},
      {"bet 1700 and 1710 (Julian)", dmy, accepted("@#DJULIAN@ BET 1700 AND 1710")},
      {"12 Feb 1750 N.S.", dmy, accepted("12 Feb 1750")},
      {"12 Feb 1750 (Gregorian)", dmy, accepted("12 Feb 1750")},
      {"INT 1750 (Julian)", dmy, accepted("INT 1750 (Julian)")},
      {"INT 1750 (a letter) (Julian)", dmy, accepted("@#DJULIAN@ INT 1750 (a letter)")},
      {"(Julian)", dmy, accepted("(Julian)")},
      {"30 Feb 1750 (Julian)", dmy, refused(invalid_date("30 Feb 1750 (Julian)"))},
      {"Feb 1750(Julian)", dmy, refused(not_recognized("Feb 1750(Julian)"))},
      // A date marked Julian gets no second year; an unmarked one does.
      {"12 Feb 1750 (Julian)", cutoff, accepted("@#DJULIAN@ 12 Feb 1750")},
      {"@#DJULIAN@ 12 FEB 1750", cutoff, accepted("@#DJULIAN@ 12 Feb 1750")},
      {"12 Feb 1750 N.S.", cutoff, accepted("12 Feb 1750/51", {double_note})},
      {"@#DGREGORIAN@ 31 DEC", dmy, refused(not_recognized("@#DGREGORIAN@ 31 DEC"))},
      // A refusal quotes the text after the month-first swap.
      {"2/30/1850", mdy, refused(invalid_date("30/2/1850"))},
      // The double-date rule: 1 January to 24 March before the cut-off.
      {"10 Feb 1750", cutoff, accepted("10 Feb 1750/51", {double_note})},
      {"24 Mar 1751", cutoff, accepted("24 Mar 1751/52", {double_note})},
      {"BET Jan 1700 AND 1 Feb 1760", cutoff, accepted("BET Jan 1700/01 AND 1 Feb 1760", {double_note})},
      {"25 Mar 1750", cutoff, accepted("25 Mar 1750")},
      {"Mar 1750", cutoff, accepted("Mar 1750")},
      {"10 Feb 1752", cutoff, accepted("10 Feb 1752")},
      {"10 Feb 1750/51", cutoff, accepted("10 Feb 1750/51")},
      {"10 Feb 1750", DateCheckOptions{.double_cutoff = 0}, accepted("10 Feb 1750")},
  };
  for (const Case& c : cases) {
    // Some texts appear under both input orders, so the trace adds the order to tell the failing
    // row apart.
    SCOPED_TRACE(c.text + (c.options.month_first ? " (month first)" : ""));
    // The whole result is compared, so a missing or an extra note fails as surely as wrong text.
    EXPECT_EQ(check_date_input(c.text, c.options), c.check);
  }
}

// The date fields commit a date in its display form, in whatever styles the
// date preferences choose, and check it again when it is edited: every form
// the display writes must read back as the date it shows.
TEST(DateEntry, ReadsBackEveryDisplayForm) {
  struct Case {
    std::string shown;
    std::string normalized;
  };
  // The rows cover long and short modifiers, the en dash between the bounds of a range, day
  // separators and both era styles. A year such as 60 A.D. is stored as 0060, because without its
  // era a two-digit 60 would not be taken for a year. In Mar 15 44 B.C. the number before the year
  // is the day, while in Dec 20 B.C. the lone number is the year.
  const std::vector<Case> day_month_year = {
      {"Abt. 1870", "ABT 1870"},
      {"About 1870", "ABT 1870"},
      {"Circa 1870", "ABT 1870"},
      {"Ca. 1870", "ABT 1870"},
      {"Cir. 1870", "ABT 1870"},
      {"Bef. 1850", "BEF 1850"},
      {"Before 1850", "BEF 1850"},
      {"Aft. 1850", "AFT 1850"},
      {"After 1850", "AFT 1850"},
      {"Est. 1870", "EST 1870"},
      {"Estimated 1870", "EST 1870"},
      {"Cal. 1870", "CAL 1870"},
      {"Calculated 1870", "CAL 1870"},
      {"Bet. 1850\u20131860", "BET 1850 AND 1860"},
      {"Between 1850\u20131860", "BET 1850 AND 1860"},
      {"Btw. 1850\u20131860", "BET 1850 AND 1860"},
      {"Est. Bet. 01 Jan 1850\u20131860", "EST BET 1 Jan 1850 AND 1860"},
      {"Estimated Between 1 January 1850\u2013Mar 1860", "EST BET 1 Jan 1850 AND Mar 1860"},
      {"Abt. Bet. 1850\u20131860", "ABT BET 1850 AND 1860"},
      {"Cal. Btw. 1850\u20131860", "CAL BET 1850 AND 1860"},
      {"From 1900 to 1910", "FROM 1900 TO 1910"},
      {"From 04 Dec 1900 to Jan 1910", "FROM 4 Dec 1900 TO Jan 1910"},
      {"From 1900", "FROM 1900"},
      {"To 1910", "TO 1910"},
      {"04 Dec 1920", "4 Dec 1920"},
      {"4 DEC 1920", "4 Dec 1920"},
      {"04 December 1920", "4 Dec 1920"},
      {"4 DECEMBER 1920", "4 Dec 1920"},
      {"04. Dec 1920", "4 Dec 1920"},
      {"4. December 1920", "4 Dec 1920"},
      {"04-Dec-1920", "4 Dec 1920"},
      {"04/Dec/1920", "4 Dec 1920"},
      {"04.Dec.1920", "4 Dec 1920"},
      {"4-DECEMBER-1920", "4 Dec 1920"},
      {"04/12/1920", "4 Dec 1920"},
      {"4/12/1920", "4 Dec 1920"},
      {"04.12.1920", "4 Dec 1920"},
      {"4-12-1920", "4 Dec 1920"},
      {"Dec 04 1920", "4 Dec 1920"},
      {"December 4 1920", "4 Dec 1920"},
      {"Dec 04. 1920", "4 Dec 1920"},
      {"Dec-04-1920", "4 Dec 1920"},
      {"Dec/04/1920", "4 Dec 1920"},
      {"DEC.4.1920", "4 Dec 1920"},
      {"December 1920", "Dec 1920"},
      {"Dec-1920", "Dec 1920"},
      {"Dec/1920", "Dec 1920"},
      {"Dec.1920", "Dec 1920"},
      {"44 B.C.", "44 B.C."},
      {"44 BCE", "44 B.C."},
      {"Abt. 44 BCE", "ABT 44 B.C."},
      {"15 Mar 44 B.C.", "15 Mar 44 B.C."},
      {"15-Mar-44 BCE", "15 Mar 44 B.C."},
      {"Mar 15 44 B.C.", "15 Mar 44 B.C."},
      {"Dec 20 B.C.", "Dec 20 B.C."},
      {"Dec.20 BCE", "Dec 20 B.C."},
      {"Bet. 100 B.C.\u201344 B.C.", "BET 100 B.C. AND 44 B.C."},
      {"60 A.D.", "0060"},
      {"60 CE", "0060"},
      {"Mar 60 A.D.", "Mar 0060"},
      {"15-Mar-60 CE", "15 Mar 0060"},
      {"1750/51", "1750/51"},
      {"10 Feb 1750/51", "10 Feb 1750/51"},
      {"10-Feb-1750/51", "10 Feb 1750/51"},
      {"10.Feb.1750/51", "10 Feb 1750/51"},
      {"Feb 10 1750/51", "10 Feb 1750/51"},
      {"Bef. 10 Feb 1750/51", "BEF 10 Feb 1750/51"},
  };
  for (const Case& c : day_month_year) {
    const DateCheck check = check_date_input(c.shown, {});
    // Just the normalized text is compared, so a note on an ambiguous date such as 04/12/1920 does
    // not matter here. The error is printed to show why a form was refused.
    EXPECT_EQ(check.normalized, c.normalized) << c.shown << ": " << check.error.value_or("");
  }
  // Typed month first, a date shows month first too, and reads back the same.
  const std::vector<Case> month_day_year = {
      {"Dec 04 1920", "4 Dec 1920"},
      {"Abt. Dec 4 1920", "ABT 4 Dec 1920"},
      {"Bet. Dec 04 1920\u2013Jan 1921", "BET 4 Dec 1920 AND Jan 1921"},
      {"Dec-04-1920", "4 Dec 1920"},
      {"Feb 10 1750/51", "10 Feb 1750/51"},
  };
  for (const Case& c : month_day_year) {
    // A month given by name settles the order by itself, so Dec 04 1920 gives the same date here
    // as in the day-first table.
    const DateCheck check = check_date_input(c.shown, {.month_first = true});
    EXPECT_EQ(check.normalized, c.normalized) << c.shown << " (month first): " << check.error.value_or("");
  }
}

// The result has two layers: an error when the text is refused, otherwise an optional that is
// empty for blank input.
TEST(DateEntry, NormalizesToTheDisplayText) {
  EXPECT_EQ(normalize_date_input("  est. between 1 jan 1850 and 1860  ").value(), "EST BET 1 Jan 1850 AND 1860");
  EXPECT_EQ(normalize_date_input("12/25/1850", true).value(), "25 Dec 1850");
  // Blank input succeeds with no date. Calling value() on the outer layer would throw if the blank
  // were treated as an error.
  EXPECT_EQ(normalize_date_input("   ").value(), std::nullopt);
  EXPECT_EQ(normalize_date_input("31 Feb 1850").error(), invalid_date("31 Feb 1850"));
  // What the display text leaves out is stored too, so the text reads back
  // as the date that was typed.
  for (const char* typed : {"INT 25 DEC 1825 (Christmas Day)", "(Christmas 1825)", "@#DJULIAN@ 1750"}) {
    const auto stored = normalize_date_input(typed);
    // Both layers must hold a value before the double dereference below.
    ASSERT_TRUE(stored.has_value() && stored->has_value()) << typed;
    EXPECT_EQ(parse_date(**stored), parse_date(typed)) << typed;
    // Normalizing stored text must give the same text again, or a date would change each time its
    // field was committed.
    EXPECT_EQ(normalize_date_input(**stored).value(), *stored) << typed;
  }
}

TEST(DateEntry, StoresANamedCalendarAsTheDateHoldsIt) {
  // Three ways of naming the calendar, after the date in words or initials and before it as a
  // GEDCOM escape, must lead to the same Julian date.
  for (const char* typed : {"12 Feb 1750 (Julian)", "12 Feb 1750 O.S.", "@#DJULIAN@ 12 FEB 1750"}) {
    const auto stored = normalize_date_input(typed);
    ASSERT_TRUE(stored.has_value() && stored->has_value()) << typed;
    const DateValue value = parse_date(**stored);
    // std::get throws when the variant holds another kind, so the kind is asserted first.
    ASSERT_TRUE(std::holds_alternative<DateExact>(value.kind)) << typed;
    const DatePart& part = std::get<DateExact>(value.kind).part;
    EXPECT_EQ(part.calendar, Calendar::Julian) << typed;
    EXPECT_EQ(part.year, 1750) << typed;
    // The calendar must be stored without inventing a second year, even though 12 Feb lies in the
    // part of the year where double years are used.
    EXPECT_EQ(part.dual_year, std::nullopt) << typed;
    EXPECT_EQ(normalize_date_input(**stored).value(), *stored) << typed;
  }
}

TEST(DateEntry, YearTokens) {
  struct Case {
    bool era;
    std::string token;
    bool year;
  };
  // Without an era a year needs three or four digits; with one, 85 will do but 0 will not. The
  // part after the slash holds the last digits of the next year, so 1799/00 stands for 1799/1800
  // and 175/6 for 175/176. 9999/00 fails because the next year would have five digits, and a
  // double year cannot be combined with an era.
  const std::vector<Case> cases = {
      {false, "1850", true},     {false, "850", true},     {false, "85", false},       {true, "85", true},
      {true, "0", false},        {false, "18500", false},  {false, "1750/51", true},   {false, "1750/1751", true},
      {false, "1750/52", false}, {false, "1799/00", true}, {false, "1799/1800", true}, {false, "9999/00", false},
      {true, "1750/51", false},  {false, "175/6", true},   {false, "12345/6", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token + (c.era ? " after an era" : ""));
    EXPECT_EQ(is_year_token(c.era, c.token), c.year);
  }
}

TEST(DateEntry, MonthFirstSwapTouchesOnlyShortNumericDates) {
  // The first two numbers change places while the separators and the year stay. Outer spaces are
  // dropped and inner runs become one space.
  EXPECT_EQ(swap_day_month_numbers(" 12/25/1850  to 1.2.30 "), "25/12/1850 to 2.1.30");
  // A date that starts with its year is left alone, as are groups of two or four numbers, since
  // none of them has the day, month, year shape.
  EXPECT_EQ(swap_day_month_numbers("1850-12-25 12/25 12/25/18/50"), "1850-12-25 12/25 12/25/18/50");
}

// A note is due when swapping the first two numbers would give a different valid date. 25/12/1850
// has no month 25, 5/5/1850 reads the same both ways, and 4/12/2 has too short a year. Two
// ambiguous dates in one text give two notes joined by a space.
TEST(DateEntry, ReadingNoteNamesEachAmbiguousDate) {
  EXPECT_EQ(numeric_reading_note("25/12/1850", false), std::nullopt);
  EXPECT_EQ(numeric_reading_note("5/5/1850", false), std::nullopt);
  EXPECT_EQ(numeric_reading_note("4/12/2", false), std::nullopt);
  EXPECT_EQ(numeric_reading_note("bet 1.2.1850 and 3-4-1851", false),
            "1.2.1850 was read as 1 Feb 1850 (Day-Month-Year input). For 2 Jan 1850, type the month name or change "
            "Date Input Format in Tools \u2192 Options. 3-4-1851 was read as 3 Apr 1851 (Day-Month-Year input). For "
            "4 Mar 1851, type the month name or change Date Input Format in Tools \u2192 Options.");
}

// 1900 is divisible by 100 but not by 400, so its February has 28 days, while 2000 has 29. A month
// outside 1 to 12 has 0 days rather than causing an error.
TEST(DateEntry, DaysOfTheMonthFollowTheGregorianLeapRule) {
  EXPECT_EQ(days_in_month(1900, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(1852, 2), 29);
  EXPECT_EQ(days_in_month(1850, 4), 30);
  EXPECT_EQ(days_in_month(1850, 13), 0);
  // For a Gregorian date the check needs both year and month. With either one absent it passes,
  // even for 31 February without a year or day 45 without a month, so true does not prove that the
  // date exists.
  EXPECT_TRUE(day_fits_month(DatePart{.month = 2, .day = 31}));
  EXPECT_FALSE(day_fits_month(DatePart{.year = 1850, .month = 2, .day = 29}));
  EXPECT_TRUE(day_fits_month(DatePart{.year = 1850, .day = 45}));
}

}  // namespace
