// The GEDCOM 7.0 date value grammar:
//   DateValue = [ date / "FROM" date ["TO" date] / "TO" date
//               / "BET" date "AND" date / "AFT" date / "BEF" date
//               / ("ABT" / "CAL" / "EST") date ]
//   date      = [calendar] [[day] month] year [epoch]
// with one space between words, the months and epoch of the date's calendar
// or extension tags ("_" and capitals, digits, "_") for any of the three,
// and days from 1 to the longest month of a standard calendar.
#include "date_grammar.hpp"

#include "qvl/core/date.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace qvl::gedcom {

namespace {

struct Gedcom7Calendar {
  std::string_view name;
  std::vector<std::string_view> months;
  int longest_month;
  bool has_epoch;
};

const std::vector<Gedcom7Calendar>& gedcom7_calendars() {
  static const std::vector<Gedcom7Calendar> calendars = {
      {"GREGORIAN", {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"}, 31, true},
      {"JULIAN", {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"}, 31, true},
      {"HEBREW", {core::hebrew_months.begin(), core::hebrew_months.end()}, 30, false},
      {"FRENCH_R", {core::french_republican_months.begin(), core::french_republican_months.end()}, 30, false},
  };
  return calendars;
}

bool is_date_extension_tag(std::string_view word) {
  return word.size() >= 2 && word[0] == '_' && std::all_of(word.begin() + 1, word.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
         });
}

bool is_date_integer(std::string_view word) {
  return !word.empty() && word.size() <= 9 &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int date_integer_value(std::string_view word) {
  int n = 0;
  for (char c : word) n = n * 10 + (c - '0');
  return n;
}

// Whether the words are one date: [calendar] [[day] month] year [epoch].
bool is_one_date(std::span<const std::string_view> words) {
  const auto& calendars = gedcom7_calendars();
  const Gedcom7Calendar* calendar = &calendars.front();  // none for an extension calendar
  if (!words.empty()) {
    auto named = std::find_if(calendars.begin(), calendars.end(),
                              [&](const Gedcom7Calendar& c) { return c.name == words.front(); });
    if (named != calendars.end()) {
      calendar = &*named;
      words = words.subspan(1);
    } else if (is_date_extension_tag(words.front())) {
      calendar = nullptr;
      words = words.subspan(1);
    }
  }
  if (!words.empty() && (words.back() == "BCE" || is_date_extension_tag(words.back()))) {
    if (words.back() == "BCE" && calendar && !calendar->has_epoch) return false;
    words = words.subspan(0, words.size() - 1);
  }
  if (words.empty() || words.size() > 3 || !is_date_integer(words.back())) return false;
  if (words.size() == 1) return true;
  const std::string_view month = words[words.size() - 2];
  if (!is_date_extension_tag(month) &&
      (!calendar || std::find(calendar->months.begin(), calendar->months.end(), month) == calendar->months.end()))
    return false;
  if (words.size() == 2) return true;
  if (!is_date_integer(words[0])) return false;
  int day = date_integer_value(words[0]);
  return day >= 1 && (!calendar || day <= calendar->longest_month);
}

// The most words a date value has: "BET", a date of a calendar, day,
// month, year and epoch, "AND" and another such date.
constexpr std::size_t most_date_words = 12;

// The words of the text at its single spaces, held in place (a date value
// is looked at for every date written); none when a word is empty (the text
// is not well spaced) or there are more than a date value has.
struct DateWords {
  std::array<std::string_view, most_date_words> words;
  std::size_t size = 0;
};

std::optional<DateWords> split_single_spaces(std::string_view text) {
  DateWords out;
  for (;;) {
    std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    if (word.empty() || out.size == most_date_words) return std::nullopt;
    out.words[out.size++] = word;
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return out;
}

}  // namespace

bool is_gedcom7_date_value(std::string_view text) {
  if (text.empty()) return true;
  const std::optional<DateWords> all = split_single_spaces(text);
  if (!all) return false;
  const std::span<const std::string_view> words(all->words.data(), all->size);
  auto split_at = [&](std::string_view separator) {
    return std::find(words.begin() + 1, words.end(), separator) - words.begin();
  };
  const std::string_view head = words.front();
  if (head == "BET") {
    std::size_t at = static_cast<std::size_t>(split_at("AND"));
    return at < words.size() && is_one_date(words.subspan(1, at - 1)) && is_one_date(words.subspan(at + 1));
  }
  if (head == "FROM") {
    std::size_t at = static_cast<std::size_t>(split_at("TO"));
    if (at == words.size()) return is_one_date(words.subspan(1));
    return is_one_date(words.subspan(1, at - 1)) && is_one_date(words.subspan(at + 1));
  }
  if (head == "TO" || head == "AFT" || head == "BEF" || head == "ABT" || head == "CAL" || head == "EST")
    return is_one_date(words.subspan(1));
  return is_one_date(words);
}

}  // namespace qvl::gedcom
