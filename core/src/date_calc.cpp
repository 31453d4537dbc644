// The date calculator's arithmetic. Ages arrive as 32-bit counts and may be
// huge, so every month total and day count is a 64-bit number and a moved
// date is refused, never wrapped, when its year leaves 1 to 9999: the years
// the calculator reads, and the only ones its answers can be written in.
#include "qvl/core/date_calc.hpp"

#include "qvl/core/date_entry.hpp"

#include <variant>

#include "floor_division.hpp"

namespace qvl::core {

namespace {

constexpr std::int64_t first_supported_year = 1;
constexpr std::int64_t last_supported_year = 9999;

using detail::floor_div;

std::string quoted(std::string_view text, std::string_view rest) {
  std::string out = "\"";
  out += text;
  out += '"';
  out += rest;
  return out;
}

// Needs a month from 1 to 12, because month - 1 indexes the name table directly.
std::string calendar_day_text(const CalendarDate& date) {
  return std::to_string(date.day) + ' ' + std::string(display_months[date.month - 1]) + ' ' + std::to_string(date.year);
}

std::string estimate_text(std::string_view text) { return "ABT " + std::string(text); }

// Only a count of exactly 1 stays singular, so zero reads "0 years".
std::string count_with_unit(std::int64_t count, std::string_view singular) {
  std::string out = std::to_string(count) + ' ' + std::string(singular);
  if (count != 1) out += 's';
  return out;
}

std::string years_text(const AgeParts& span) { return count_with_unit(span.years, "year"); }

std::string full_span_text(const AgeParts& span) {
  return count_with_unit(span.years, "year") + ", " + count_with_unit(span.months, "month") + ", " +
         count_with_unit(span.days, "day");
}

// Halves the sum of the two day counts. Integer division drops the fraction toward zero, so
// between two neighbouring days it picks the earlier one after 1970 (counts 0 and 1 give 0) and
// the later one before it (counts -1 and 0 give 0).
CalendarDate midpoint(const CalendarDate& a, const CalendarDate& b) {
  return date_of_day_count((day_count(a) + day_count(b)) / 2);
}

// Tests the year only; callers pass a month and day that already form a real date. The test has to
// come before the cast, since a year from a huge age may not fit in 32 bits.
[[nodiscard]] std::expected<CalendarDate, std::string> in_supported_range(std::int64_t year, std::int64_t month,
                                                                          std::int64_t day) {
  if (year < first_supported_year || year > last_supported_year) {
    return std::unexpected(std::string(calculator_range_error));
  }
  return CalendarDate{static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month),
                      static_cast<std::uint8_t>(day)};
}

[[nodiscard]] std::expected<CalendarDate, std::string> add_days(const CalendarDate& date, std::int64_t days) {
  const std::int64_t count = day_count(date) + days;
  // Far beyond the supported years the civil conversion would not fit; a
  // count this large is out of range whatever the date.
  constexpr std::int64_t limit = 366 * (last_supported_year + 1);
  if (count > limit || count < -limit) return std::unexpected(std::string(calculator_range_error));
  // A count inside the limit can still land in year 0 or beyond 9999, so the resulting year is
  // tested again.
  const CalendarDate moved = date_of_day_count(count);
  return in_supported_range(moved.year, moved.month, moved.day);
}

// Counts months from January of year 0 as one number, then splits it back into year and month. A
// day the target month lacks becomes its last day: 31 Jan 2023 plus 1 month has total 24277,
// giving year 2023, month 2 and day 28.
[[nodiscard]] std::expected<CalendarDate, std::string> add_months(const CalendarDate& date, std::int64_t months) {
  const std::int64_t total = static_cast<std::int64_t>(date.year) * 12 + (date.month - 1) + months;
  // Going back by a large age makes the total negative. The quotient must round down so that the
  // remainder stays within 0 to 11: a total of -1 is month 12 of year -1.
  const std::int64_t year = floor_div(total, 12);
  const auto month = static_cast<std::uint8_t>(total - year * 12 + 1);
  const std::uint8_t length = days_in_month(year, month);
  return in_supported_range(year, month, date.day < length ? date.day : length);
}

// The date of a day count next to a known date, for the open ends of BEF
// and AFT: those never move far, so no range applies.
CalendarDate day_beside(const CalendarDate& date, std::int64_t days) {
  return date_of_day_count(day_count(date) + days);
}

}  // namespace

