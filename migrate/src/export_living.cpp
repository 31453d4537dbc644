// The living test of the export and the year of a free date text: which
// persons an export masks when it privatizes the living.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "qvl/gedcom/dates.hpp"
#include "qvl/migrate/gedcom_export.hpp"

namespace qvl::migrate {
namespace {

using Words = std::vector<std::string>;

// Runs of separators collapse and leading or trailing ones vanish, so no word is ever empty, and
// blank text gives an empty list that callers must test before using front().
Words split_words(std::string_view text) {
  Words out;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string holds an unspecified value, so it is cleared before the next word is
      // collected.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// The comparison is exact and in capitals, which works because date_text_year raises the text to
// upper case first. Only the three-letter and the full names match, so "SEPT" gives none.
std::optional<int> month_from_name(std::string_view word) {
  static constexpr std::array<std::string_view, 12> short_names = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  static constexpr std::array<std::string_view, 12> long_names = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                                  "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                                  "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  for (int m = 0; m < 12; ++m)
    if (word == short_names[m] || word == long_names[m]) return m + 1;
  return std::nullopt;
}

// The length limits also protect the std::stoi calls that follow a successful check: with one to
// four digits they can neither throw nor overflow.
bool all_digits(std::string_view text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_valid_day(bool julian, int day, int month, int year) {
  // The month is checked before it is used as an index into the table of lengths.
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The calendars differ only in century years: 29 February 1900 exists in the Julian calendar but
  // not in the Gregorian one.
  bool leap = julian ? year % 4 == 0 : (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
  int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= length;
}

// A year word: 3 or 4 digits, optionally followed by "/" and the last digits
// of the following year. A double date counts as its later year, and a slash
// that names anything but the following year leaves the word without a year
// rather than guessing which of the two the writer meant.
std::optional<int> year_word(std::string_view word) {
  std::size_t slash = word.find('/');
  std::string_view year_part = word.substr(0, slash);
  if (!all_digits(year_part, 3, 4)) return std::nullopt;
  int year = std::stoi(std::string(year_part));
  // Leading zeros pass the digit check, so "0045" reaches this point and is refused here.
  if (year < 100) return std::nullopt;
  if (slash == std::string_view::npos) return year;
  auto later = gedcom::following_year(year, word.substr(slash + 1));
  if (!later || *later > 9999) return std::nullopt;
  return *later;
}

// Reads one date without qualifiers: a year or a numeric date, month and year, or day, month and
// year. The words are taken by value because a leading calendar escape is removed before they are
// counted; a calendar other than Julian or Gregorian gives none.
std::optional<int> simple_date_year(Words words) {
  bool julian = false;
  if (!words.empty() && words.front().starts_with("@#")) {
    if (words.front() == "@#DJULIAN@")
      julian = true;
    else if (words.front() != "@#DGREGORIAN@")
      return std::nullopt;
    words.erase(words.begin());
  }
  if (words.size() == 1) {
    const std::string& word = words.front();
    auto slashes = std::count(word.begin(), word.end(), '/');
    if (slashes == 2) {
      std::size_t first = word.find('/');
      std::size_t second = word.find('/', first + 1);
      std::string_view a(word.data(), first);
      std::string_view b(word.data() + first + 1, second - first - 1);
      std::string_view y(word.data() + second + 1, word.size() - second - 1);
      if (!all_digits(a, 1, 2) || !all_digits(b, 1, 2) || !all_digits(y, 4, 4)) return std::nullopt;
      int ai = std::stoi(std::string(a)), bi = std::stoi(std::string(b)), yi = std::stoi(std::string(y));
      if (yi < 100) return std::nullopt;
      // Day first and month first are both tried, since the year is the same either way.
      // "13/02/1900" fits only day first, while "31/02/1900" fits neither and gives none.
      if (is_valid_day(julian, ai, bi, yi) || is_valid_day(julian, bi, ai, yi)) return yi;
      return std::nullopt;
    }
    if (slashes >= 3) return std::nullopt;
    // A single slash is left to year_word, which reads it as a double date.
    return year_word(word);
  }
  if (words.size() == 2) {
    if (!month_from_name(words[0])) return std::nullopt;
    return year_word(words[1]);
  }
  if (words.size() == 3) {
    auto month = month_from_name(words[1]);
    auto year = year_word(words[2]);
    if (!all_digits(words[0], 1, 2) || !month || !year) return std::nullopt;
    // The day is tested against the year that year_word returned, which for a double date is the
    // later one: 29 February 1751/52 is checked in 1752, a leap year.
    if (!is_valid_day(julian, std::stoi(words[0]), *month, *year)) return std::nullopt;
    return year;
  }
  return std::nullopt;
}

// Splits at the first separator and reads each side as a date of its own, with its own calendar
// escape and an optional "ABT". Both sides must give a year: "BET 1850 AND ABT 1860" yields 1860,
// but one unreadable side yields none.
std::optional<int> date_range_year(const Words& words, std::string_view separator) {
  auto at = std::find(words.begin(), words.end(), separator);
  if (at == words.end()) return std::nullopt;
  Words before(words.begin(), at);
  Words after(at + 1, words.end());
  if (!before.empty() && before.front() == "ABT") before.erase(before.begin());
  if (!after.empty() && after.front() == "ABT") after.erase(after.begin());
  auto first = simple_date_year(before);
  auto second = simple_date_year(after);
  if (!first || !second) return std::nullopt;
  return std::max(*first, *second);
}

// The result is a view into the caller's text, so it must not outlive that text. The casts are
// needed because std::isspace is undefined for negative values, which bytes of UTF-8 text can have
// where char is signed.
std::string_view trim_space(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

// Reduces the text to one year, the latest the wording allows. It is put in capitals, an
// interpreted date loses its closing phrase, a bare span of years becomes a BET range, and the
// first word then selects the reader.
std::optional<std::int32_t> date_text_year(std::string_view original) {
  std::string text(original);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Words first_words = split_words(text);
  if (!first_words.empty() && first_words.front() == "INT") {
    std::size_t open = text.find('(');
    if (open != std::string::npos) {
      std::string_view phrase = trim_space(std::string_view(text).substr(open + 1));
      if (phrase.empty() || phrase.back() != ')') return std::nullopt;
      phrase.remove_suffix(1);
      if (phrase.find_first_of("()") != std::string_view::npos) return std::nullopt;
      // Only the part before the phrase goes on, so "INT 1850 (FAMILY BIBLE)" continues as "INT
      // 1850 ". The view into the text is not used after this cut.
      text.resize(open);
    }
  }
  if (text.find_first_of("()") != std::string::npos) return std::nullopt;
  Words words = split_words(text);
  std::size_t dash = text.find('-');
  std::size_t en_dash = text.find("\u2013");
  // A dash that is not found gives npos, the largest value, so the minimum is whichever dash comes
  // first.
  std::size_t cut = std::min(dash, en_dash);
  if (cut != std::string::npos) {
    // The en dash takes three bytes in UTF-8, the hyphen one.
    std::size_t width = cut == dash ? 1 : 3;
    std::string_view before = trim_space(std::string_view(text).substr(0, cut));
    std::string_view after = trim_space(std::string_view(text).substr(cut + width));
    // Both sides must be bare years: "1850-1860" becomes BET 1850 AND 1860 and yields 1860, while
    // "12-05-1850" keeps its words and finds no year later.
    if (all_digits(before, 3, 4) && all_digits(after, 3, 4))
      words = {"BET", std::string(before), "AND", std::string(after)};
  }
  if (words.empty()) return std::nullopt;
  static constexpr std::array<std::string_view, 8> qualifiers = {"ABT", "CAL",  "EST",   "INT",
                                                                 "C.",  "ABT.", "ABOUT", "CIRCA"};
  const std::string head = words.front();
  Words rest(words.begin() + 1, words.end());
  if (std::find(qualifiers.begin(), qualifiers.end(), head) != qualifiers.end()) {
    if (rest.empty()) return std::nullopt;
    const std::string next = rest.front();
    Words after(rest.begin() + 1, rest.end());
    if (head == "INT" && next == "BET") return std::nullopt;
    if (next == "BET") return date_range_year(after, "AND");
    // A second qualifier after the first is refused; only BET may follow one, as in "EST BET 1850
    // AND 1860".
    for (std::string_view word : {"TO", "AFT", "BEF", "ABT", "CAL", "EST", "INT", "BEF.", "FROM"})
      if (next == word) return std::nullopt;
    return simple_date_year(rest);
  }
  // An upper bound counts as the year itself, so "BEF 1900" gives 1900. AFT has no upper bound and
  // gives none below.
  if (head == "BEF" || head == "BEF." || head == "TO") return simple_date_year(rest);
  if (head == "BET") return date_range_year(rest, "AND");
  if (head == "FROM") return date_range_year(rest, "TO");
  if (head == "AFT") return std::nullopt;
  return simple_date_year(words);
}

// Facts of death, burial, cremation or probate decide first, even without a date. Otherwise the
// earliest readable year among birth, christening and baptism is used, and a person without one is
// presumed living.
bool presumed_living(const std::vector<LivingFact>& facts, std::int32_t current_year) {
  for (const auto& fact : facts)
    if (fact.tag == "DEAT" || fact.tag == "BURI" || fact.tag == "CREM" || fact.tag == "PROB") return false;
  std::optional<std::int32_t> birth;
  for (const auto& fact : facts) {
    if (fact.tag != "BIRT" && fact.tag != "CHR" && fact.tag != "BAPM") continue;
    if (!fact.date_text) continue;
    auto year = date_text_year(*fact.date_text);
    if (!year) continue;
    birth = birth ? std::min(*birth, *year) : *year;
  }
  if (!birth) return true;
  // With a current year of 2000, a birth in 1900 is no longer presumed living, while one in 1901
  // still is.
  return current_year - 100 < *birth;
}

}  // namespace qvl::migrate
