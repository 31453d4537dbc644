// Dates of the Hebrew and French Republican calendars, as GEDCOM 5.5.1
// ("@#DHEBREW@ 1 TSH 5780") and 7.0 ("HEBREW 1 TSH 5780") write them: read
// with their own months, accepted by the date fields as they are stored,
// and sorted by their months within a year.
#include "qvl/core/date.hpp"
#include "qvl/core/date_entry.hpp"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
