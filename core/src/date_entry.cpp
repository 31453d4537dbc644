// Checking date input. A text is accepted in two steps: its structure (after
// the same dash-range and keyword steps parse_date runs) must be one of the
// promised forms, and the value parse_date reads from it must have its years
// and fitting days. The messages quote what was checked and end with the
// help text, because the date field shows them as they are.
#include "qvl/core/date_entry.hpp"

#include "qvl/core/french_republican_calendar.hpp"
#include "qvl/core/hebrew_calendar.hpp"
#include "qvl/core/unicode.hpp"

#include <variant>

namespace qvl::core {

namespace {

bool all_ascii_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string quoted_refusal(std::string_view text, std::string_view reason) {
  std::string out;
  out.reserve(text.size() + reason.size() + date_help_text.size() + 4);
  out += '"';
  out += text;
  out += "\" ";
  out += reason;
  out += ' ';
  out += date_help_text;
  return out;
}

// A text that is no date can still be kept as the phrase it is: the
// refusal says how, unless the text has parentheses of its own.
std::string not_recognized(std::string_view text) {
  std::string out = quoted_refusal(text, "is not a recognized date.");
  if (text.find_first_of("()") == std::string_view::npos) {
    out += " To keep \"";
    out += text;
    out += "\" as written, type it in parentheses: (";
    out += text;
    out += ").";
  }
  return out;
}
std::string missing_year(std::string_view text) { return quoted_refusal(text, "is missing a year."); }
std::string invalid_calendar_date(std::string_view text) {
  return quoted_refusal(text, "is not a valid calendar date.");
}
std::string period_without_year() { return "a FROM/TO date needs a year. " + std::string(date_help_text); }

// A day token of the recognised forms: 1 or 2 digits, 1 to 31.
bool is_day_token(std::string_view token) {
  if (token.size() > 2) return false;
  const auto day = digits_value(token, 31);
  return day && *day >= 1;
}

// A full ISO text "YYYY-MM-DD", optionally after one leading hyphen.
bool is_full_iso_text(std::string_view token) {
  if (!token.empty() && token.front() == '-') token.remove_prefix(1);
  const std::size_t first = token.find('-');
  if (first == std::string_view::npos) return false;
  const std::size_t second = token.find('-', first + 1);
  if (second == std::string_view::npos || token.find('-', second + 1) != std::string_view::npos) return false;
  const std::string_view year = token.substr(0, first);
  const std::string_view month = token.substr(first + 1, second - first - 1);
  const std::string_view day = token.substr(second + 1);
  if (!all_ascii_digits(year) || !all_ascii_digits(month) || !all_ascii_digits(day)) return false;
  const auto month_value = digits_value(month, 12);
  const bool day_above_zero = day.find_first_not_of('0') != std::string_view::npos;
  return is_year_token(false, year) && month_value && *month_value >= 1 && day_above_zero;
}

bool structure_is_recognized(std::string_view o, Calendar calendar) {
  auto is_recognized_date_part = [calendar](std::string_view part) {
    return qvl::core::is_recognized_date_part(part, calendar);
  };
  if (o.starts_with("INT ")) {
    const std::string_view r = o.substr(4);
    const std::size_t open = r.find('(');
    if (open == std::string_view::npos) return is_recognized_date_part(r);
    if (open + 1 == r.size() || !o.ends_with(')')) return false;
    const std::string_view inside = r.substr(open + 1, r.size() - open - 2);
    if (inside.find_first_of("()") != std::string_view::npos) return false;
    return is_recognized_date_part(r.substr(0, open));
  }
  if (o.starts_with("BET ")) {
    const std::string_view rest = o.substr(4);
    const std::size_t at = rest.find(" AND ");
    return at != std::string_view::npos && is_recognized_date_part(rest.substr(0, at)) &&
           is_recognized_date_part(rest.substr(at + 5));
  }
  if (o.starts_with("FROM ")) {
    const std::string_view rest = o.substr(5);
    const std::size_t at = rest.find(" TO ");
    if (at == std::string_view::npos) return is_recognized_date_part(rest);
    return is_recognized_date_part(rest.substr(0, at)) && is_recognized_date_part(rest.substr(at + 4));
  }
  if (o.starts_with("BEF ") || o.starts_with("AFT ")) return is_recognized_date_part(o.substr(4));
  if (o.starts_with("TO ")) return is_recognized_date_part(o.substr(3));
  return is_recognized_date_part(o);
}

// The text after a leading calendar escape or 7.0 calendar word ("@#DJULIAN@
// 1750" and "JULIAN 1750" give "1750"), the mark itself in `mark`; the text
// itself when it names no calendar, as parse_date reads it.
std::string_view after_calendar_escape(std::string_view text, std::string_view* mark = nullptr) {
  const CalendarMark split = split_calendar_mark(text);
  if (!split.calendar) return text;
  if (mark) *mark = trim_white_space(text.substr(0, text.size() - split.rest.size()));
  return split.rest;
}

// The longest month of the calendars with months of their own: a day up to
// it has the form of a date, and the value check then asks whether the
// month has that day in that year.
constexpr std::uint64_t longest_own_calendar_month = 30;

// The days of the month of a part of a calendar with months of its own, in
// its year; without a year, the most the month has in any year (a complete
// Hebrew leap year, a sextile French one).
std::uint8_t own_calendar_month_length(const DatePart& part) {
  constexpr std::int32_t hebrew_year_of_longest_months = 5779;
  constexpr std::int32_t french_republican_sextile = 3;
  if (part.calendar == Calendar::Hebrew)
    return hebrew_month_length(part.year.value_or(hebrew_year_of_longest_months), *part.month);
  return french_republican_month_length(part.year.value_or(french_republican_sextile), *part.month);
}

// A date part of a calendar with months of its own, as GEDCOM writes it:
// [day] month year or a year alone, the calendar's month names only, a year
// of 1 to 4 digits (French years are small) and no era.
bool is_recognized_own_calendar_part(std::string_view text, Calendar calendar) {
  const std::vector<std::string_view> tokens = split_white_space(text);
  if (tokens.empty() || tokens.size() > 3) return false;
  const std::string_view year = tokens.back();
  if (year.size() > 4 || !all_ascii_digits(year) || *digits_value(year, 9999) == 0) return false;
  if (tokens.size() == 1) return true;
  const auto month = month_in_calendar(tokens[tokens.size() - 2], calendar);
  if (!month) return false;
  if (tokens.size() == 2) return true;
  const auto day = tokens[0].size() <= 2 ? digits_value(tokens[0], longest_own_calendar_month) : std::nullopt;
  return day && *day >= 1;
}

// A calendar named after the date as people write it, "12 Feb 1750
// (Julian)" or "12 Feb 1750 O.S." (Old Style), read as the calendar escape
// that GEDCOM writes before it; "N.S." and "(Gregorian)" name the calendar
// every date has anyway. A parenthesised form right after an INT date is its
// interpretation text, and a text with an escape of its own keeps it.
std::string with_calendar_escape(std::string_view text) {
  struct Marker {
    std::string_view text;
    bool julian;
  };
  static constexpr Marker markers[] = {
      {"(julian)", true},    {"julian", true},    {"(o.s.)", true},       {"o.s.", true},       {"o.s", true},
      {"(old style)", true}, {"old style", true}, {"(gregorian)", false}, {"gregorian", false}, {"(n.s.)", false},
      {"n.s.", false},       {"n.s", false},      {"(new style)", false}, {"new style", false},
  };
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.starts_with("@#D") || split_calendar_mark(trimmed).calendar) return std::string(trimmed);
  const std::string lower = ascii_to_lower(trimmed);
  for (const Marker& marker : markers) {
    if (!std::string_view(lower).ends_with(marker.text)) continue;
    const std::string_view rest = trimmed.substr(0, trimmed.size() - marker.text.size());
    const std::string_view date = trim_white_space(rest);
    if (date.empty() || date.size() == rest.size()) continue;
    const bool interpretation = marker.text.front() == '(' && !date.ends_with(')');
    if (interpretation && ascii_to_upper(date.substr(0, 4)) == "INT ") continue;
    return marker.julian ? "@#DJULIAN@ " + std::string(date) : std::string(date);
  }
  return std::string(trimmed);
}

// The text with a leading "int" in capitals: the structure check reads the
// qualifier in any case, and parse_date knows it only as "INT".
std::string with_capital_int(std::string_view text) {
  std::string out(text);
  const std::size_t at = text.size() - after_calendar_escape(text).size();
  if (out.size() >= at + 4 && ascii_to_upper(std::string_view(out).substr(at, 4)) == "INT ") out.replace(at, 3, "INT");
  return out;
}

// GEDCOM's own form of a free date phrase: "(Christmas 1825)", one pair of
// parentheses around a text that is not blank.
bool is_phrase_form(std::string_view o) {
  if (o.size() < 3 || o.front() != '(' || o.back() != ')') return false;
  const std::string_view inside = o.substr(1, o.size() - 2);
  return inside.find_first_of("()") == std::string_view::npos && !trim_white_space(inside).empty();
}

// The text between a date's first "(" and its closing ")" as typed: the
// interpretation text of an INT date, the text of a phrase. The value's own
// copy went through the keyword step ("to" became "TO").
std::string_view typed_parenthesised(std::string_view typed) {
  const std::size_t open = typed.find('(');
  if (open == std::string_view::npos) return {};
  std::string_view inside = typed.substr(open + 1);
  while (inside.ends_with(')')) inside.remove_suffix(1);
  return inside;
}

// The parts of a value.
template <class Value, class Visit>
void for_each_part(Value& value, Visit&& visit) {
  if (auto* k = std::get_if<DateExact>(&value.kind)) visit(k->part);
  if (auto* k = std::get_if<DateBefore>(&value.kind)) visit(k->part);
  if (auto* k = std::get_if<DateAfter>(&value.kind)) visit(k->part);
  if (auto* k = std::get_if<DateBetween>(&value.kind)) {
    visit(k->start);
    visit(k->end);
  }
  if (auto* k = std::get_if<DateFromTo>(&value.kind)) {
    if (k->start) visit(*k->start);
    if (k->end) visit(*k->end);
  }
}

// Whether a date part of the value is of the calendar.
bool uses_calendar(const DateValue& value, Calendar calendar) {
  bool uses = false;
  for_each_part(value, [&](const DatePart& part) { uses = uses || part.calendar == calendar; });
  return uses;
}

// Whether the text names its calendars by 7.0 calendar words, not escapes.
bool typed_uses_gedcom7_words(std::string_view typed) {
  if (typed.find("@#D") != std::string_view::npos) return false;
  for (std::string_view word : split_white_space(typed)) {
    if (split_calendar_mark(std::string(word) + " ").gedcom7) return true;
  }
  return false;
}

std::string replace_each(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The text an accepted date is stored as: its display text, and what that
// text leaves out but the date holds, so that the stored text reads back as
// the same date: an INT date's interpretation text, a phrase's parentheses
// and a calendar the display text writes no escape for (Julian, or one it
// does not know). Calendars named by 7.0 words stay named by them.
std::string entered_date_text(const DateValue& value, std::string_view typed) {
  std::string text;
  std::string_view escape;
  const std::string_view rest = after_calendar_escape(typed, &escape);
  if (std::holds_alternative<DatePhrase>(value.kind)) {
    text = '(';
    text += typed_parenthesised(rest);
    text += ')';
    return text;
  }
  text = format_date(value, display_months);
  if (value.phrase) {
    text += " (";
    text += typed_parenthesised(rest);
    text += ')';
  }
  const CalendarMark typed_mark = split_calendar_mark(typed);
  if (!escape.empty() && text.find("@#D") == std::string::npos && typed_mark.calendar != Calendar::Gregorian)
    text = ascii_to_upper(escape) + " " + text;
  else if (escape.empty() && uses_calendar(value, Calendar::Julian))
    text = (typed_uses_gedcom7_words(typed) ? "JULIAN " : "@#DJULIAN@ ") + text;
  // A date typed, or imported, with 7.0 calendar words keeps them.
  if (typed_uses_gedcom7_words(typed)) {
    text = replace_each(text, "@#DHEBREW@ ", "HEBREW ");
    text = replace_each(text, "@#DFRENCH R@ ", "FRENCH_R ");
  }
  return text;
}

// The refusal for a single date part: it needs a year and a fitting day.
[[nodiscard]] std::optional<std::string> part_refusal(const DatePart& part, std::string_view text) {
  if (!part.year) return missing_year(text);
  if (!day_fits_month(part)) return invalid_calendar_date(text);
  return std::nullopt;
}

// The refusal for a value that passed the structure check, or none.
[[nodiscard]] std::optional<std::string> value_refusal(const DateValue& value, std::string_view text) {
  struct Check {
    std::string_view text;
    std::optional<std::string> operator()(const DateExact& k) const { return part_refusal(k.part, text); }
    std::optional<std::string> operator()(const DateBefore& k) const { return part_refusal(k.part, text); }
    std::optional<std::string> operator()(const DateAfter& k) const { return part_refusal(k.part, text); }
    std::optional<std::string> operator()(const DateBetween& k) const {
      if (!k.start.year || !k.end.year) return missing_year(text);
      if (!day_fits_month(k.start) || !day_fits_month(k.end)) return invalid_calendar_date(text);
      return std::nullopt;
    }
    std::optional<std::string> operator()(const DateFromTo& k) const {
      const bool has_year = (k.start && k.start->year) || (k.end && k.end->year);
      if (!has_year) return period_without_year();
      if ((k.start && !day_fits_month(*k.start)) || (k.end && !day_fits_month(*k.end))) {
        return invalid_calendar_date(text);
      }
      return std::nullopt;
    }
    std::optional<std::string> operator()(const DatePhrase&) const { return not_recognized(text); }
  };
  return std::visit(Check{text}, value.kind);
}

// The word with its first two numbers swapped when it is a numeric date
// whose first two pieces have at most 2 digits; otherwise the word.
std::string swapped_numeric_date(std::string_view word) {
  for (char separator : {'/', '-', '.'}) {
    const std::size_t first = word.find(separator);
    if (first == std::string_view::npos) continue;
    const std::size_t second = word.find(separator, first + 1);
    if (second == std::string_view::npos || word.find(separator, second + 1) != std::string_view::npos) continue;
    const std::string_view a = word.substr(0, first);
    const std::string_view b = word.substr(first + 1, second - first - 1);
    const std::string_view c = word.substr(second + 1);
    if (!all_ascii_digits(a) || !all_ascii_digits(b) || !all_ascii_digits(c) || a.size() > 2 || b.size() > 2) continue;
    std::string out(b);
    out += separator;
    out += a;
    out += separator;
    out += c;
    return out;
  }
  return std::string(word);
}

// The sentence of the reading note for one word, when the word is a
// numeric date that reads as a valid date in either order.
std::optional<std::string> reading_sentence(std::string_view word, bool month_first) {
  for (char separator : {'/', '-', '.'}) {
    std::size_t count = 0;
    for (char c : word) count += c == separator ? 1 : 0;
    if (count != 2) continue;
    const std::size_t first = word.find(separator);
    const std::size_t second = word.find(separator, first + 1);
    const std::string_view a = word.substr(0, first);
    const std::string_view b = word.substr(first + 1, second - first - 1);
    const std::string_view c = word.substr(second + 1);
    if (!all_ascii_digits(a) || !all_ascii_digits(b) || !all_ascii_digits(c) || c.size() < 2) return std::nullopt;
    const auto a_value = digits_value(a, 12);
    const auto b_value = digits_value(b, 12);
    if (!a_value || !b_value || *a_value < 1 || *b_value < 1 || *a_value == *b_value) return std::nullopt;
    const std::string swapped = std::string(b) + separator + std::string(a) + separator + std::string(c);
    const auto day_first = parse_numeric_date_part(word, Calendar::Gregorian);
    const auto month_first_reading = parse_numeric_date_part(swapped, Calendar::Gregorian);
    if (!day_first || !month_first_reading) return std::nullopt;
    const DatePart& read = month_first ? *month_first_reading : *day_first;
    const DatePart& other = month_first ? *day_first : *month_first_reading;
    return std::string(word) + " was read as " + format_date_part(read, display_months) +
           (month_first ? " (Month-Day-Year input). For " : " (Day-Month-Year input). For ") +
           format_date_part(other, display_months) +
           ", type the month name or change Date Input Format in Tools \u2192 Options.";
  }
  return std::nullopt;
}

}  // namespace

std::uint8_t days_in_month(std::int64_t year, std::uint8_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default: return 0;
  }
}

