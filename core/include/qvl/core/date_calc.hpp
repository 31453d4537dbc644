// The date calculator: a birth date from an age at an event, the date a
// person reached an age, and the time between two dates. Every date is read
// as a date field reads it and turned into the span of days it can stand for
// (a year covers 1 January to 31 December, BEF and AFT leave one end open);
// the arithmetic runs on whole days of the proleptic Gregorian calendar, in
// 64-bit numbers, and answers in the date grammar and in years, months and
// days worded by how certain they are.
//
// Pure functions; callable from any thread. Failures are the user-facing
// texts below, returned in place of a result.
#pragma once

#include "qvl/core/date.hpp"

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qvl::core {

//! The refusal of an age that moves a date outside the years the calculator
//! reads and writes.
inline constexpr std::string_view calculator_range_error =
    "the age is too large; the result must lie between the years 1 and 9999";

//! A day of the proleptic Gregorian calendar; orders by year, month, day.
struct CalendarDate {
  std::int32_t year = 1970;  //!< year number, no era
  std::uint8_t month = 1;    //!< 1 to 12
  std::uint8_t day = 1;      //!< 1 to the month's length

  auto operator<=>(const CalendarDate&) const = default;
};

//! A date as the calculator understands it: the days it can stand for.
struct CalculatorDate {
  std::string display;                   //!< display text of the date as read
  std::optional<CalendarDate> earliest;  //!< first possible day; absent when open
  std::optional<CalendarDate> latest;    //!< last possible day; absent when open
  std::optional<CalendarDate> point;     //!< the one day used for nominal spans
  bool approximate = false;              //!< the date carried a qualifier
};

//! Which date the age leads to.
enum class AgeDirection {
  Birth,  //!< the known date is an event; the answer is a birth date
  Event,  //!< the known date is a birth; the answer is the day the age was reached
};

//! A span of time; all three counts are non-negative.
struct AgeParts {
  std::int64_t years = 0;   //!< whole years
  std::int64_t months = 0;  //!< further whole months
  std::int64_t days = 0;    //!< further days

  bool operator==(const AgeParts&) const = default;
};

//! The answer of date_from_age.
struct DateFromAge {
  std::string range;     //!< the dates the inputs allow: one day, a year, or BET … AND …
  std::string estimate;  //!< one date in the middle of the range, as ABT …
  bool exact = false;    //!< the inputs fix a single day

  bool operator==(const DateFromAge&) const = default;
};

//! The answer of date_difference.
struct DateDifference {
  bool exact = false;               //!< the span is known exactly
  bool approximate = false;         //!< either date carried a qualifier
  bool reversed = false;            //!< the second date is the earlier one
  std::optional<AgeParts> nominal;  //!< the span between the dates as written
  std::optional<AgeParts> min;      //!< the shortest span the dates allow
  std::optional<AgeParts> max;      //!< the longest span the dates allow
  std::string from;                 //!< display text of the first date
  std::string to;                   //!< display text of the second date
  std::string text;                 //!< the sentence that states the result

  bool operator==(const DateDifference&) const = default;
};

//! Days since 1 January 1970 (negative before it).
std::int64_t day_count(const CalendarDate& date);

//! The date of a day count; the count must give a year that fits 32 bits.
CalendarDate date_of_day_count(std::int64_t count);

//! The first day a part can stand for; fails for a B.C. date, a Hebrew or
//! French republican date, or a part without a year.
[[nodiscard]] std::expected<CalendarDate, std::string> first_day(const DatePart& part);

//! The last day a part can stand for; fails like first_day.
[[nodiscard]] std::expected<CalendarDate, std::string> last_day(const DatePart& part);

//! Reads a date as a date field does (with the month-first setting) and
//! gives the days it covers; fails with the date reader's refusal or one of
//! the calculator's texts.
[[nodiscard]] std::expected<CalculatorDate, std::string> read_calculator_date(std::string_view text, bool month_first);

//! The date an age leads to from a known date, in the given direction.
//! Fails when the date cannot be read or is open-ended, when months exceed
//! 11, or when the answer would leave the years 1 to 9999.
[[nodiscard]] std::expected<DateFromAge, std::string> date_from_age(std::string_view text, std::uint32_t years,
                                                                    std::optional<std::uint32_t> months,
                                                                    std::optional<std::uint32_t> days,
                                                                    AgeDirection direction, bool month_first);

//! The time between two dates; fails when a date cannot be read (the text
//! says which) or when both dates are open-ended.
[[nodiscard]] std::expected<DateDifference, std::string> date_difference(std::string_view first,
                                                                         std::string_view second, bool month_first);

//! Whole years, months and days from one day to a later one; all zero when
//! `to` is before `from`.
AgeParts date_span(const CalendarDate& from, const CalendarDate& to);

//! The date moved by sign × months calendar months (the day capped at the
//! new month's length), then by sign × days days. Fails with
//! calculator_range_error when the year leaves 1 to 9999.
[[nodiscard]] std::expected<CalendarDate, std::string> move_by_age(const CalendarDate& date, std::int64_t months,
                                                                   std::optional<std::int64_t> days, int sign);

//! The far end of an age's last unit: the date itself when days were given,
//! else moved by sign × one month (months given) or one year, then back by
//! one day. Fails like move_by_age.
[[nodiscard]] std::expected<CalendarDate, std::string> extend_by_age_unit(const CalendarDate& date, bool months_given,
                                                                          bool days_given, int sign);

}  // namespace qvl::core