// Days from 1 Jan 1970, negative before it, in the Gregorian calendar extended backwards.
// date_of_day_count is the exact inverse, so the two must change together.
std::int64_t day_count(const CalendarDate& date) {
  std::int64_t y = date.year;
  const unsigned m = date.month;
  const unsigned d = date.day;
  // The year is taken to start in March, which puts the leap day at its very end; January and
  // February therefore belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // The calendar repeats every 400 years, or 146097 days. Subtracting 399 first makes the
  // truncating division round down for negative years, which keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // (153 * n + 2) / 5 is the number of days before the n-th month after March: 31 for April (n =
  // 1), 61 for May (n = 2).
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the distance from 1 Mar of year 0 to 1 Jan 1970. For 1 Jan 1970 itself, era is 4 and
  // doe is 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CalendarDate date_of_day_count(std::int64_t count) {
  const std::int64_t z = count + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters on the final day of an
  // era: doe 146096 becomes 145999, which gives year 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula of day_count: day 30 gives 152 / 153 = 0, still March, and day 31
  // gives 157 / 153 = 1, April.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the year before, so they get their calendar year back
  // here.
  return CalendarDate{static_cast<std::int32_t>(y + (m <= 2 ? 1 : 0)), static_cast<std::uint8_t>(m),
                      static_cast<std::uint8_t>(d)};
}

namespace {

// first_day and last_day run this before anything else, as they dereference the year without a
// test of their own.
[[nodiscard]] std::expected<void, std::string> check_calculable(const DatePart& part) {
  if (part.bc) return std::unexpected(std::string("B.C. dates are not supported by the Date Calculator"));
  if (part.calendar == Calendar::Hebrew || part.calendar == Calendar::FrenchRepublican) {
    return std::unexpected(std::string("only Gregorian dates are supported by the Date Calculator"));
  }
  if (!part.year) return std::unexpected(std::string("the date needs a year"));
  return {};
}

}  // namespace

// Missing parts take their smallest value: "1900" gives 1 Jan 1900. Together with last_day this
// turns a partial date into the range of days it may mean.
std::expected<CalendarDate, std::string> first_day(const DatePart& part) {
  if (auto checked = check_calculable(part); !checked) return std::unexpected(std::move(checked.error()));
  return CalendarDate{*part.year, part.month.value_or(1), part.day.value_or(1)};
}

std::expected<CalendarDate, std::string> last_day(const DatePart& part) {
  if (auto checked = check_calculable(part); !checked) return std::unexpected(std::move(checked.error()));
  // The month is settled before the day, because the default day depends on it: "Feb 1900" ends on
  // 28 Feb, a bare "1900" on 31 Dec.
  const std::uint8_t month = part.month.value_or(12);
  return CalendarDate{*part.year, month, part.day.value_or(days_in_month(*part.year, month))};
}

// Turns typed text into bounds that the calculations share. An unset earliest or latest marks an
// open end, and point is the single day standing for the whole date, left unset for BEF and AFT.
// The month_first setting matters only while normalizing; the normalized text is then parsed
// without it.
std::expected<CalculatorDate, std::string> read_calculator_date(std::string_view text, bool month_first) {
  auto normalized = normalize_date_input(text, month_first);
  if (!normalized) return std::unexpected(std::move(normalized.error()));
  // Blank input normalizes successfully to an empty optional, so it needs its own refusal before
  // the double dereference below.
  if (!*normalized) return std::unexpected(std::string("enter a date"));
  const DateValue value = parse_date(**normalized);

  CalculatorDate date;
  date.display = format_date(value, display_months);
  date.approximate = value.modifier != DateModifier::None;
  if (const auto* k = std::get_if<DateExact>(&value.kind)) {
    auto earliest = first_day(k->part);
    if (!earliest) return std::unexpected(std::move(earliest.error()));
    auto latest = last_day(k->part);
    if (!latest) return std::unexpected(std::move(latest.error()));
    date.earliest = *earliest;
    date.latest = *latest;
    // A partial date is represented by its first day, so "1900" counts as 1 Jan 1900 in nominal
    // spans.
    date.point = *earliest;
  } else if (const auto* k = std::get_if<DateBefore>(&value.kind)) {
    auto bound = first_day(k->part);
    if (!bound) return std::unexpected(std::move(bound.error()));
    // BEF excludes the whole named period: "BEF 1900" ends on 31 Dec 1899. AFT mirrors this, so
    // "AFT 1900" starts on 1 Jan 1901.
    date.latest = day_beside(*bound, -1);
  } else if (const auto* k = std::get_if<DateAfter>(&value.kind)) {
    auto bound = last_day(k->part);
    if (!bound) return std::unexpected(std::move(bound.error()));
    date.earliest = day_beside(*bound, 1);
  } else if (const auto* k = std::get_if<DateBetween>(&value.kind)) {
    auto earliest = first_day(k->start);
    if (!earliest) return std::unexpected(std::move(earliest.error()));
    auto latest = last_day(k->end);
    if (!latest) return std::unexpected(std::move(latest.error()));
    date.earliest = *earliest;
    date.latest = *latest;
    // BET stands for one unknown day in the range, so its middle represents it: BET 1900 AND 1902
    // gives 2 Jul 1901.
    date.point = midpoint(*earliest, *latest);
  } else if (const auto* k = std::get_if<DateFromTo>(&value.kind)) {
    if (k->start) {
      auto earliest = first_day(*k->start);
      if (!earliest) return std::unexpected(std::move(earliest.error()));
      date.earliest = *earliest;
    }
    if (k->end) {
      auto latest = last_day(*k->end);
      if (!latest) return std::unexpected(std::move(latest.error()));
      date.latest = *latest;
    }
    // A period is represented by its start, or by its end when only TO was given.
    date.point = date.earliest ? date.earliest : date.latest;
  } else {
    // Parenthesised phrases pass normalization, so they do reach this point. std::get would throw
    // for any other kind, so a new kind of date needs its own branch above.
    return std::unexpected(quoted(std::get<DatePhrase>(value.kind).text, " is not a recognized date"));
  }
  // Catches input such as BET 1950 AND 1900. Later steps rely on earliest not being after latest.
  if (date.earliest && date.latest && *date.latest < *date.earliest) {
    return std::unexpected(quoted(date.display, " ends before it starts"));
  }
  return date;
}

