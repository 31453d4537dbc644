/*
 * Checks arithmetic on genealogical dates at three levels: applying an age to a date to find the
 * other date, measuring the span between two dates, and the helpers that count days and step
 * through months on plain calendar dates. The first two take typed text and return an answer or an
 * error message, so accepted and refused input are tested apart. Uncertainty is carried as an
 * earliest and a latest day: a bare year stands for its whole length, and an age without months or
 * days widens the answer further.
 */
#include "qvl/core/date_calc.hpp"

#include "qvl/core/date_entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// Months and days are optional because unset and zero differ. Age 30 with both unset reaches from
// the 30th birthday to the day before the 31st, so the latest day for 1850 is 31 Dec 1850 + 31
// years - 1 day = 30 Dec 1881. With 0 and 0 nothing is added, and a whole year gives a whole year.
TEST(DateCalculator, DateFromAge) {
  struct Case {
    std::string date;
    std::uint32_t years;
    std::optional<std::uint32_t> months;
    std::optional<std::uint32_t> days;
    AgeDirection direction;
    DateFromAge answer;
  };
  const auto event = AgeDirection::Event;
  const auto birth = AgeDirection::Birth;
  // Birth rows count backwards, so an open age moves the early bound: 4 Dec 1880 less 30 years is
  // 4 Dec 1850, and another year less a day gives 5 Dec 1849. A day the target month lacks becomes
  // its last day, as when 31 Jan plus a month gives 28 or 29 Feb. The final flag is true in the
  // rows whose answer is one day with no approximation.
  const std::vector<Case> cases = {
      {"1850", 30, {}, {}, event, {"BET 1 Jan 1880 AND 30 Dec 1881", "ABT 1880", false}},
      {"4 Dec 1880", 30, {}, {}, birth, {"BET 5 Dec 1849 AND 4 Dec 1850", "ABT 1850", false}},
      {"4 Dec 1880", 30, 0, 0, birth, {"4 Dec 1850", "4 Dec 1850", true}},
      {"1880", 30, {}, {}, birth, {"BET 2 Jan 1849 AND 31 Dec 1850", "ABT 1850", false}},
      {"31 Jan 1850", 0, 1, 0, event, {"28 Feb 1850", "28 Feb 1850", true}},
      {"31 Jan 1852", 0, 1, 0, event, {"29 Feb 1852", "29 Feb 1852", true}},
      {"1850", 30, 6, {}, event, {"BET 1 Jul 1880 AND 29 Jul 1881", "ABT 1881", false}},
      {"ABT 4 Dec 1850", 30, 0, 0, event, {"ABT 4 Dec 1880", "ABT 4 Dec 1880", false}},
      {"ABT BET 1850 AND 1860", 10, {}, {}, event, {"BET 1 Jan 1860 AND 30 Dec 1871", "ABT 1865", false}},
      // A whole year as the answer; an approximate one is wrapped.
      {"1850", 30, 0, 0, event, {"1880", "ABT 1880", false}},
      {"EST 1850", 30, 0, 0, event, {"ABT 1880", "ABT 1880", false}},
      {"12/25/1850", 1, 0, 0, event, {"25 Dec 1851", "25 Dec 1851", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // One row alone is typed month first, so the flag is derived from its text rather than given a
    // column.
    auto answer = date_from_age(c.date, c.years, c.months, c.days, c.direction, c.date == "12/25/1850");
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(*answer, c.answer);
  }
}

TEST(DateCalculator, DateFromAgeRefusals) {
  struct Case {
    std::string date;
    std::uint32_t years;
    std::optional<std::uint32_t> months;
    std::optional<std::uint32_t> days;
    AgeDirection direction;
    std::string error;
  };
  const auto event = AgeDirection::Event;
  const auto birth = AgeDirection::Birth;
  const std::string range_error(calculator_range_error);
  // 1850 + 8150 = 10000 is one year too far, and 1850 - 1850 = 0 is one too early. The age
  // 4294967295 is the largest std::uint32_t; added to 1850 in 32 bits it would wrap to 1849 and
  // look like a valid year.
  const std::vector<Case> cases = {
      {"1850", 30, 12, {}, event, "months must be between 0 and 11"},
      {"BEF 1850", 30, {}, {}, event, "\"BEF 1850\" is open-ended; enter a date with both bounds"},
      {"FROM 1850", 30, {}, {}, birth, "\"FROM 1850\" is open-ended; enter a date with both bounds"},
      {"44 BC", 30, {}, {}, event, "B.C. dates are not supported by the Date Calculator"},
      {"  ", 30, {}, {}, event, "enter a date"},
      {"BET 1860 AND 1850", 30, {}, {}, event, "\"BET 1860 AND 1850\" ends before it starts"},
      {"@#DHEBREW@ 5770", 30, {}, {}, event, "only Gregorian dates are supported by the Date Calculator"},
      // Ages that would carry the answer out of the years 1 to 9999, up to
      // the largest age that can be asked, are refused rather than wrapped.
      {"1850", 8150, {}, {}, event, range_error},
      {"1850", 4294967295u, 11, 4294967295u, event, range_error},
      {"1850", 4294967295u, 11, 4294967295u, birth, range_error},
      {"1850", 1850, {}, {}, birth, range_error},
      {"1 Jan 1850", 0, 0, 4000000, event, range_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + " " + std::to_string(c.years));
    auto answer = date_from_age(c.date, c.years, c.months, c.days, c.direction, false);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), c.error);
  }
  // The edges of the supported years still answer.
  EXPECT_EQ(date_from_age("1850", 8149, 0, 0, event, false).value().range, "9999");
  // 1850 - 1849 = 1, the first year. The explicit zeros matter in both edge calls: an open age
  // would stretch a bound by nearly a year, past the limit.
  EXPECT_EQ(date_from_age("1850", 1849, 0, 0, birth, false).value().range, "1");
}