bool day_fits_month(const DatePart& part) {
  if (!part.month) return true;
  if (own_months(part.calendar)) {
    const std::uint8_t length = own_calendar_month_length(part);
    return length > 0 && (!part.day || *part.day <= length);
  }
  if (!part.day) return true;
  if (part.year) return *part.day <= days_in_month(*part.year, *part.month);
  return *part.day <= 31;
}

bool is_year_token(bool era, std::string_view token) {
  const std::size_t slash = token.find('/');
  if (slash != std::string_view::npos && slash <= 4 && !era) {
    const std::string_view after = token.substr(slash + 1);
    if (!after.empty() && after.size() <= 4 && all_ascii_digits(after)) {
      const std::string_view before = token.substr(0, slash);
      if (before.size() < 3 || !all_ascii_digits(before)) return false;
      const std::uint64_t next = *digits_value(before, 9999) + 1;
      if (next > 9999) return false;
      std::uint64_t modulus = 1;
      for (std::size_t i = 0; i < after.size(); ++i) modulus *= 10;
      return *digits_value(after, 9999) == next % modulus;
    }
  }
  if (token.size() > 4 || !all_ascii_digits(token)) return false;
  if (token.size() >= 3) return true;
  return era && *digits_value(token, 9999) > 0;
}

bool is_recognized_date_part(std::string_view text, Calendar calendar) {
  const CalendarMark mark = split_calendar_mark(trim_white_space(text));
  if (mark.calendar) calendar = *mark.calendar;
  if (own_months(calendar)) return is_recognized_own_calendar_part(mark.rest, calendar);
  const EraSplit era = split_era_suffix(mark.rest);
  const bool has_era = era.bc.has_value();
  const std::string blanked = blank_date_separators(era.rest);
  const std::vector<std::string_view> tokens = split_white_space(blanked);
  auto month = [](std::string_view token) { return month_from_name(token).has_value(); };
  auto year = [&](std::string_view token) { return is_year_token(has_era, token); };
  switch (tokens.size()) {
    case 3:
      return ((is_day_token(tokens[0]) && month(tokens[1])) || (month(tokens[0]) && is_day_token(tokens[1]))) &&
             year(tokens[2]);
    case 2: return month(tokens[0]) && year(tokens[1]);
    case 1:
      if (year(tokens[0])) return true;
      return !has_era &&
             (parse_numeric_date_part(tokens[0], Calendar::Gregorian).has_value() || is_full_iso_text(tokens[0]));
    default: return false;
  }
}

