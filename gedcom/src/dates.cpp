// GEDCOM dates in both directions. Reading keeps a date text as written and
// only joins a 7.0 DATE with its PHRASE into the one-text form the date
// parser reads; writing turns a stored date text into the DATE (and PHRASE)
// of the target version without ever losing words the user wrote.
#include "qvl/gedcom/dates.hpp"

#include "qvl/core/date.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/reader.hpp"
#include "date_grammar.hpp"
#include "date_pieces.hpp"
#include "text.hpp"

#include <algorithm>
#include <variant>

namespace qvl::gedcom {

namespace {

struct CalendarName {
  std::string_view escape;
  std::string_view name;
};

constexpr CalendarName calendar_table[] = {
    {"@#DGREGORIAN@", "GREGORIAN"},
    {"@#DJULIAN@", "JULIAN"},
    {"@#DHEBREW@", "HEBREW"},
    {"@#DFRENCH R@", "FRENCH_R"},
};

std::string calendar_rewrite(std::string_view t, bool gedcom7) {
  std::string s;
  for (std::string_view piece : core::split_white_space(t)) {
    if (!s.empty()) s += ' ';
    s += piece;
  }
  for (const auto& row : calendar_table) {
    if (gedcom7) {
      s = text::replace_all(s, row.escape, row.name);
    } else {
      std::string joined;
      std::size_t pos = 0;
      for (;;) {
        std::size_t sp = s.find(' ', pos);
        std::string_view piece =
            std::string_view(s).substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
        if (pos > 0) joined += ' ';
        joined += piece == row.name ? row.escape : piece;
        if (sp == std::string::npos) break;
        pos = sp + 1;
      }
      s = std::move(joined);
    }
  }
  return gedcom7 ? text::replace_all(s, " B.C.", " BCE") : text::replace_all(s, " BCE", " B.C.");
}

// Whether every date the value writes is one: something written, a day only
// beside a month, a month with a name and a year of the common count. A day
// without its month ("18 to 26 BC" read as day 18 of 26 B.C.) is a number
// the parser moved.
bool writes_whole_dates(const core::DateValue& v) {
  auto whole = [](const core::DatePart& p) {
    if (!p.year && !p.month && !p.day) return false;
    if (p.day && !p.month) return false;
    if (p.month && (*p.month < 1 || *p.month > 12)) return false;
    return !p.year || *p.year >= 0;
  };
  if (const auto* e = std::get_if<core::DateExact>(&v.kind)) return whole(e->part);
  if (const auto* b = std::get_if<core::DateBefore>(&v.kind)) return whole(b->part);
  if (const auto* a = std::get_if<core::DateAfter>(&v.kind)) return whole(a->part);
  if (const auto* r = std::get_if<core::DateBetween>(&v.kind)) return whole(r->start) && whole(r->end);
  if (const auto* f = std::get_if<core::DateFromTo>(&v.kind))
    return (f->start || f->end) && (!f->start || whole(*f->start)) && (!f->end || whole(*f->end));
  return false;
}

}  // namespace

std::optional<std::int32_t> following_year(std::int32_t year, std::string_view digits) {
  if (digits.empty() || digits.size() > 4 || year < 0 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t scale = 1, named = 0;
  for (char c : digits) {
    scale *= 10;
    named = named * 10 + (c - '0');
  }
  named += year - year % scale;
  if (named <= year) named += scale;
  if (named != static_cast<std::int64_t>(year) + 1) return std::nullopt;
  return static_cast<std::int32_t>(named);
}

namespace {

// to_gedcom_date of the text `t` that reads as `v`.
std::optional<std::string> gedcom_date_of(std::string_view t, const core::DateValue& v) {
  if (std::holds_alternative<core::DatePhrase>(v.kind) || !writes_whole_dates(v)) return std::nullopt;
  std::string g = core::format_date(v, core::gedcom_months);
  // Pieces do not see the case of letters: a form that differs from the
  // text only there (most dates, "12 Mar 1650" as "12 MAR 1650") has the
  // text's own pieces, and keeps them all whenever they read.
  const bool same_pieces = core::ascii_iequals(t, g);
  if (same_pieces ? !date_pieces_readable(t) : !keeps_every_piece(date_pieces(t), date_pieces(g))) return std::nullopt;
  return g;
}

}  // namespace

std::optional<std::string> to_gedcom_date(std::string_view t) { return gedcom_date_of(t, core::parse_date(t)); }

bool names_calendar(std::string_view t) {
  if (t.find("@#D") != std::string_view::npos) return true;
  static constexpr std::string_view calendar_words[] = {"JULIAN", "HEBREW", "FRENCH_R", "GREGORIAN"};
  // A word can only match where its letters occur: most dates hold none of
  // them and are answered without splitting the text into words.
  if (std::none_of(std::begin(calendar_words), std::end(calendar_words),
                   [&](std::string_view w) { return t.find(w) != std::string_view::npos; }))
    return false;
  for (std::string_view w : core::split_white_space(t))
    if (text::tag_in(w, calendar_words)) return true;
  return false;
}

std::optional<core::DateValue> clean_gedcom_date(std::string_view t) {
  if (names_calendar(t) || t.find('(') != std::string_view::npos) return std::nullopt;
  core::DateValue v = core::parse_date(t);
  if (!gedcom_date_of(t, v)) return std::nullopt;
  return v;
}

namespace {

// Month words of a calendar date as 7.0 names them: "Feb", "february" and
// "FEB" are all FEB, "vend" is VEND. Other words stay as they are.
std::string gedcom7_month_words(std::string_view t) {
  auto other_calendar_month = [](std::string_view upper) {
    return std::find(core::hebrew_months.begin(), core::hebrew_months.end(), upper) != core::hebrew_months.end() ||
           std::find(core::french_republican_months.begin(), core::french_republican_months.end(), upper) !=
               core::french_republican_months.end();
  };
  std::string out;
  for (std::string_view word : core::split_white_space(t)) {
    if (!out.empty()) out += ' ';
    std::string upper = core::ascii_to_upper(word);
    DatePieces pieces = date_pieces(word);
    bool gregorian_month = pieces.numbers.empty() && pieces.words.size() == 1 &&
                           std::find(core::gedcom_months.begin(), core::gedcom_months.end(), pieces.words.front()) !=
                               core::gedcom_months.end();
    if (gregorian_month)
      out += pieces.words.front();
    else if (other_calendar_month(upper))
      out += upper;
    else
      out += word;
  }
  return out;
}

// What 7.0 cannot say that a 5.5.1 date can, said the nearest 7.0 way: a
// double year as its later year (the year by today's count), a qualified
// range or an interpreted date without its qualifier. Empty when a word
// names no such thing.
std::string gedcom7_nearest(std::string_view value) {
  std::vector<std::string> words;
  for (std::string_view word : core::split_white_space(value)) {
    std::size_t slash = word.find('/');
    if (slash == std::string_view::npos) {
      words.emplace_back(word);
      continue;
    }
    std::string_view year = word.substr(0, slash);
    if (year.empty() || year.size() > 9 ||
        !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return {};
    auto later = following_year(std::stoi(std::string(year)), word.substr(slash + 1));
    if (!later) return {};
    words.push_back(std::to_string(*later));
  }
  if (words.size() >= 2 && words[1] == "BET" && (words[0] == "ABT" || words[0] == "CAL" || words[0] == "EST"))
    words.erase(words.begin());
  if (!words.empty() && words[0] == "INT") words.erase(words.begin());
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// The 7.0 DATE value of a date text (no phrase in parentheses), and whether
// it says all the text says; nothing when the text holds no 7.0 date.
struct Gedcom7Value {
  std::string value;  // a 7.0 date value
  bool whole = true;  // false when the text must go beside it on a PHRASE line
};

std::optional<Gedcom7Value> gedcom7_value(std::string_view t) {
  // A date of a 7.0 file, extension calendars included, stays as written.
  if (is_gedcom7_date_value(t)) return Gedcom7Value{std::string(t), true};
  std::string value;
  if (names_calendar(t)) {
    value = gedcom7_month_words(calendar_rewrite(t, true));
  } else if (auto g = to_gedcom_date(t)) {
    value = text::replace_all(*g, " B.C.", " BCE");
  } else {
    return std::nullopt;
  }
  if (is_gedcom7_date_value(value)) return Gedcom7Value{std::move(value), true};
  std::string nearest = gedcom7_nearest(value);
  if (!nearest.empty() && is_gedcom7_date_value(nearest)) return Gedcom7Value{std::move(nearest), false};
  return std::nullopt;
}

// The DATE value and PHRASE of a 7.0 date text. A phrase in parentheses goes
// on the PHRASE line; a text that is no 7.0 date, or says more than its
// date, goes there whole beside the date it holds or an empty DATE.
ConvertedDate gedcom7_date_lines(std::string_view t) {
  if (t.empty()) return {};
  if (t.back() == ')' && t.find('(') != std::string_view::npos) {
    std::size_t open = t.find('(');
    std::string_view phrase = t.substr(open + 1, t.size() - open - 2);
    std::string_view part = text::trim(t.substr(0, open));
    if (part.size() >= 4 && text::starts_with(part, "INT ")) part.remove_prefix(4);
    if (part.empty()) return {"", std::string(phrase)};
    auto date = gedcom7_value(part);
    if (!date) return {"", std::string(t)};
    return {std::move(date->value), std::string(date->whole ? phrase : t)};
  }
  auto date = gedcom7_value(t);
  if (!date) return {"", std::string(t)};
  if (date->whole) return {std::move(date->value), std::nullopt};
  return {std::move(date->value), std::string(t)};
}

std::string gedcom551_date_text(std::string_view t) {
  if (t.find('(') != std::string_view::npos) return std::string(text::trim(t));
  if (names_calendar(t)) return calendar_rewrite(t, false);
  return to_gedcom_date(t).value_or(std::string(t));
}

ConvertedDate converted_date(std::string_view t, bool gedcom7) {
  if (gedcom7) return gedcom7_date_lines(text::trim(t));
  return {gedcom551_date_text(t), std::nullopt};
}

const ConvertedDate& cached_date(GedcomLineWriter& w, std::string_view t, ConvertedDate& fresh) {
  if (!w.dates) return fresh = converted_date(t, w.gedcom7);
  // Most dates are met once: the table is walked once for each, to find
  // the date or to place it.
  auto [it, added] = w.dates->values.try_emplace(std::string(t));
  if (added) it->second = converted_date(t, w.gedcom7);
  return it->second;
}

}  // namespace

std::string gedcom_date_text(std::string_view t, bool gedcom7) { return converted_date(t, gedcom7).value; }

void write_date_lines(GedcomLineWriter& w, std::string_view date) {
  ConvertedDate fresh;
  const ConvertedDate& lines = cached_date(w, text::trim(date), fresh);
  write_plain_value(w, 2, "DATE", lines.value);
  if (lines.phrase) split_cont_conc(w, 3, "PHRASE", *lines.phrase, false);
}

std::string date_match_key(std::optional<std::string_view> value) {
  std::string_view t = text::trim(value.value_or(""));
  if (t.size() >= 4 && text::starts_with(t, "INT ")) t.remove_prefix(4);
  t = t.substr(0, t.find('('));
  return core::ascii_to_upper(text::trim(t));
}

std::optional<std::string> date_with_phrase(const Node& date_line) {
  const Node* phrase_line = first_child(date_line, "PHRASE");
  if (!phrase_line) return std::nullopt;
  auto phrase = node_value_text(*phrase_line);
  if (!phrase) return std::nullopt;
  auto date = node_value_text(date_line);
  // A date text that 7.0 cannot say, as a 7.0 writer puts it: the nearest
  // date (or none) beside the text as entered ("ABT 1104" beside "ABT
  // 1103/04", nothing beside "11 NIVO 0006"). The text is the date as
  // entered, and reads as the same date again; a phrase beside no date that
  // is no date either stays the phrase in parentheses below.
  ConvertedDate written = gedcom7_date_lines(text::trim(*phrase));
  if (written.phrase == *phrase && written.value == date.value_or("") &&
      (date || !std::holds_alternative<core::DatePhrase>(core::parse_date(*phrase).kind)))
    return *phrase;
  if (phrase->find_first_of("\n()") != std::string::npos) return std::nullopt;
  if (!date) return "(" + *phrase + ")";
  core::DateValue v = core::parse_date(*date);
  if (std::holds_alternative<core::DateExact>(v.kind) && v.modifier == core::DateModifier::None &&
      date->find('(') == std::string::npos)
    return "INT " + *date + " (" + *phrase + ")";
  return std::nullopt;
}

void write_kept_date_node(GedcomLineWriter& w, unsigned level, const Node& node) {
  ConvertedDate fresh;
  const ConvertedDate& lines = cached_date(w, text::trim(node.value.value_or("")), fresh);
  write_plain_value(w, level, "DATE", lines.value);
  if (lines.phrase && !first_child(node, "PHRASE")) split_cont_conc(w, level + 1, "PHRASE", *lines.phrase, false);
  for (const Node& c : node.children) write_kept_node(w, level + 1, c);
}

}  // namespace qvl::gedcom
