// The genealogical date value and its text forms. A date is stored as the
// text the user typed or an import brought; whenever the system reasons about
// it, it reads that text with parse_date, which never fails (text without a
// date becomes a phrase). From the value come the display text, the GEDCOM
// date text and the two sort keys stored beside the text so that dates order
// by plain text comparison.
//
// Everything here is a pure function of its arguments: no state, callable
// from any thread. Texts are UTF-8 and assumed valid (see unicode.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace qvl::core {

//! Calendar of one date part; the codes are this declaration order.
enum class Calendar : std::uint8_t { Gregorian, Julian, Hebrew, FrenchRepublican, Unknown };

//! Qualifier of a whole date; the codes are this declaration order.
enum class DateModifier : std::uint8_t { None, About, Calculated, Estimated, Interpreted };

//! One calendar date as written; any member may be missing, all of them too.
struct DatePart {
  std::optional<std::int32_t> year{};   //!< as written; the era does not change it
  std::optional<std::uint8_t> month{};  //!< 1 to 12 (13 in the Hebrew and French calendars), or what ISO lets through
  std::optional<std::uint8_t> day{};    //!< day of the month as written
  bool bc = false;                      //!< the year is before the common era
  std::optional<std::int32_t> dual_year{};  //!< the number written after the slash of a double year
  Calendar calendar = Calendar::Gregorian;  //!< calendar of this part

  bool operator==(const DatePart&) const = default;
};

//! The forms of a date; the variant index is the kind's code.
struct DateExact {
  DatePart part;  //!< the date
  bool operator==(const DateExact&) const = default;
};
struct DateBefore {
  DatePart part;  //!< the bound; may be empty
  bool operator==(const DateBefore&) const = default;
};
struct DateAfter {
  DatePart part;  //!< the bound; may be empty
  bool operator==(const DateAfter&) const = default;
};
struct DateBetween {
  DatePart start;  //!< lower end of the range; may be empty
  DatePart end;    //!< upper end of the range; may be empty
  bool operator==(const DateBetween&) const = default;
};
struct DateFromTo {
  std::optional<DatePart> start;  //!< absent for an open start
  std::optional<DatePart> end;    //!< absent for an open end
  bool operator==(const DateFromTo&) const = default;
};
struct DatePhrase {
  std::string text;  //!< the words that stand for the date
  bool operator==(const DatePhrase&) const = default;
};
using DateKind = std::variant<DateExact, DateBefore, DateAfter, DateBetween, DateFromTo, DatePhrase>;

//! A genealogical date read from its text.
struct DateValue {
  std::optional<std::string> phrase;           //!< interpretation text of an INT date, else absent
  DateKind kind = DatePhrase{};                //!< form and parts
  DateModifier modifier = DateModifier::None;  //!< qualifier

  bool operator==(const DateValue&) const = default;
};

//! Twelve month names, January first.
using MonthTable = std::array<std::string_view, 12>;

//! The month names of display texts.
inline constexpr MonthTable display_months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

//! The month names of GEDCOM date texts.
inline constexpr MonthTable gedcom_months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

//! The months of the Hebrew and the French Republican calendar by their
//! GEDCOM names, the first month of the year first; these names are both
//! their display and their GEDCOM text.
using CalendarMonthTable = std::array<std::string_view, 13>;
inline constexpr CalendarMonthTable hebrew_months = {"TSH", "CSH", "KSL", "TVT", "SHV", "ADR", "ADS",
                                                     "NSN", "IYR", "SVN", "TMZ", "AAV", "ELL"};
inline constexpr CalendarMonthTable french_republican_months = {"VEND", "BRUM", "FRIM", "NIVO", "PLUV", "VENT", "GERM",
                                                                "FLOR", "PRAI", "MESS", "THER", "FRUC", "COMP"};

//! The month table of a calendar that names its months its own way (Hebrew,
//! French Republican); none for the calendars of the Christian months.
const CalendarMonthTable* own_months(Calendar calendar);

//! Reads stored or GEDCOM-style date text. Never fails: text that holds no
//! date gives a phrase of the trimmed text, empty text a phrase of "".
DateValue parse_date(std::string_view text);

//! parse_date by its full grammar alone. parse_date first tries
//! parse_plain_date, which gives the same value for the texts it reads.
DateValue parse_date_by_grammar(std::string_view text);