std::expected<std::optional<DateValue>, std::string> parse_date_input(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::optional<DateValue>{};
  const std::string read = with_calendar_escape(trimmed);
  DateValue value = parse_date(with_capital_int(read));

  const std::string s = ascii_to_upper(tokenize_date_keywords(rewrite_dash_range(read)));
  const CalendarMark mark = split_calendar_mark(s);
  std::string_view o = mark.rest;
  if (o.starts_with("ABT ") || o.starts_with("CAL ") || o.starts_with("EST ")) o.remove_prefix(4);
  if (is_phrase_form(o) && std::holds_alternative<DatePhrase>(value.kind))
    return std::optional<DateValue>{std::move(value)};
  if (!structure_is_recognized(o, mark.calendar.value_or(Calendar::Gregorian)))
    return std::unexpected(not_recognized(trimmed));
  if (auto refusal = value_refusal(value, trimmed)) return std::unexpected(std::move(*refusal));
  return std::optional<DateValue>{std::move(value)};
}

std::expected<std::optional<std::string>, std::string> normalize_date_input(std::string_view text, bool month_first) {
  const std::string swapped = month_first ? swap_day_month_numbers(rewrite_dash_range(text)) : std::string(text);
  auto value = parse_date_input(swapped);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return std::optional<std::string>{};
  return std::optional<std::string>{entered_date_text(**value, with_calendar_escape(swapped))};
}