// Months move first and days are then counted from the clamped result, the order date_span also
// measures in. The order changes answers: 30 Jan 2023 plus 1 month and 1 day is 1 Mar, while days
// first would give 28 Feb.
std::expected<CalendarDate, std::string> move_by_age(const CalendarDate& date, std::int64_t months,
                                                     std::optional<std::int64_t> days, int sign) {
  auto moved = add_months(date, sign * months);
  if (!moved || !days) return moved;
  return add_days(*moved, sign * *days);
}

// An age without days covers a whole unit: "30 years" holds until the day before the 31st
// anniversary. This moves the far end on by one month if months were given, otherwise by one year,
// and then back a day. With days given nothing is left open.
std::expected<CalendarDate, std::string> extend_by_age_unit(const CalendarDate& date, bool months_given,
                                                            bool days_given, int sign) {
  if (days_given) return date;
  auto moved = add_months(date, sign * (months_given ? 1 : 12));
  if (!moved) return moved;
  return add_days(*moved, -sign);
}

std::expected<DateFromAge, std::string> date_from_age(std::string_view text, std::uint32_t years,
                                                      std::optional<std::uint32_t> months,
                                                      std::optional<std::uint32_t> days, AgeDirection direction,
                                                      bool month_first) {
  auto read = read_calculator_date(text, month_first);
  if (!read) return std::unexpected(std::move(read.error()));
  const CalculatorDate& d = *read;
  if (!d.earliest || !d.latest) {
    return std::unexpected(quoted(d.display, " is open-ended; enter a date with both bounds"));
  }
  if (months && *months > 11) return std::unexpected(std::string("months must be between 0 and 11"));
  // Widened before multiplying, since the largest 32-bit year count times 12 overflows 32 bits.
  const std::int64_t total = static_cast<std::int64_t>(years) * 12 + months.value_or(0);
  const std::optional<std::int64_t> moved_days = days ? std::optional<std::int64_t>{*days} : std::nullopt;

  const bool months_given = months.has_value();
  const bool days_given = days.has_value();
  std::expected<CalendarDate, std::string> lo;
  std::expected<CalendarDate, std::string> hi;
  if (direction == AgeDirection::Event) {
    lo = move_by_age(*d.earliest, total, moved_days, 1);
    hi = move_by_age(*d.latest, total, moved_days, 1);
    // Going forward, the uncertainty of the age lies at the late end: 15 Jun 1900 with age 30
    // gives 15 Jun 1930 to 14 Jun 1931.
    if (hi) hi = extend_by_age_unit(*hi, months_given, days_given, 1);
  } else {
    lo = move_by_age(*d.earliest, total, moved_days, -1);
    // Going back, it lies at the early end: 15 Jun 1930 with age 30 gives 16 Jun 1899 to 15 Jun
    // 1900.
    if (lo) lo = extend_by_age_unit(*lo, months_given, days_given, -1);
    hi = move_by_age(*d.latest, total, moved_days, -1);
  }
  if (!lo) return std::unexpected(std::move(lo.error()));
  if (!hi) return std::unexpected(std::move(hi.error()));

  DateFromAge answer;
  // The ends meet when days were given and the start is a single day, or when clamping to a short
  // month joins them.
  if (*lo == *hi) {
    answer.range = calendar_day_text(*lo);
    answer.estimate = answer.range;
    answer.exact = true;
    if (d.approximate) {
      answer.range = estimate_text(answer.range);
      answer.estimate = answer.range;
      answer.exact = false;
    }
    return answer;
  }
  // A range that fills one calendar year is written as that year: 1 Jan 1900 with age 30 gives
  // "1930".
  if (lo->year == hi->year && lo->month == 1 && lo->day == 1 && hi->month == 12 && hi->day == 31) {
    answer.range = std::to_string(lo->year);
  } else {
    answer.range = "BET " + calendar_day_text(*lo) + " AND " + calendar_day_text(*hi);
  }
  answer.estimate = estimate_text(std::to_string(midpoint(*lo, *hi).year));
  // A BET range already expresses uncertainty, so only the lone year form takes ABT.
  if (d.approximate && !answer.range.starts_with("BET")) answer.range = estimate_text(answer.range);
  return answer;
}

