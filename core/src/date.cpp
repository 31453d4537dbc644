// Reading and writing genealogical date text. parse_date runs its steps in a
// fixed order (dash ranges, keywords, calendar escape, qualifiers, forms) and
// every step works on the text the previous one left, so the order is part
// of the grammar. Dates are read for every fact that is written and every
// list that is shown, so the steps avoid heap work where the text is short
// and plain ASCII, which nearly all stored dates are.
#include "qvl/core/date.hpp"

#include "qvl/core/unicode.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace qvl::core {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty text counts as not digits, so digits_value and its callers get no number from a missing
// piece such as the month in "1850-".
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool ends_with_ci(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && ascii_iequals(s.substr(s.size() - suffix.size()), suffix);
}

// Position of the first occurrence of needle in s, ASCII letters folded.
std::size_t find_ci(std::string_view s, std::string_view needle) {
  if (needle.size() > s.size()) return std::string_view::npos;
  // The addition stays on the left of the comparison so that nothing is subtracted from an
  // unsigned size. An empty needle matches at 0.
  for (std::size_t i = 0; i + needle.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && ascii_lower(s[i + k]) == ascii_lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// A decimal number with an optional leading plus sign that fits eight bits.
std::optional<std::uint8_t> parse_u8(std::string_view s) {
  // One sign is dropped and the rest must be digits, so "+5" gives 5 while "++5" gives nothing.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto value = digits_value(s, 255);
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

// Plain ASCII digits that fit a signed 32-bit number.
std::optional<std::int32_t> parse_digits_i32(std::string_view s) {
  auto value = digits_value(s, std::numeric_limits<std::int32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// A decimal number with an optional sign that fits a signed 32-bit number.
std::optional<std::int32_t> parse_signed_i32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The negative side reaches one further than the positive: "-2147483648" is accepted,
  // "2147483648" is not.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : std::numeric_limits<std::int32_t>::max();
  auto value = digits_value(s, limit);
  if (!value) return std::nullopt;
  // Negation happens in 64 bits, because 2147483648 has no positive form in 32 bits and could not
  // be negated there.
  const auto wide = static_cast<std::int64_t>(*value);
  return static_cast<std::int32_t>(negative ? -wide : wide);
}

// Whether the scalar value that ends just before `end` is White_Space.
bool white_space_before(std::string_view s, std::size_t end) {
  if (end == 0) return false;
  const auto last = static_cast<unsigned char>(s[end - 1]);
  if (last < 0x80) return is_white_space(last);
  // The last byte belongs to a longer UTF-8 sequence. Stepping back over continuation bytes
  // (10xxxxxx) finds its lead byte, so a no-break space stored as C2 A0 is decoded from C2.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  const std::u32string scalar = to_utf32(s.substr(start, end - start));
  return scalar.size() == 1 && is_white_space(scalar.front());
}

// Trims both ends, then uses the pointer distance to put the leading white space back. This needs
// trim_white_space to return a view into s. Text that is all white space returns early, before any
// pointer is subtracted.
std::string_view trim_end(std::string_view s) {
  const std::string_view trimmed = trim_white_space(s);
  if (trimmed.empty()) return trimmed;
  return s.substr(0, static_cast<std::size_t>(trimmed.data() - s.data()) + trimmed.size());
}

std::string_view trim_start(std::string_view s) {
  const std::string_view trimmed = trim_white_space(s);
  if (trimmed.empty()) return trimmed;
  return s.substr(static_cast<std::size_t>(trimmed.data() - s.data()));
}

// Calls visit(word) for each white-space-separated word in order; visit
// returns false to stop. Plain ASCII text is split here without decoding.
template <class Visit>
void for_each_word(std::string_view s, Visit&& visit) {
  // Non-ASCII text may hold white space longer than one byte, which the byte loop below cannot
  // see, so it goes to split_white_space.
  if (!is_ascii(s)) {
    for (std::string_view word : split_white_space(s)) {
      if (!visit(word)) return;
    }
    return;
  }
  // The ASCII White_Space characters: tab to carriage return, and space.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && space(s[i])) ++i;
    if (i == s.size()) return;
    std::size_t j = i;
    while (j < s.size() && !space(s[j])) ++j;
    if (!visit(s.substr(i, j - i))) return;
    i = j;
  }
}

// The text without trailing full stops, colons and, when asked, commas.
std::string_view strip_trailing_stops(std::string_view s, bool commas) {
  while (!s.empty() && (s.back() == '.' || s.back() == ':' || (commas && s.back() == ','))) s.remove_suffix(1);
  return s;
}

// Equality of a lower-cased word with a table entry; the first letter is
// compared before the rest, since most entries differ there.
bool same_word(std::string_view entry, std::string_view lower) {
  // The size test has to come first: table entries are never empty, so equal sizes mean that
  // lower[0] exists too.
  return entry.size() == lower.size() && entry[0] == lower[0] && entry == lower;
}

// Recognises the between words before tokenize_date_keywords has made them uniform, so it has to
// accept the raw spellings, such as "Bet." or "between:". These are the same four words that
// keyword_of maps to BET.
bool is_between_word(std::string_view word) {
  const std::string_view t = strip_trailing_stops(word, false);
  return ascii_iequals(t, "bet") || ascii_iequals(t, "btw") || ascii_iequals(t, "between") ||
         ascii_iequals(t, "estbetween");
}

// Three or four digits are what marks a bare number as a year in dash ranges and plain dates; one
// or two digits could be a day or a month.
bool is_short_year_digits(std::string_view s) { return (s.size() == 3 || s.size() == 4) && all_digits(s); }

// The word lower-cased into the buffer when it is at most `capacity` ASCII
// letters; an empty view otherwise.
template <std::size_t capacity>
std::string_view lower_letters(std::string_view word, std::array<char, capacity>& buffer) {
  // A word too long for the buffer cannot equal any table entry, so it is turned away before a
  // byte is written. The returned view points into the caller's buffer and lasts no longer than
  // that does.
  if (word.empty() || word.size() > capacity) return {};
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!is_ascii_letter(word[i])) return {};
    buffer[i] = ascii_lower(word[i]);
  }
  return {buffer.data(), word.size()};
}

// The canonical keyword a word stands for, or an empty view.
std::string_view keyword_of(std::string_view word) {
  struct Keyword {
    std::string_view word;
    std::string_view canonical;
  };
  static constexpr std::array<Keyword, 28> keywords = {{
      {"before", "BEF"},     {"bef", "BEF"},           {"by", "BEF"},        {"ante", "BEF"},  {"after", "AFT"},
      {"aft", "AFT"},        {"post", "AFT"},          {"between", "BET"},   {"bet", "BET"},   {"btw", "BET"},
      {"estbetween", "BET"}, {"calculated", "CAL"},    {"cal", "CAL"},       {"about", "ABT"}, {"abt", "ABT"},
      {"circa", "ABT"},      {"cca", "ABT"},           {"cir", "ABT"},       {"ca", "ABT"},    {"c", "ABT"},
      {"approx", "ABT"},     {"approximately", "ABT"}, {"estimated", "EST"}, {"est", "EST"},   {"to", "TO"},
      {"and", "AND"},        {"from", "FROM"},         {"range", "FROM"},
  }};
  // Tested before the stops are stripped, because the full stop is what makes this a keyword: a
  // bare "b" is not in the table and stays an ordinary word.
  if (ascii_iequals(word, "b.")) return "BEF";
  // Thirteen letters is the length of "approximately", the longest entry. A longer entry would
  // need a larger buffer, or it would never match.
  std::array<char, 13> buffer;
  // "Abt.," becomes "abt" and matches. "B.C." loses just its last stop, and the inner one makes
  // lower_letters give up, so era suffixes pass through untouched.
  const std::string_view t = lower_letters(strip_trailing_stops(word, true), buffer);
  if (t.empty()) return {};
  for (const Keyword& keyword : keywords) {
    if (same_word(keyword.word, t)) return keyword.canonical;
  }
  return {};
}

// A name outside this list gives Calendar::Unknown, which differs from having no calendar mark at
// all: the mark is still consumed, and months are then read by their English names, since
// own_months has no table for it.
Calendar calendar_from_name(std::string_view name) {
  const std::string upper = to_upper(name);
  if (upper == "GREGORIAN") return Calendar::Gregorian;
  if (upper == "JULIAN") return Calendar::Julian;
  if (upper == "HEBREW") return Calendar::Hebrew;
  if (upper == "FRENCH" || upper == "FRENCH R") return Calendar::FrenchRepublican;
  return Calendar::Unknown;
}

// The ISO form "YYYY[-MM[-DD]]" on text that does not begin with a hyphen.
std::optional<DatePart> parse_iso_date_part(std::string_view s) {
  const std::size_t first = s.find('-');
  auto year = parse_digits_i32(s.substr(0, first));
  // A first piece of one or two digits is not a year here, which leaves "12-05-1850" to
  // parse_numeric_date_part. Without a hyphen the whole text is the first piece, so "1850" is read
  // as a year alone.
  if (!year || s.substr(0, first).size() < 3) return std::nullopt;
  DatePart part;
  part.year = year;
  if (first == std::string_view::npos) return part;
  const std::string_view after = s.substr(first + 1);
  const std::size_t second = after.find('-');
  // Once the year is accepted, a month or day that is not a number up to 255 is left unset and the
  // date still counts as ISO. "1850-51" keeps 51 as its month, a case format_date_part writes back
  // in the same form.
  part.month = parse_u8(after.substr(0, second));
  if (second != std::string_view::npos) part.day = parse_u8(after.substr(second + 1));
  return part;
}

// The word form: month names, numbers, a double year and an era suffix.
DatePart parse_word_date_part(std::string_view text, Calendar calendar) {
  DatePart part;
  part.calendar = calendar;
  // The era comes off first, since blank_date_separators would break "B.C." into single letters
  // and needs a double year to stand at the very end of the text.
  const EraSplit era = split_era_suffix(text);
  if (era.bc) part.bc = *era.bc;
  const std::string blanked = blank_date_separators(era.rest);

  // Looks at the part before a slash, so "1750/51" counts as one numeric token. Signed numbers do
  // not count.
  auto is_numeric_token = [](std::string_view token) { return all_digits(token.substr(0, token.find('/'))); };
  std::size_t numeric_tokens = 0;
  std::size_t last_numeric = 0;
  std::size_t index = 0;
  bool has_month = false;
  // A first pass over the words, because which number is the year depends on what else the text
  // holds. The second pass walks the same string, so the indexes agree.
  for_each_word(blanked, [&](std::string_view token) {
    if (is_numeric_token(token)) {
      ++numeric_tokens;
      last_numeric = index;
    }
    if (month_in_calendar(token, calendar)) has_month = true;
    ++index;
    return true;
  });
  // The calendars with months of their own are written as GEDCOM writes
  // them, the year last, and their years are small numbers ("1 VEND 12").
  const bool year_last = own_months(calendar) != nullptr;
  std::optional<std::size_t> year_position;
  // The last number is the year when the calendar puts it last, when an era suffix followed it, or
  // when a month name comes with two numbers. "12 Jan 20" therefore gives day 12 and year 20,
  // while "Jan 20" has one number and gives day 20.
  if ((year_last || era.bc || (has_month && numeric_tokens >= 2)) && numeric_tokens > 0) year_position = last_numeric;

  bool day_taken = false;
  index = 0;
  for_each_word(blanked, [&](std::string_view token) {
    const std::size_t at = index++;
    if (auto month = month_in_calendar(token, calendar)) {
      part.month = month;
      return true;
    }
    // A slash token is either a double year or ignored: "1750/51" sets year 1750 and dual year 51,
    // while "5/6" has too few digits before the slash and sets nothing.
    if (const std::size_t slash = token.find('/'); slash != std::string_view::npos) {
      const std::string_view before = token.substr(0, slash);
      const std::string_view after = token.substr(slash + 1);
      auto year = before.size() >= 3 ? parse_digits_i32(before) : std::nullopt;
      if (year && all_digits(after)) {
        part.year = year;
        part.dual_year = parse_digits_i32(after);
      }
      return true;
    }
    if (auto number = parse_signed_i32(token)) {
      // An unset year_position equals no index. Otherwise the number's width or size decides:
      // "045" is a year by its three characters, "45" by being over 31, and "12" is left to be the
      // day. A later year replaces an earlier one, whereas the first day stays.
      if (at == year_position || token.size() >= 3 || *number >= 32) {
        part.year = number;
      } else if (!day_taken) {
        // A small negative number lands in the day's eight bits wrapped.
        part.day = static_cast<std::uint8_t>(*number);
        day_taken = true;
      }
    }
    return true;
  });
  return part;
}

void append_number(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits and
  // ec needs no check.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// The number zero-padded to the width, a minus sign counting as one place.
void append_padded(std::string& out, std::int64_t value, int width) {
  if (value < 0) {
    // The sign goes out before the zeros: -45 at width 8 gives "-0000045". A number wider than the
    // width is written whole, not cut.
    out += '-';
    value = -value;
    --width;
  }
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (auto digits = static_cast<int>(end - buffer); digits < width; ++digits) out += '0';
  out.append(buffer, end);
}

// Gives the escape for the calendars that have their own month tables; the others are written
// bare. The closing space is part of the text, since format_date_part appends the day or year
// directly, and split_calendar_mark reads both escapes back.
std::string_view calendar_escape(Calendar calendar) {
  switch (calendar) {
    case Calendar::Hebrew: return "@#DHEBREW@ ";
    case Calendar::FrenchRepublican: return "@#DFRENCH R@ ";
    case Calendar::Gregorian:
    case Calendar::Julian:
    case Calendar::Unknown: break;
  }
  return {};
}

std::string_view modifier_prefix(DateModifier modifier) {
  switch (modifier) {
    case DateModifier::About: return "ABT ";
    case DateModifier::Calculated: return "CAL ";
    case DateModifier::Estimated: return "EST ";
    case DateModifier::Interpreted: return "INT ";
    case DateModifier::None: break;
  }
  return {};
}

// Writes the value's last `width` decimal digits, zero-padded, ending just
// before `end`.
void write_digits(char* end, std::uint32_t value, int width) {
  // Digits are written from right to left, lowest first: 5 at width 2 stores '5' and then '0'
  // before it. Higher digits are cut off, so the caller must check the range first.
  for (int i = 0; i < width; ++i, value /= 10) *--end = static_cast<char>('0' + value % 10);
}

// Builds a key of era flag, year, month and day. A date without a year has no key; a missing month
// or day counts as 1, so 1850 alone gives "0000018500101", the same as 1 January 1850. The
// calendar plays no part in it.
std::optional<std::string> sort_key(const DatePart& part) {
  if (!part.year) return std::nullopt;
  const std::int32_t year = *part.year;
  const std::uint8_t month = part.month.value_or(1);
  const std::uint8_t day = part.day.value_or(1);
  // Nearly every key has all three fields in their widths: written in place.
  if (year >= 0 && year <= 99999999 && month < 100 && day < 100) {
    std::string key(13, '0');
    key[0] = part.bc ? '1' : '0';
    // The pointers mark the end of each field: the flag takes position 0, the year 1 to 8, the
    // month 9 and 10, the day 11 and 12.
    write_digits(key.data() + 9, static_cast<std::uint32_t>(year), 8);
    write_digits(key.data() + 11, month, 2);
    write_digits(key.data() + 13, day, 2);
    return key;
  }
  // The same layout for values outside those widths. append_padded lets a field grow, so a month
  // of 255 makes the key longer than 13 characters.
  std::string key;
  key.reserve(13);
  key += part.bc ? '1' : '0';
  append_padded(key, year, 8);
  append_padded(key, month, 2);
  append_padded(key, day, 2);
  return key;
}

}  // namespace

// Reads unsigned digits up to and including the limit. Signs, blanks and empty text give nothing;
// leading zeros are accepted. The other number readers in this code go through here and differ
// just in the limit and the sign they take off.
std::optional<std::uint64_t> digits_value(std::string_view digits, std::uint64_t limit) {
  if (!all_digits(digits)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value can never pass the limit or wrap. With limit 31,
    // "32" holds 3 when the 2 arrives, and 3 > (31 - 2) / 10 = 2 rejects it; "31" compares 3 with
    // 3 and passes. The first test keeps the subtraction from going below zero.
    if (digit > limit || value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint8_t> month_from_name(std::string_view word) {
  struct Month {
    std::string_view name;
    std::uint8_t number;
  };
  static constexpr std::array<Month, 24> names = {{
      {"jan", 1},     {"feb", 2},       {"mar", 3},      {"apr", 4},       {"may", 5},       {"jun", 6},
      {"jul", 7},     {"aug", 8},       {"sep", 9},      {"oct", 10},      {"nov", 11},      {"dec", 12},
      {"january", 1}, {"february", 2},  {"march", 3},    {"april", 4},     {"june", 6},      {"july", 7},
      {"august", 8},  {"september", 9}, {"october", 10}, {"november", 11}, {"december", 12}, {"sept", 9},
  }};
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  // "september" is the longest name at nine letters; a longer entry would need more room here.
  std::array<char, 9> buffer;
  const std::string_view lower = lower_letters(word, buffer);
  // No month name is shorter than three letters, and this also catches the empty view
  // lower_letters returns for a word with digits or signs in it.
  if (lower.size() < 3) return std::nullopt;
  for (const Month& month : names) {
    if (same_word(month.name, lower)) return month.number;
  }
  return std::nullopt;
}

// A null result means that the calendar uses the ordinary month names. Callers also take a table
// as the sign that the year is written last and needs no padding.
const CalendarMonthTable* own_months(Calendar calendar) {
  switch (calendar) {
    case Calendar::Hebrew: return &hebrew_months;
    case Calendar::FrenchRepublican: return &french_republican_months;
    case Calendar::Gregorian:
    case Calendar::Julian:
    case Calendar::Unknown: break;
  }
  return nullptr;
}

std::optional<std::uint8_t> month_in_calendar(std::string_view word, Calendar calendar) {
  const CalendarMonthTable* own = own_months(calendar);
  if (!own) return month_from_name(word);
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  // The month number is the entry's place in the table plus one, so reordering a table would
  // change the dates read. format_date_part relies on the same numbering.
  for (std::size_t i = 0; i < own->size(); ++i) {
    if (ascii_iequals((*own)[i], word)) return static_cast<std::uint8_t>(i + 1);
  }
  return std::nullopt;
}

CalendarMark split_calendar_mark(std::string_view text) {
  if (text.starts_with("@#D")) {
    const std::size_t close = text.find('@', 3);
    // An escape that never closes, or that names nothing as in "@#D@", is not a mark, and the text
    // is handed back whole.
    if (close == std::string_view::npos || close == 3) return {std::nullopt, text};
    // "@#DJULIAN@ 5 MAR 1700" has its name between position 3 and the closing sign, and leaves "5
    // MAR 1700". The calendar is set even when the name is not known.
    return {calendar_from_name(text.substr(3, close - 3)), trim_start(text.substr(close + 1))};
  }
  static constexpr std::array<std::pair<std::string_view, Calendar>, 4> words = {{
      {"GREGORIAN", Calendar::Gregorian},
      {"JULIAN", Calendar::Julian},
      {"HEBREW", Calendar::Hebrew},
      {"FRENCH_R", Calendar::FrenchRepublican},
  }};
  for (const auto& [word, calendar] : words) {
    // A bare calendar word counts when white space and more text follow: "Julian 1700" is split,
    // but "Juliana" and "Julian" alone are not. The strict size test also guarantees that the byte
    // after the word exists.
    if (text.size() > word.size() && ascii_iequals(text.substr(0, word.size()), word) &&
        white_space_before(text, word.size() + 1)) {
      return {calendar, trim_start(text.substr(word.size())), true};
    }
  }
  return {std::nullopt, text};
}

EraSplit split_era_suffix(std::string_view text) {
  struct Era {
    std::string_view suffix;
    bool bc;
  };
  static constexpr std::array<Era, 8> eras = {{{"B.C.E.", true},
                                               {"BCE", true},
                                               {"B.C.", true},
                                               {"BC", true},
                                               {"A.D.", false},
                                               {"AD", false},
                                               {"C.E.", false},
                                               {"CE", false}}};
  // Trailing white space goes first, or no suffix would line up with the end.
  const std::string_view t = trim_end(text);
  for (const Era& era : eras) {
    // The text must be longer than the suffix, so "BC" alone is not an era. White space must stand
    // before it too, which leaves "44BC" whole and lets at most one entry match "44 B.C.E.", so
    // the table's order does not matter.
    if (t.size() > era.suffix.size() && ends_with_ci(t, era.suffix)) {
      const std::size_t head = t.size() - era.suffix.size();
      if (white_space_before(t, head)) return {trim_end(t.substr(0, head)), era.bc};
    }
  }
  return {t, std::nullopt};
}

// Turns separators into spaces so that "12-Mar-1850" splits into three words. Text without a
// letter is returned as it is, so the sign of "-45" survives for parse_signed_i32.
std::string blank_date_separators(std::string_view text) {
  std::string out(text);
  bool has_letter = false;
  for (char c : text) has_letter = has_letter || is_ascii_letter(c);
  if (!has_letter) return out;
  // A double year at the very end keeps its slash: "Feb.1750/51".
  std::size_t keep_from = out.size();
  // For "Feb.1750/51" the slash is at 8 with four digits before it, so keep_from is 4 and just the
  // stop after "Feb" is blanked. In "5/Mar/1850" one digit stands before the first slash, so both
  // slashes become spaces.
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    std::size_t run = 0;
    while (run < slash && is_ascii_digit(text[slash - 1 - run])) ++run;
    const std::string_view after = text.substr(slash + 1);
    if ((run == 3 || run == 4) && after.size() <= 4 && all_digits(after)) keep_from = slash - run;
  }
  for (std::size_t i = 0; i < keep_from; ++i) {
    if (out[i] == ',' || out[i] == '-' || out[i] == '.' || out[i] == '/') out[i] = ' ';
  }
  return out;
}

// Reads three numbers in the order day, month, year. Anything that does not fit, such as
// "05/13/1850" with its month of 13, gives nothing, and parse_date_part goes on to the word form.
std::optional<DatePart> parse_numeric_date_part(std::string_view text, Calendar calendar) {
  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  std::size_t start = 0;
  // Runs one step past the last character so that the end of the text closes the final piece as a
  // separator would.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
      if (count == pieces.size()) return std::nullopt;
      pieces[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  for (std::string_view piece : pieces) {
    if (!all_digits(piece)) return std::nullopt;
  }
  const auto day = digits_value(pieces[0], 31);
  const auto month = digits_value(pieces[1], 12);
  if (!day || *day < 1 || !month || *month < 1) return std::nullopt;
  const std::string_view year_text = pieces[2];
  std::int32_t year = 0;
  if (year_text.size() == 3 || year_text.size() == 4) {
    // The optional can be read unchecked: the piece is known to be digits, and four of them cannot
    // pass 9999.
    year = static_cast<std::int32_t>(*digits_value(year_text, 9999));
  } else if (year_text.size() == 2) {
    const auto n = static_cast<std::int32_t>(*digits_value(year_text, 99));
    // Two-digit years turn over at 30: "29" becomes 2029 and "30" becomes 1930.
    year = n < 30 ? 2000 + n : 1900 + n;
  } else {
    return std::nullopt;
  }
  DatePart part;
  part.year = year;
  part.month = static_cast<std::uint8_t>(*month);
  part.day = static_cast<std::uint8_t>(*day);
  part.calendar = calendar;
  return part;
}

// Turns a dash between two dates into the "BET ... AND ..." wording that parse_date_by_grammar
// splits on. Text without such a dash comes back trimmed but otherwise as it was.
std::string rewrite_dash_range(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  bool between_word = false;
  int words = 0;
  for_each_word(t, [&](std::string_view word) {
    between_word = between_word || is_between_word(word);
    // Looks at no more than the first two words, which still finds the between word after a
    // qualifier, as in "est bet 1850-1860".
    return ++words < 2;
  });
  // An "and" already joins the two dates, so a dash in such text belongs to one of them and must
  // stay.
  if (find_ci(t, " and ") != std::string_view::npos) return std::string(t);

  // "BET " is added only when the text has no between word of its own.
  auto rebuild = [](bool add_bet, std::string_view left, std::string_view right) {
    std::string out;
    // Nine is the length of "BET " plus " AND ".
    out.reserve(left.size() + right.size() + 9);
    if (add_bet) out += "BET ";
    out += left;
    out += " AND ";
    out += right;
    return out;
  };
  // An en or em dash joins any two non-empty sides, since the date forms read here do not use one
  // inside a date. With a side missing, the text goes on to the hyphen test.
  for (std::string_view dash : {std::string_view{"\u2013"}, std::string_view{"\u2014"}}) {
    const std::size_t at = t.find(dash);
    if (at == std::string_view::npos) continue;
    const std::string_view left = trim_white_space(t.substr(0, at));
    const std::string_view right = trim_white_space(t.substr(at + dash.size()));
    if (!left.empty() && !right.empty()) return rebuild(!between_word, left, right);
    break;
  }
  // A hyphen also occurs inside single dates, so it makes a range just when a short year stands on
  // both sides. "1850-1860" qualifies; "1850-05-12" does not, because "05-12" is not all digits.
  const std::size_t hyphen = t.find('-');
  if (hyphen == std::string_view::npos) return std::string(t);
  const std::string_view left = trim_white_space(t.substr(0, hyphen));
  const std::size_t space = left.rfind(' ');
  const std::string_view token = space == std::string_view::npos ? left : left.substr(space + 1);
  const std::string_view right = trim_white_space(t.substr(hyphen + 1));
  if (!is_short_year_digits(token) || !is_short_year_digits(right)) return std::string(t);
  // The left side is nothing but the year, so it holds no between word and "BET " has to be added.
  if (left.size() == token.size()) return rebuild(true, left, right);
  // "bet 1850-1860" becomes "bet 1850 AND 1860", and the keyword step then makes "BET" of the
  // first word. Other words before the year, as in "Mar 1850-1860", leave the text alone.
  if (between_word) return rebuild(false, left, right);
  return std::string(t);
}

// Replaces keywords by their canonical form and joins the words with single spaces. The prefix
// tests in parse_date_by_grammar, such as "ABT " and " AND ", depend on both.
std::string tokenize_date_keywords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_word(text, [&](std::string_view word) {
    if (!out.empty()) out += ' ';
    const std::string_view keyword = keyword_of(word);
    out += keyword.empty() ? word : keyword;
    return true;
  });
  return out;
}

// Tries the forms from strictest to loosest: ISO, three numbers, then words. The word form always
// returns a part, possibly with no field set, and parse_date_by_grammar takes that as a sign that
// the text is no date.
DatePart parse_date_part(std::string_view text, Calendar calendar) {
  std::string_view t = trim_white_space(text);
  // A calendar named before one date of a range is that date's own.
  if (const CalendarMark mark = split_calendar_mark(t); mark.calendar) {
    calendar = *mark.calendar;
    t = mark.rest;
  }
  if (t.empty()) {
    DatePart empty;
    empty.calendar = calendar;
    return empty;
  }
  std::optional<DatePart> iso;
  if (t.front() != '-') {
    iso = parse_iso_date_part(t);
  } else if (t.size() >= 5 && is_ascii_digit(t[1])) {
    iso = parse_iso_date_part(t.substr(1));
    if (iso) iso->bc = true;
  }
  if (iso) {
    // parse_iso_date_part knows nothing of calendars, so its result gets one here.
    iso->calendar = calendar;
    return *iso;
  }
  if (auto numeric = parse_numeric_date_part(t, calendar)) return *numeric;
  return parse_word_date_part(t, calendar);
}

std::optional<DateValue> parse_plain_date(std::string_view text) {
  // At most three words of ASCII letters or digits between spaces: longer
  // or other text is never a plain date.
  std::array<std::string_view, 3> words;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && (is_ascii_digit(text[j]) || is_ascii_letter(text[j]))) ++j;
    // Gives up on a character outside the plain set, on a word that runs into one, and on a fourth
    // word, which also keeps the index inside the array.
    if (j == i || (j < text.size() && text[j] != ' ') || count == words.size()) return std::nullopt;
    words[count++] = text.substr(i, j - i);
    i = j;
  }
  if (count == 0) return std::nullopt;
  // The year is always the last word, 3 or 4 digits, as the word form reads
  // it; a month name before it, and a day of up to 31 before that.
  if (!is_short_year_digits(words[count - 1])) return std::nullopt;
  DatePart part;
  part.year = static_cast<std::int32_t>(*digits_value(words[count - 1], 9999));
  if (count >= 2) {
    part.month = month_from_name(words[count - 2]);
    // Keywords end up here: "ABT 1850" has the shape of a month and a year, but "ABT" is no month,
    // so the grammar takes over.
    if (!part.month) return std::nullopt;
  }
  if (count == 3) {
    const std::string_view day = words[0];
    const auto value = day.size() <= 2 ? digits_value(day, 31) : std::nullopt;
    if (!value) return std::nullopt;
    part.day = static_cast<std::uint8_t>(*value);
  }
  DateValue value;
  value.kind = DateExact{part};
  return value;
}

// A plain date is returned without the grammar being tried, so parse_plain_date must accept no
// text that the grammar would read differently.
DateValue parse_date(std::string_view text) {
  if (auto plain = parse_plain_date(text)) return std::move(*plain);
  return parse_date_by_grammar(text);
}

DateValue parse_date_by_grammar(std::string_view text) {
  // The views taken below point into this string, so it has to outlive them; what is kept in the
  // result is copied out.
  const std::string tokens = tokenize_date_keywords(rewrite_dash_range(text));
  std::string_view r = trim_white_space(tokens);
  DateValue value;
  if (r.empty()) return value;

  // A calendar named at the front holds for both dates of a range, unless parse_date_part finds
  // one written before a single date.
  Calendar calendar = Calendar::Gregorian;
  if (const CalendarMark mark = split_calendar_mark(r); mark.calendar) {
    calendar = *mark.calendar;
    r = mark.rest;
  }
  static constexpr std::array<std::pair<std::string_view, DateModifier>, 3> qualifiers = {
      {{"ABT ", DateModifier::About}, {"EST ", DateModifier::Estimated}, {"CAL ", DateModifier::Calculated}}};
  // Each qualifier is tried once, in this order, and the last match wins: "ABT EST 1850" ends as
  // Estimated. The loop does not return, so "EST BET 1850 AND 1860" keeps its modifier and goes on
  // to the range.
  for (const auto& [prefix, modifier] : qualifiers) {
    if (r.starts_with(prefix)) {
      value.modifier = modifier;
      r = trim_start(r.substr(prefix.size()));
    }
  }
  // Copies the calendar, so it has to be made after the mark has been read.
  auto part = [calendar](std::string_view s) { return parse_date_part(s, calendar); };

  if (r.starts_with("INT ")) {
    const std::string_view rest = r.substr(4);
    // The date stands before the first parenthesis and the interpretation after it; a missing
    // closing parenthesis is tolerated. INT replaces a qualifier read before it.
    const std::size_t open = rest.find('(');
    value.modifier = DateModifier::Interpreted;
    if (open == std::string_view::npos) {
      value.kind = DateExact{part(rest)};
    } else {
      value.kind = DateExact{part(rest.substr(0, open))};
      std::string_view interpretation = trim_end(rest.substr(open + 1));
      while (interpretation.ends_with(')')) interpretation.remove_suffix(1);
      value.phrase = std::string(interpretation);
    }
    return value;
  }
  if (r.starts_with("BEF ")) {
    value.kind = DateBefore{part(r.substr(4))};
    return value;
  }
  if (r.starts_with("AFT ")) {
    value.kind = DateAfter{part(r.substr(4))};
    return value;
  }
  // Without an " AND " nothing is returned here. "BET 1850" falls through to the single date,
  // where the word form skips "BET" and finds 1850.
  if (r.starts_with("BET ")) {
    const std::string_view rest = r.substr(4);
    if (const std::size_t at = find_ci(rest, " AND "); at != std::string_view::npos) {
      value.kind = DateBetween{part(rest.substr(0, at)), part(rest.substr(at + 5))};
      return value;
    }
  }
  if (r.starts_with("FROM ")) {
    const std::string_view rest = r.substr(5);
    if (const std::size_t at = find_ci(rest, " TO "); at != std::string_view::npos) {
      value.kind = DateFromTo{part(rest.substr(0, at)), part(rest.substr(at + 4))};
    } else {
      // With no " TO " the period has a start and an open end.
      value.kind = DateFromTo{part(rest), std::nullopt};
    }
    return value;
  }
  if (r.starts_with("TO ")) {
    value.kind = DateFromTo{std::nullopt, part(r.substr(3))};
    return value;
  }
  // The text can be empty by now if it held just a calendar mark, so the size is tested before
  // front() and back().
  if (r.size() >= 2 && r.front() == '(' && r.back() == ')') {
    value.kind = DatePhrase{std::string(r.substr(1, r.size() - 2))};
    return value;
  }
  DatePart exact = part(r);
  // One field is enough for a date, so "Mar" alone is a month. With none, the phrase takes the
  // caller's text and not the tokens, which keeps words such as "about" as they were typed.
  if (exact.year || exact.month || exact.day) {
    value.kind = DateExact{exact};
  } else {
    value.kind = DatePhrase{std::string(trim_white_space(text))};
  }
  return value;
}

std::string format_date_part(const DatePart& part, const MonthTable& months) {
  std::string out(calendar_escape(part.calendar));
  const CalendarMonthTable* own = own_months(part.calendar);
  const std::size_t month_count = own ? own->size() : months.size();
  const bool month_has_name = !part.month || (*part.month >= 1 && *part.month <= month_count);
  // A month outside the table, such as 0 or 51, has no name to print, so the date is written in
  // the ISO form parse_iso_date_part reads, with a leading hyphen for B.C. Without a year that
  // form is not possible, and the month is left out below.
  if (!month_has_name && part.year) {
    if (part.bc) out += '-';
    append_padded(out, *part.year, 4);
    out += '-';
    append_padded(out, *part.month, 2);
    if (part.day) {
      out += '-';
      append_padded(out, *part.day, 2);
    }
    return out;
  }
  bool first = true;
  auto separate = [&] {
    if (!first) out += ' ';
    first = false;
  };
  if (part.day) {
    separate();
    append_number(out, *part.day);
  }
  if (part.month && month_has_name) {
    separate();
    out += own ? (*own)[*part.month - 1] : months[*part.month - 1];
  }
  if (part.year) {
    separate();
    // No padding is needed here: on reading, the era suffix makes the last number the year however
    // small it is.
    if (part.bc) {
      append_number(out, *part.year);
      out += " B.C.";
    } else if (*part.year < 100 && !own) {
      // Padded so that the year does not read back as a day; a calendar
      // with months of its own always reads its last number as the year.
      append_padded(out, *part.year, 4);
    } else {
      append_number(out, *part.year);
    }
    if (part.dual_year) {
      out += '/';
      // Just the last two digits are written, so both 51 and 1751 give "/51". Widening first lets
      // the smallest 32-bit number be made positive.
      append_padded(out, std::abs(static_cast<std::int64_t>(*part.dual_year)) % 100, 2);
    }
  }
  return out;
}

// Writes the canonical text with the keywords the grammar reads. The modifier is written for
// single dates and between ranges; the other kinds leave it out. A period with neither end gives
// empty text.
std::string format_date(const DateValue& value, const MonthTable& months) {
  struct Writer {
    const DateValue& value;
    const MonthTable& months;

    std::string operator()(const DateExact& k) const {
      return std::string(modifier_prefix(value.modifier)) + format_date_part(k.part, months);
    }
    std::string operator()(const DateBefore& k) const { return "BEF " + format_date_part(k.part, months); }
    std::string operator()(const DateAfter& k) const { return "AFT " + format_date_part(k.part, months); }
    std::string operator()(const DateBetween& k) const {
      return std::string(modifier_prefix(value.modifier)) + "BET " + format_date_part(k.start, months) + " AND " +
             format_date_part(k.end, months);
    }
    std::string operator()(const DateFromTo& k) const {
      if (k.start && k.end) {
        return "FROM " + format_date_part(*k.start, months) + " TO " + format_date_part(*k.end, months);
      }
      if (k.start) return "FROM " + format_date_part(*k.start, months);
      if (k.end) return "TO " + format_date_part(*k.end, months);
      return {};
    }
    std::string operator()(const DatePhrase& k) const { return k.text; }
  };
  return std::visit(Writer{value, months}, value.kind);
}

// Returns the keys of the first and last date. A before or after date uses its one date for both,
// and an open end, a phrase or a date without a year leaves its bound unset.
std::pair<std::optional<std::string>, std::optional<std::string>> date_sort_bounds(const DateValue& value) {
  struct Keys {
    using Result = std::pair<std::optional<std::string>, std::optional<std::string>>;
    // A single date is both bounds; its key is made once.
    static Result both(const DatePart& part) {
      std::optional<std::string> key = sort_key(part);
      return {key, key};
    }
    Result operator()(const DateExact& k) const { return both(k.part); }
    Result operator()(const DateBefore& k) const { return both(k.part); }
    Result operator()(const DateAfter& k) const { return both(k.part); }
    Result operator()(const DateBetween& k) const { return {sort_key(k.start), sort_key(k.end)}; }
    Result operator()(const DateFromTo& k) const {
      return {k.start ? sort_key(*k.start) : std::nullopt, k.end ? sort_key(*k.end) : std::nullopt};
    }
    Result operator()(const DatePhrase&) const { return {}; }
  };
  return std::visit(Keys{}, value.kind);
}

}  // namespace qvl::core
