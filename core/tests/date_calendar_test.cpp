// Dates of the Hebrew and French Republican calendars, as GEDCOM 5.5.1
// ("@#DHEBREW@ 1 TSH 5780") and 7.0 ("HEBREW 1 TSH 5780") write them: read
// with their own months, accepted by the date fields as they are stored,
// and sorted by their months within a year; the days of the months that
// depend on the year as the calendars count them.
#include "qvl/core/date.hpp"
#include "qvl/core/date_calc.hpp"
#include "qvl/core/date_entry.hpp"
#include "qvl/core/french_republican_calendar.hpp"
#include "qvl/core/hebrew_calendar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace qvl::core;

DatePart hebrew(std::int32_t year, std::optional<std::uint8_t> month = {}, std::optional<std::uint8_t> day = {}) {
  return DatePart{.year = year, .month = month, .day = day, .calendar = Calendar::Hebrew};
}
DatePart french(std::int32_t year, std::optional<std::uint8_t> month = {}, std::optional<std::uint8_t> day = {}) {
  return DatePart{.year = year, .month = month, .day = day, .calendar = Calendar::FrenchRepublican};
}

TEST(DateCalendars, ReadsTheMonthsOfEachCalendar) {
  struct Case {
    std::string text;
    DateValue value;
    std::string display;
    std::string key1;
    std::string key2;
  };
  const std::vector<Case> cases = {
      {"@#DHEBREW@ 1 TSH 5780",
       {std::nullopt, DateExact{hebrew(5780, 1, 1)}},
       "@#DHEBREW@ 1 TSH 5780",
       "0000057800101",
       "0000057800101"},
      {"HEBREW 29 ELL 5780",
       {std::nullopt, DateExact{hebrew(5780, 13, 29)}},
       "@#DHEBREW@ 29 ELL 5780",
       "0000057801329",
       "0000057801329"},
      {"@#DHEBREW@ adr 5779",
       {std::nullopt, DateExact{hebrew(5779, 6)}},
       "@#DHEBREW@ ADR 5779",
       "0000057790601",
       "0000057790601"},
      {"ABT @#DHEBREW@ 5780",
       {std::nullopt, DateExact{hebrew(5780)}, DateModifier::About},
       "ABT @#DHEBREW@ 5780",
       "0000057800101",
       "0000057800101"},
      {"BET HEBREW 1 TSH 5780 AND HEBREW 5 NSN 5780",
       {std::nullopt, DateBetween{hebrew(5780, 1, 1), hebrew(5780, 8, 5)}},
       "BET @#DHEBREW@ 1 TSH 5780 AND @#DHEBREW@ 5 NSN 5780",
       "0000057800101",
       "0000057800805"},
      {"@#DFRENCH R@ 1 VEND 12",
       {std::nullopt, DateExact{french(12, 1, 1)}},
       "@#DFRENCH R@ 1 VEND 12",
       "0000000120101",
       "0000000120101"},
      {"FRENCH_R BRUM 8",
       {std::nullopt, DateExact{french(8, 2)}},
       "@#DFRENCH R@ BRUM 8",
       "0000000080201",
       "0000000080201"},
      {"FRENCH_R 12", {std::nullopt, DateExact{french(12)}}, "@#DFRENCH R@ 12", "0000000120101", "0000000120101"},
      {"FROM @#DFRENCH R@ 5 COMP 3 TO @#DFRENCH R@ 1 VEND 4",
       {std::nullopt, DateFromTo{french(3, 13, 5), french(4, 1, 1)}},
       "FROM @#DFRENCH R@ 5 COMP 3 TO @#DFRENCH R@ 1 VEND 4",
       "0000000031305",
       "0000000040101"},
      // A calendar word names only the date it stands before.
      {"BET HEBREW 5780 AND 2020",
       {std::nullopt, DateBetween{hebrew(5780), DatePart{.year = 2020}}},
       "BET @#DHEBREW@ 5780 AND 2020",
       "0000057800101",
       "0000020200101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateValue value = parse_date(c.text);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(format_date(value, display_months), c.display);
    EXPECT_EQ(format_date(value, gedcom_months), c.display);
    EXPECT_EQ(date_sort_bounds(value), std::make_pair(std::optional{c.key1}, std::optional{c.key2}));
    EXPECT_EQ(parse_date(c.display), value);
  }
  // Months of one calendar are no months of another.
  EXPECT_EQ(parse_date("1 TSH 1900"), (DateValue{std::nullopt, DateExact{DatePart{.year = 1900, .day = 1}}}));
  EXPECT_EQ(parse_date("@#DHEBREW@ 1 JAN 5780"), (DateValue{std::nullopt, DateExact{hebrew(5780, {}, 1)}}));
}

TEST(DateCalendars, DateFieldsTakeTheStoredTextsOfBothGedcomVersions) {
  struct Case {
    std::string text;
    std::optional<std::string> stored;  // none: refused
  };
  const std::vector<Case> cases = {
      // As imported: each reads back as stored.
      {"@#DHEBREW@ 1 TSH 5780", "@#DHEBREW@ 1 TSH 5780"},
      {"HEBREW 1 TSH 5780", "HEBREW 1 TSH 5780"},
      {"@#DHEBREW@ 5780", "@#DHEBREW@ 5780"},
      {"HEBREW ELL 5780", "HEBREW ELL 5780"},
      {"ABT @#DHEBREW@ 5780", "ABT @#DHEBREW@ 5780"},
      {"CAL HEBREW ADS 5779", "CAL HEBREW ADS 5779"},
      {"EST @#DHEBREW@ 30 KSL 5780", "EST @#DHEBREW@ 30 KSL 5780"},
      {"BEF HEBREW 1 TSH 5780", "BEF HEBREW 1 TSH 5780"},
      {"AFT @#DHEBREW@ 5780", "AFT @#DHEBREW@ 5780"},
      {"BET @#DHEBREW@ 1 TSH 5780 AND @#DHEBREW@ 29 ELL 5780", "BET @#DHEBREW@ 1 TSH 5780 AND @#DHEBREW@ 29 ELL 5780"},
      {"FROM HEBREW 5780 TO HEBREW 5781", "FROM HEBREW 5780 TO HEBREW 5781"},
      {"TO @#DHEBREW@ NSN 5780", "TO @#DHEBREW@ NSN 5780"},
      {"@#DFRENCH R@ 1 VEND 12", "@#DFRENCH R@ 1 VEND 12"},
      {"FRENCH_R 1 VEND 12", "FRENCH_R 1 VEND 12"},
      {"FRENCH_R 18 BRUM 8", "FRENCH_R 18 BRUM 8"},
      {"@#DFRENCH R@ 6 COMP 3", "@#DFRENCH R@ 6 COMP 3"},
      {"ABT FRENCH_R THER 2", "ABT FRENCH_R THER 2"},
      {"FROM @#DFRENCH R@ 1 VEND 1 TO @#DFRENCH R@ 5 COMP 1", "FROM @#DFRENCH R@ 1 VEND 1 TO @#DFRENCH R@ 5 COMP 1"},
      {"BET FRENCH_R 1 VEND 1 AND FRENCH_R 14", "BET FRENCH_R 1 VEND 1 AND FRENCH_R 14"},
      // Typed: month names in the calendar's capitals, as GEDCOM writes them.
      {"@#DHEBREW@ 1 tsh 5780", "@#DHEBREW@ 1 TSH 5780"},
      {"hebrew abt 5780", "ABT HEBREW 5780"},
      {"@#Dfrench r@ 1 vend 12", "@#DFRENCH R@ 1 VEND 12"},
      // Refused: a month of another calendar, a day the month has not, an
      // era, no year, a day without a month.
      {"1 TSH 1900", std::nullopt},
      {"1 VEND 1792", std::nullopt},
      {"@#DHEBREW@ 1 JAN 5780", std::nullopt},
      {"HEBREW 1 VEND 5780", std::nullopt},
      {"FRENCH_R 1 JAN 12", std::nullopt},
      {"@#DHEBREW@ 30 ELL 5780", std::nullopt},
      {"@#DHEBREW@ 31 TSH 5780", std::nullopt},
      {"FRENCH_R 7 COMP 3", std::nullopt},
      {"FRENCH_R 31 VEND 3", std::nullopt},
      {"FRENCH_R 1 VEND 12 BCE", std::nullopt},
      {"@#DHEBREW@ TSH", std::nullopt},
      {"@#DHEBREW@ 1 5780", std::nullopt},
      {"FRENCH_R 0", std::nullopt},
      {"BET @#DHEBREW@ 1 TSH 5780 AND @#DHEBREW@ 1 JAN 5780", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto stored = normalize_date_input(c.text);
    if (!c.stored) {
      EXPECT_FALSE(stored.has_value());
      continue;
    }
    ASSERT_TRUE(stored.has_value()) << stored.error();
    EXPECT_EQ(*stored, c.stored);
    EXPECT_EQ(parse_date(**stored), parse_date(c.text));
    EXPECT_EQ(check_date_input(c.text, {}).normalized, c.stored);
  }
}

// A Julian date written by 7.0 or with an escape before each date of a
// range keeps its calendar when it is committed again.
TEST(DateCalendars, JulianDatesOfBothVersionsKeepTheirCalendar) {
  for (const char* typed : {"JULIAN 12 MAR 1750", "BET @#DJULIAN@ 1700 AND @#DJULIAN@ 1710", "ABT JULIAN 1750"}) {
    SCOPED_TRACE(typed);
    const auto stored = normalize_date_input(typed);
    ASSERT_TRUE(stored.has_value() && stored->has_value());
    EXPECT_EQ(parse_date(**stored), parse_date(typed));
    EXPECT_EQ(normalize_date_input(**stored).value(), *stored);
  }
}

// The months of a year add up to the days from its first day to the next
// year's, as the calendars of the time and today's Jewish calendars date
// them: the Hebrew years of all six lengths, the French years in use.
TEST(DateCalendars, MonthsFillTheYearsBetweenTheirNewYearsDays) {
  struct Year {
    std::int64_t year;
    CalendarDate first_day;  // Gregorian
  };
  auto year_length = [](auto month_length, std::int64_t year) {
    int days = 0;
    for (std::uint8_t month = 1; month <= 13; ++month) days += month_length(year, month);
    return days;
  };
  auto check = [&](const std::vector<Year>& years, auto month_length) {
    for (std::size_t i = 0; i + 1 < years.size(); ++i) {
      SCOPED_TRACE(years[i].year);
      EXPECT_EQ(year_length(month_length, years[i].year),
                day_count(years[i + 1].first_day) - day_count(years[i].first_day));
    }
  };
  // 1 Tishrei; 5777 and 5781 have 353 days, 5775 354, 5780 355, 5784 383,
  // 5782 384, 5776 385.
  const std::vector<Year> hebrew = {
      {5775, {2014, 9, 25}}, {5776, {2015, 9, 14}}, {5777, {2016, 10, 3}}, {5778, {2017, 9, 21}}, {5779, {2018, 9, 10}},
      {5780, {2019, 9, 30}}, {5781, {2020, 9, 19}}, {5782, {2021, 9, 7}},  {5783, {2022, 9, 26}}, {5784, {2023, 9, 16}},
      {5785, {2024, 10, 3}}, {5786, {2025, 9, 23}}, {5787, {2026, 9, 12}}, {5788, {2027, 10, 2}},
  };
  check(hebrew, hebrew_month_length);
  // 1 Vendemiaire of the years 1 (22 September 1792) to 14; 18 Brumaire 8
  // was 9 November 1799.
  const std::vector<Year> french = {
      {1, {1792, 9, 22}},  {2, {1793, 9, 22}},  {3, {1794, 9, 22}},  {4, {1795, 9, 23}},  {5, {1796, 9, 22}},
      {6, {1797, 9, 22}},  {7, {1798, 9, 22}},  {8, {1799, 9, 23}},  {9, {1800, 9, 23}},  {10, {1801, 9, 23}},
      {11, {1802, 9, 23}}, {12, {1803, 9, 24}}, {13, {1804, 9, 23}}, {14, {1805, 9, 23}},
  };
  check(french, french_republican_month_length);
  EXPECT_EQ(day_count({1799, 11, 9}) - day_count(french[7].first_day), 30 + 17);
}

TEST(DateCalendars, LeapYearsHaveTheirExtraDays) {
  struct Case {
    std::int64_t year;
    bool leap;
  };
  // Hebrew leap years are the 3rd, 6th, 8th, 11th, 14th, 17th and 19th of
  // the cycle (5776 is the 19th, 5784 the 8th).
  const std::vector<Case> hebrew = {{5776, true},  {5777, false}, {5778, false}, {5779, true},
                                    {5780, false}, {5781, false}, {5782, true},  {5783, false},
                                    {5784, true},  {5785, false}, {5786, false}, {5787, true},
                                    {5788, false}, {5790, true},  {1, false},    {3, true}};
  for (const Case& c : hebrew) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(hebrew_month_length(c.year, 6), c.leap ? 30 : 29);
    EXPECT_EQ(hebrew_month_length(c.year, 7), c.leap ? 29 : 0);
  }
  // Sextile after the years in use: 15 as the equinox fell, then every
  // fourth year from 20 less the centuries not divisible by 400 and the
  // years divisible by 4000.
  const std::vector<Case> french = {{1, false},   {3, true},   {4, false},    {7, true},    {11, true},
                                    {12, false},  {14, false}, {15, true},    {16, false},  {19, false},
                                    {20, true},   {24, true},  {79, false},   {100, false}, {104, true},
                                    {200, false}, {400, true}, {4000, false}, {8004, true}, {0, false}};
  for (const Case& c : french) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(french_republican_month_length(c.year, 13), c.leap ? 6 : 5);
    EXPECT_EQ(french_republican_month_length(c.year, 12), 30);
  }
  EXPECT_EQ(hebrew_month_length(5784, 14), 0);
  EXPECT_EQ(french_republican_month_length(3, 0), 0);
}