TEST(DateCalculator, DateDifference) {
  struct Case {
    std::string first;
    std::string second;
    DateDifference answer;
  };
  // 4 Dec 1850 plus 29 years is 4 Dec 1879, plus 6 months is 4 Jun 1880, plus 6 days is 10 Jun
  // 1880.
  const AgeParts exact_span{29, 6, 6};
  // The three spans run from earliest day to earliest day, then the least and the most possible.
  // For 1850 and 1880 the least is 31 Dec 1850 to 1 Jan 1880, or 29 years and 1 day, and the most
  // is 1 Jan 1850 to 31 Dec 1880. An open-ended date leaves out the spans it cannot bound. The
  // third flag marks a first date later than the second; the spans stay positive and the texts
  // keep their typed order.
  const std::vector<Case> cases = {
      {"4 Dec 1850",
       "10 Jun 1880",
       {true, false, false, exact_span, exact_span, exact_span, "4 Dec 1850", "10 Jun 1880",
        "29 years, 6 months, 6 days"}},
      {"1850",
       "1880",
       {false, false, false, AgeParts{30, 0, 0}, AgeParts{29, 0, 1}, AgeParts{30, 11, 30}, "1850", "1880",
        "Abt. 30 years"}},
      {"4 Dec 1850",
       "Jun 1880",
       {false, false, false, AgeParts{29, 5, 28}, AgeParts{29, 5, 28}, AgeParts{29, 6, 26}, "4 Dec 1850", "Jun 1880",
        "29 years"}},
      {"4 Dec 1850",
       "ABT 10 Jun 1880",
       {false, true, false, exact_span, exact_span, exact_span, "4 Dec 1850", "ABT 10 Jun 1880", "Abt. 29 years"}},
      {"BEF 1850",
       "1880",
       {false, false, false, std::nullopt, AgeParts{30, 0, 1}, std::nullopt, "BEF 1850", "1880", "At least 30 years"}},
      {"AFT 1850",
       "BEF 1880",
       {false, false, false, std::nullopt, std::nullopt, AgeParts{28, 11, 30}, "AFT 1850", "BEF 1880",
        "At most 28 years"}},
      {"FROM 1850 TO 1860",
       "BEF 1900",
       {false, false, false, std::nullopt, std::nullopt, AgeParts{49, 11, 30}, "FROM 1850 TO 1860", "BEF 1900",
        "At most 49 years"}},
      {"BET 1850 AND 1852",
       "AFT 1900",
       {false, false, false, std::nullopt, AgeParts{48, 0, 1}, std::nullopt, "BET 1850 AND 1852", "AFT 1900",
        "At least 48 years"}},
      {"1880",
       "1850",
       {false, false, true, AgeParts{30, 0, 0}, AgeParts{29, 0, 1}, AgeParts{30, 11, 30}, "1880", "1850",
        "Abt. 30 years"}},
      {"1 Jan 1850",
       "2 Feb 1851",
       {true, false, false, AgeParts{1, 1, 1}, AgeParts{1, 1, 1}, AgeParts{1, 1, 1}, "1 Jan 1850", "2 Feb 1851",
        "1 year, 1 month, 1 day"}},
      {"31 Jan 1850",
       "1 Mar 1850",
       {true, false, false, AgeParts{0, 1, 1}, AgeParts{0, 1, 1}, AgeParts{0, 1, 1}, "31 Jan 1850", "1 Mar 1850",
        "0 years, 1 month, 1 day"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " to " + c.second);
    auto answer = date_difference(c.first, c.second, false);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(*answer, c.answer);
  }
}

// Two AFT dates bound the span neither below nor above, so that refusal names no single date,
// while the others say which entry to correct.
TEST(DateCalculator, DateDifferenceRefusalsNameTheDate) {
  EXPECT_EQ(date_difference("AFT 1850", "AFT 1880", false).error(),
            "both dates are open-ended; no span can be calculated");
  EXPECT_EQ(date_difference("44 BC", "1850", false).error(),
            "First date: B.C. dates are not supported by the Date Calculator");
  EXPECT_EQ(date_difference("1850", "", false).error(), "Second date: enter a date");
  EXPECT_EQ(date_difference("1850", "Dec 20", false).error(),
            "Second date: \"Dec 20\" is not a recognized date. " + std::string(date_help_text) +
                " To keep \"Dec 20\" as written, type it in parentheses: (Dec 20).");
}

// Day 0 is 1 Jan 1970 and earlier days are negative. The round trips include 11016, the leap day
// just before 1 Mar 2000.
TEST(DateCalculator, DayCountsAndSpans) {
  EXPECT_EQ(day_count({1970, 1, 1}), 0);
  EXPECT_EQ(day_count({1969, 12, 31}), -1);
  EXPECT_EQ(day_count({2000, 3, 1}), 11017);
  for (std::int64_t count : {-719468LL, -1LL, 0LL, 59LL, 11016LL, 2932896LL}) {
    EXPECT_EQ(day_count(date_of_day_count(count)), count);
  }
  // An end before the start gives a zero span, not a negative one.
  EXPECT_EQ(date_span({1850, 12, 4}, {1850, 12, 3}), AgeParts{});
  EXPECT_EQ(date_span({1852, 2, 29}, {1853, 2, 28}), (AgeParts{1, 0, 0}));
  EXPECT_EQ(move_by_age({1850, 1, 31}, 1, std::nullopt, 1).value(), (CalendarDate{1850, 2, 28}));
  // Months move before days: 31 Mar back a month is 28 Feb, then a day back is 27 Feb. Days first
  // would give 28 Feb.
  EXPECT_EQ(move_by_age({1850, 3, 31}, 1, 1, -1).value(), (CalendarDate{1850, 2, 27}));
  EXPECT_EQ(extend_by_age_unit({1880, 1, 1}, false, false, 1).value(), (CalendarDate{1880, 12, 31}));
  // The flags tell whether months and days were given. With months alone the open part is a month
  // less a day, so 1 Jan 1880 goes back to 2 Dec 1879; with both given nothing is open and the
  // date stays put.
  EXPECT_EQ(extend_by_age_unit({1880, 1, 1}, true, false, -1).value(), (CalendarDate{1879, 12, 2}));
  EXPECT_EQ(extend_by_age_unit({1880, 1, 1}, true, true, -1).value(), (CalendarDate{1880, 1, 1}));
}

}  // namespace
