// The strict side of dates: what a user may type into a date field. parse_date
// reads anything and never fails; the routines here accept only the forms the
// date fields promise (day month year, month year, a year, with a qualifier,
// a range or a period), refuse the rest with a message that ends with the
// field's help text, turn accepted input into the display text that is then
// stored, and explain to the user how an ambiguous numeric date was read.
//
// Pure functions; callable from any thread.
#pragma once

#include "qvl/core/date.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! The help text that ends every refusal of date input.
inline constexpr std::string_view date_help_text =
    "Enter a date as day month year (4 Dec 2020), month year (Dec 1920), or a year (1870) \u2014 optionally with "
    "ABT, BEF, AFT, BET \u2026 AND, CAL or EST. Numeric input is converted: 4/12/20 becomes 4 Dec 2020.";

//! How check_date_input reads and completes what the user typed.
struct DateCheckOptions {
  bool month_first = false;                     //!< numeric input is month-day-year
  std::optional<std::int32_t> double_cutoff{};  //!< double-date cut-off year; absent when the rule is off
};

//! The answer to a date field's check. Blank input leaves all members empty;
//! at most one of normalized and error is set.
struct DateCheck {
  std::optional<std::string> normalized;  //!< display text of the accepted date
  std::optional<std::string> error;       //!< the refusal message
  std::vector<std::string> notes;         //!< how the input was read; possibly empty

  bool operator==(const DateCheck&) const = default;
};

//! Reads user date input strictly. Gives none for blank text, the value for
//! accepted text, or the refusal message (which quotes the trimmed text).
[[nodiscard]] std::expected<std::optional<DateValue>, std::string> parse_date_input(std::string_view text);

//! The display text of accepted input (none for blank text), or the refusal
//! message. With month_first, numeric day and month are swapped first.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> normalize_date_input(std::string_view text,
                                                                                          bool month_first = false);

//! Checks a date as the user types it: the display text or the refusal, and
//! notes on how a numeric date was read and on an added double year.
[[nodiscard]] DateCheck check_date_input(std::string_view text, const DateCheckOptions& options);

//! Whether the text is one date part of a form the date fields accept, in
//! the calendar it names first or else the given one: the Hebrew and French
//! Republican calendars take their own month names only, the others the
//! Christian ones.
bool is_recognized_date_part(std::string_view text, Calendar calendar = Calendar::Gregorian);

//! Whether the token is a year the date fields accept: 3 or 4 digits, a
//! double year such as 1750/51, or after an era suffix 1 to 4 digits above 0.
bool is_year_token(bool era, std::string_view token);

//! The text with the first two numbers of each numeric date swapped
//! ("12/25/1850" gives "25/12/1850"), words joined by single spaces.
std::string swap_day_month_numbers(std::string_view text);

//! A note naming how each ambiguous numeric date in the text was read and
//! what the other reading would have been; none when nothing is ambiguous.
std::optional<std::string> numeric_reading_note(std::string_view text, bool month_first);

//! Gives a double year to every Gregorian part dated 1 January to 24 March
//! of a year before the cut-off (a part marked Julian keeps its one year).
//! Returns whether any part changed.
bool apply_double_year(DateValue& value, std::int32_t cutoff);

//! The number of days of the month in the year (the Gregorian leap rule on
//! the year as written); 0 for a month outside 1 to 12.
std::uint8_t days_in_month(std::int64_t year, std::uint8_t month);

//! Whether the part's day fits its month: with a year, that month of that
//! year; without one, at most 31, or for a Hebrew or French Republican
//! month the most days it has in any year. A part without a month fits, and
//! so does one without a day, unless its month is one its year has not
//! (Adar II of a common Hebrew year).
bool day_fits_month(const DatePart& part);

}  // namespace qvl::core