DateCheck check_date_input(std::string_view text, const DateCheckOptions& options) {
  const std::string t = options.month_first ? swap_day_month_numbers(rewrite_dash_range(text)) : std::string(text);
  auto read = parse_date_input(t);
  DateCheck check;
  if (!read) {
    check.error = std::move(read.error());
    return check;
  }
  if (!*read) return check;
  DateValue& value = **read;
  if (auto note = numeric_reading_note(text, options.month_first)) check.notes.push_back(std::move(*note));
  if (options.double_cutoff && *options.double_cutoff > 0 && apply_double_year(value, *options.double_cutoff)) {
    check.notes.push_back("Given its double year: dates from 1 January to 24 March before " +
                          std::to_string(*options.double_cutoff) +
                          " are written with both years (Tools \u2192 Options \u2192 Double Dates Cutoff Year).");
  }
  check.normalized = entered_date_text(value, with_calendar_escape(t));
  return check;
}

std::string swap_day_month_numbers(std::string_view text) {
  std::string out;
  for (std::string_view word : split_white_space(text)) {
    if (!out.empty()) out += ' ';
    out += swapped_numeric_date(word);
  }
  return out;
}

std::optional<std::string> numeric_reading_note(std::string_view text, bool month_first) {
  const std::string rewritten = rewrite_dash_range(text);
  std::string note;
  for (std::string_view word : split_white_space(rewritten)) {
    if (auto sentence = reading_sentence(word, month_first)) {
      if (!note.empty()) note += ' ';
      note += *sentence;
    }
  }
  if (note.empty()) return std::nullopt;
  return note;
}

bool apply_double_year(DateValue& value, std::int32_t cutoff) {
  bool changed = false;
  for_each_part(value, [&](DatePart& part) {
    if (!part.year || !part.month) return;
    const bool early = *part.month == 1 || *part.month == 2 || (*part.month == 3 && part.day && *part.day <= 24);
    // A date marked Julian is already in the reckoning its writer used: a
    // second year would count the switch of calendars twice.
    if (!early || part.bc || part.dual_year || part.calendar != Calendar::Gregorian || *part.year > 9998 ||
        *part.year >= cutoff)
      return;
    part.dual_year = static_cast<std::int32_t>((static_cast<std::int64_t>(*part.year) + 1) % 100);
    changed = true;
  });
  return changed;
}

}  // namespace qvl::core