// The date fields refuse a day its month has not in that year, as they
// refuse 29 Feb 1900; a file's dates are kept as written.
TEST(DateCalendars, DateFieldsRefuseTheDaysTheYearHasNot) {
  const std::string help(date_help_text);
  auto invalid = [&](const std::string& text) { return "\"" + text + "\" is not a valid calendar date. " + help; };
  // Each text is stored as typed or refused as no valid calendar date.
  struct Case {
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      // Adar II only in a leap year, Adar I of 30 days.
      {"@#DHEBREW@ 1 ADS 5781", false},
      {"HEBREW ADS 5781", false},
      {"@#DHEBREW@ 29 ADS 5784", true},
      {"@#DHEBREW@ 30 ADS 5784", false},
      {"HEBREW 30 ADR 5784", true},
      {"HEBREW 30 ADR 5785", false},
      // Heshvan of 30 days in a complete year, Kislev of 29 in a deficient one.
      {"@#DHEBREW@ 30 CSH 5785", true},
      {"@#DHEBREW@ 30 CSH 5786", false},
      {"@#DHEBREW@ 30 CSH 5784", false},
      {"@#DHEBREW@ 30 KSL 5786", true},
      {"@#DHEBREW@ 30 KSL 5784", false},
      {"@#DHEBREW@ 30 KSL 5781", false},
      // The fixed months: a day beyond them is no valid date either.
      {"@#DHEBREW@ 30 ELL 5780", false},
      {"@#DHEBREW@ 30 TVT 5780", false},
      {"BET HEBREW 1 TSH 5781 AND HEBREW 1 ADS 5781", false},
      {"FROM @#DHEBREW@ 1 ADS 5784 TO @#DHEBREW@ 1 ADS 5785", false},
      // Six complementary days in a sextile year only.
      {"FRENCH_R 6 COMP 11", true},
      {"FRENCH_R 6 COMP 4", false},
      {"@#DFRENCH R@ 6 COMP 12", false},
      {"@#DFRENCH R@ 6 COMP 20", true},
      {"ABT FRENCH_R 5 COMP 4", true},
      {"FRENCH_R 7 COMP 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateCheck check = check_date_input(c.text, {});
    EXPECT_EQ(check.normalized, c.accepted ? std::optional{c.text} : std::nullopt);
    EXPECT_EQ(check.error, c.accepted ? std::nullopt : std::optional{invalid(c.text)});
    // Read from a file, the same text is the date it says.
    EXPECT_FALSE(std::holds_alternative<DatePhrase>(parse_date(c.text).kind));
  }
  // A day past the longest month of the calendar is no date of its form.
  EXPECT_EQ(check_date_input("@#DHEBREW@ 31 TSH 5780", {}).error,
            "\"@#DHEBREW@ 31 TSH 5780\" is not a recognized date. " + help +
                " To keep \"@#DHEBREW@ 31 TSH 5780\" as written, type it in parentheses: (@#DHEBREW@ 31 TSH 5780).");
  // Without a year, the most days the month has in any year.
  EXPECT_TRUE(day_fits_month(DatePart{.month = 2, .day = 30, .calendar = Calendar::Hebrew}));
  EXPECT_TRUE(day_fits_month(DatePart{.month = 7, .day = 29, .calendar = Calendar::Hebrew}));
  EXPECT_TRUE(day_fits_month(DatePart{.month = 13, .day = 6, .calendar = Calendar::FrenchRepublican}));
  EXPECT_FALSE(day_fits_month(DatePart{.month = 13, .day = 7, .calendar = Calendar::FrenchRepublican}));
}

}  // namespace