// Counts whole months, then the days left after moving from by those months with the same clamping
// as add_months. From 15 Jun 1900 to 14 Jun 1930 is 29 years, 11 months and 30 days. Dates in the
// wrong order give an empty span, which date_difference relies on for the minimum between
// overlapping ranges.
AgeParts date_span(const CalendarDate& from, const CalendarDate& to) {
  if (to < from) return {};
  std::int64_t months =
      (static_cast<std::int64_t>(to.year) * 12 + to.month) - (static_cast<std::int64_t>(from.year) * 12 + from.month);
  const std::uint8_t to_length = days_in_month(to.year, to.month);
  // The last month counts only once its day is reached, and a short month's last day stands in for
  // a day it lacks: 31 Jan to 28 Feb 2023 is a full month.
  if (to.day < (from.day < to_length ? from.day : to_length)) --months;
  const std::int64_t total = static_cast<std::int64_t>(from.year) * 12 + (from.month - 1) + months;
  const std::int64_t anchor_year = floor_div(total, 12);
  const auto anchor_month = static_cast<std::uint8_t>(total - anchor_year * 12 + 1);
  const std::uint8_t anchor_length = days_in_month(anchor_year, anchor_month);
  const CalendarDate anchor{static_cast<std::int32_t>(anchor_year), anchor_month,
                            from.day < anchor_length ? from.day : anchor_length};
  return AgeParts{months / 12, months % 12, day_count(to) - day_count(anchor)};
}

std::expected<DateDifference, std::string> date_difference(std::string_view first, std::string_view second,
                                                           bool month_first) {
  auto d1 = read_calculator_date(first, month_first);
  if (!d1) return std::unexpected("First date: " + d1.error());
  auto d2 = read_calculator_date(second, month_first);
  if (!d2) return std::unexpected("Second date: " + d2.error());

  // Open-ended dates have no point, so their one known bound decides the order.
  auto key = [](const CalculatorDate& d) { return d.point ? d.point : d.earliest ? d.earliest : d.latest; };
  DateDifference result;
  const auto key1 = key(*d1);
  const auto key2 = key(*d2);
  result.reversed = key1 && key2 && *key2 < *key1;
  // From here a is the earlier date and b the later one, while the displayed from and to keep the
  // order of entry.
  const CalculatorDate& a = result.reversed ? *d2 : *d1;
  const CalculatorDate& b = result.reversed ? *d1 : *d2;
  result.from = d1->display;
  result.to = d2->display;
  // The shortest span joins the inner bounds and the longest the outer ones; an open end leaves
  // its span unset. For 1900 and 1950 the minimum is 49 years and 1 day, the maximum 50 years, 11
  // months and 30 days.
  if (a.latest && b.earliest) result.min = date_span(*a.latest, *b.earliest);
  if (a.earliest && b.latest) result.max = date_span(*a.earliest, *b.latest);
  if (a.point && b.point) result.nominal = date_span(*a.point, *b.point);

  if (result.min && result.max && *result.min == *result.max && !a.approximate && !b.approximate) {
    result.exact = true;
    result.text = full_span_text(*result.min);
    return result;
  }
  result.approximate = a.approximate || b.approximate;
  // Two BEF dates end here, for example: neither has an earliest day, so no span has both its
  // ends.
  if (!result.min && !result.max) {
    return std::unexpected(std::string("both dates are open-ended; no span can be calculated"));
  }
  if (!result.min) {
    result.text = "At most " + years_text(*result.max);
  } else if (!result.max) {
    // "BEF 1900" and "AFT 1950" give "At least 51 years", measured from 31 Dec 1899 to 1 Jan 1951.
    result.text = "At least " + years_text(*result.min);
  } else if (!result.nominal) {
    result.text = "Between " + years_text(*result.min) + " and " + years_text(*result.max);
  } else if (result.min->years == result.max->years && !result.approximate) {
    // When both extremes have the same number of whole years, that number is certain even though
    // the days are not, so no "Abt." is written.
    result.text = years_text(*result.min);
  } else {
    result.text = "Abt. " + years_text(*result.nominal);
  }
  return result;
}

}  // namespace qvl::core
