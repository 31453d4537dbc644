// GEDCOM dates in both directions. Reading keeps a date text as written and
// only joins a 7.0 DATE with its PHRASE into the one-text form the date
// parser reads; writing turns a stored date text into the DATE (and PHRASE)
// of the target version without ever losing words the user wrote.
#include "qvl/gedcom/dates.hpp"

#include "qvl/core/date.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/reader.hpp"
#include "text.hpp"

#include <algorithm>
#include <variant>

namespace qvl::gedcom {

std::optional<std::string> date_with_phrase(const Node& date_line) {
  const Node* phrase_line = first_child(date_line, "PHRASE");
  if (!phrase_line) return std::nullopt;
  auto phrase = node_value_text(*phrase_line);
  if (!phrase || phrase->find_first_of("\n()") != std::string::npos) return std::nullopt;
  auto date = node_value_text(date_line);
  if (!date) return "(" + *phrase + ")";
  core::DateValue v = core::parse_date(*date);
  if (std::holds_alternative<core::DateExact>(v.kind) && v.modifier == core::DateModifier::None &&
      date->find('(') == std::string::npos)
    return "INT " + *date + " (" + *phrase + ")";
  return std::nullopt;
}

}  // namespace qvl::gedcom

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

// Counts the runs of letters. Every written date passes through here twice,
// so plain ASCII text is counted without decoding it first.
std::size_t word_count(std::string_view s) {
  std::size_t words = 0;
  bool in_word = false;
  auto step = [&](bool letter) {
    if (letter && !in_word) ++words;
    in_word = letter;
  };
  auto ascii_letter = [](char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char c : s) step(ascii_letter(static_cast<char32_t>(c)));
    return words;
  }
  for (char32_t c : core::to_utf32(s)) step(c < 0x80 ? ascii_letter(c) : core::is_alphabetic(c));
  return words;
}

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

}  // namespace

std::optional<std::string> to_gedcom_date(std::string_view t) {
  core::DateValue v = core::parse_date(t);
  if (std::holds_alternative<core::DatePhrase>(v.kind)) return std::nullopt;
  std::string g = core::format_date(v, core::gedcom_months);
  if (word_count(g) < word_count(t)) return std::nullopt;
  return g;
}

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

bool is_gedcom_date_text(std::string_view t) {
  return !names_calendar(t) && t.find('(') == std::string_view::npos && to_gedcom_date(t).has_value();
}

std::string gedcom_date_text(std::string_view t, bool gedcom7) {
  if (t.find('(') != std::string_view::npos) {
    if (!gedcom7) return std::string(text::trim(t));
    if (names_calendar(t)) return calendar_rewrite(t, true);
    if (auto g = to_gedcom_date(t)) return text::replace_all(*g, " B.C.", " BCE");
    return std::string(t);
  }
  if (names_calendar(t)) return calendar_rewrite(t, gedcom7);
  auto g = to_gedcom_date(t);
  if (!g) return std::string(t);
  return gedcom7 ? text::replace_all(*g, " B.C.", " BCE") : *g;
}

namespace {

std::string_view converted_date(GedcomLineWriter& w, std::string_view t, bool gedcom7, std::string& fresh) {
  if (!w.dates) return fresh = gedcom_date_text(t, gedcom7);
  auto& values = w.dates->values;
  auto it = values.find(t);
  if (it == values.end()) it = values.emplace(std::string(t), gedcom_date_text(t, gedcom7)).first;
  return it->second;
}

}  // namespace

void write_date_lines(GedcomLineWriter& w, std::string_view date) {
  std::string fresh;
  std::string_view t = text::trim(date);
  if (w.gedcom7 && !t.empty() && t.back() == ')' && t.find('(') != std::string_view::npos) {
    std::size_t open = t.find('(');
    std::string_view phrase = t.substr(open + 1, t.size() - open - 2);
    std::string_view part = text::trim(t.substr(0, open));
    if (part.size() >= 4 && text::starts_with(part, "INT ")) part.remove_prefix(4);
    write_plain_value(w, 2, "DATE", converted_date(w, part, true, fresh));
    split_cont_conc(w, 3, "PHRASE", phrase, false);
    return;
  }
  write_plain_value(w, 2, "DATE", converted_date(w, t, w.gedcom7, fresh));
}

std::string date_match_key(std::optional<std::string_view> value) {
  std::string_view t = text::trim(value.value_or(""));
  if (t.size() >= 4 && text::starts_with(t, "INT ")) t.remove_prefix(4);
  t = t.substr(0, t.find('('));
  return core::ascii_to_upper(text::trim(t));
}

}  // namespace qvl::gedcom