//! The value of a plain date: "1 MAR 1701", "mar 1701" or "1701" (a day of
//! at most two digits up to 31, a month name of any ASCII case, a year of 3
//! or 4 digits, words between spaces only), read without the full grammar;
//! none for any other text. Nearly all stored dates are plain.
std::optional<DateValue> parse_plain_date(std::string_view text);

//! Reads one date part (no qualifier, no range) in the given calendar: the
//! ISO form, the numeric day-month-year form, or words. Text without a
//! readable piece gives a part without year, month and day.
DatePart parse_date_part(std::string_view text, Calendar calendar);

//! The date text of a value: the display text with display_months, the
//! GEDCOM date text with gedcom_months.
std::string format_date(const DateValue& value, const MonthTable& months);

//! The text of one part, its calendar escape first. A month outside 1 to 12
//! (only the ISO form reads one) has no name, so such a part with a year is
//! written in the ISO form it was read from, which reads back the same.
std::string format_date_part(const DatePart& part, const MonthTable& months);

//! The lower and upper sort keys of a value; a part without a year has no
//! key, and a phrase has neither. A key is 13 characters for the years 0 to
//! 99999999: era digit, year, month and day (01 for a missing month or day).
std::pair<std::optional<std::string>, std::optional<std::string>> date_sort_bounds(const DateValue& value);

// ---------------------------------------------------------------------------
// Steps of the grammar that date entry (date_entry.hpp) shares.

//! Trims the text and rewrites a dash range ("1850-1860", "1850–1860",
//! "between 1850 – 1860") into "BET … AND …" form; other text comes back
//! trimmed and otherwise unchanged.
std::string rewrite_dash_range(std::string_view text);

//! Joins the white-space-separated words with single spaces, replacing each
//! qualifier or range word ("about", "ca.", "bef", "between", …) by its
//! canonical upper-case keyword.
std::string tokenize_date_keywords(std::string_view text);

//! The month number of a month name ("jan", "September", "sept.", any ASCII
//! case, one trailing full stop allowed), or none.
std::optional<std::uint8_t> month_from_name(std::string_view word);

//! The month number of a month name in the calendar: its own month names
//! for the Hebrew and French Republican calendars (any ASCII case, one
//! trailing full stop allowed), month_from_name for the others.
std::optional<std::uint8_t> month_in_calendar(std::string_view word, Calendar calendar);

//! A calendar named before a date or one date of a range: the 5.5.1 escape
//! ("@#DHEBREW@", "@#DFRENCH R@") or the 7.0 calendar word ("HEBREW",
//! "FRENCH_R", "JULIAN", "GREGORIAN"; any ASCII case, a space after it).
struct CalendarMark {
  std::optional<Calendar> calendar;  //!< absent when the text names none
  std::string_view rest;             //!< the text after the mark and its white space
  bool gedcom7 = false;              //!< the mark is a 7.0 calendar word
};

//! The calendar mark at the very start of the text, if any.
CalendarMark split_calendar_mark(std::string_view text);

//! An era suffix at the end of date part text: the text before it (trailing
//! white space removed) and whether it marks a year before the common era.
struct EraSplit {
  std::string_view rest;   //!< the text without the suffix
  std::optional<bool> bc;  //!< absent when the text has no era suffix
};

//! Finds an era suffix ("B.C.E.", "BCE", "B.C.", "BC", "A.D.", "AD", "C.E.",
//! "CE", any ASCII case) that follows white space at the end of the text.
EraSplit split_era_suffix(std::string_view text);

//! In text holding an ASCII letter, every comma, hyphen, full stop and slash
//! as a space, except inside a trailing double year ("Feb.1750/51" gives
//! "Feb 1750/51"). Text without ASCII letters comes back unchanged.
std::string blank_date_separators(std::string_view text);

//! The value of a run of ASCII digits (leading zeros allowed), or none when
//! the text is empty, holds anything else, or the value exceeds the limit.
std::optional<std::uint64_t> digits_value(std::string_view digits, std::uint64_t limit);

//! The numeric day-month-year form ("25.12.1850", "4/12/20"): three digit
//! pieces split at slashes, hyphens and full stops, day 1 to 31, month 1 to
//! 12, a year of 3 or 4 digits or 2 digits (below 30 in the 2000s, else the
//! 1900s). Any other text gives none.
std::optional<DatePart> parse_numeric_date_part(std::string_view text, Calendar calendar);

}  // namespace qvl::core
