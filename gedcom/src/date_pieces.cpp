// The pieces of a date text. The date parser reads a number by its place and
// size and passes over what it cannot place, so "30 Apr 782 - 783" reads as
// 30 APR 783 and "by abt. 1424 BC" as BEF 1424 B.C.; these pieces let the
// writer see what a conversion left out before it writes it.
#include "date_pieces.hpp"

#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/dates.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace qvl::gedcom {

namespace {

// A date word as the parser reads it, by its lower-case letters; a word not
// listed stays as written and so matches no word of a GEDCOM date.
struct DateWord {
  std::string_view written;
  std::string_view means;
};

constexpr DateWord date_words[] = {
    {"before", "BEF"},
    {"bef", "BEF"},
    {"by", "BEF"},
    {"ante", "BEF"},
    {"b", "BEF"},
    {"after", "AFT"},
    {"aft", "AFT"},
    {"post", "AFT"},
    {"between", "BET"},
    {"bet", "BET"},
    {"btw", "BET"},
    {"estbetween", "BET"},
    {"calculated", "CAL"},
    {"cal", "CAL"},
    {"about", "ABT"},
    {"abt", "ABT"},
    {"circa", "ABT"},
    {"cca", "ABT"},
    {"cir", "ABT"},
    {"ca", "ABT"},
    {"c", "ABT"},
    {"approx", "ABT"},
    {"approximately", "ABT"},
    {"estimated", "EST"},
    {"est", "EST"},
    {"to", "TO"},
    {"and", "AND"},
    {"from", "FROM"},
    {"range", "FROM"},
    {"int", "INT"},
    {"bc", "BC"},
    {"bce", "BC"},
    {"jan", "JAN"},
    {"january", "JAN"},
    {"feb", "FEB"},
    {"february", "FEB"},
    {"mar", "MAR"},
    {"march", "MAR"},
    {"apr", "APR"},
    {"april", "APR"},
    {"may", "MAY"},
    {"jun", "JUN"},
    {"june", "JUN"},
    {"jul", "JUL"},
    {"july", "JUL"},
    {"aug", "AUG"},
    {"august", "AUG"},
    {"sep", "SEP"},
    {"sept", "SEP"},
    {"september", "SEP"},
    {"oct", "OCT"},
    {"october", "OCT"},
    {"nov", "NOV"},
    {"november", "NOV"},
    {"dec", "DEC"},
    {"december", "DEC"},
};

constexpr std::array<std::string_view, 12> month_words = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool is_date_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_word_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && core::is_alphabetic(c));
}

// A character of a token as a code point: the bytes of an ASCII token are
// its characters.
char32_t code_point(char c) { return static_cast<unsigned char>(c); }
char32_t code_point(char32_t c) { return c; }

// A letter of a date word as the word list spells it: lower case, and any
// letter outside ASCII as one byte that makes the word no date word (its
// bytes do not matter).
char folded_letter(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return c < 0x80 ? static_cast<char>(c) : '\x80';
}

// A word of at most eight bytes as one number (its bytes, the first one
// highest), so that the list is searched by comparing numbers; 0 for a
// longer word. Date words hold letters only, so equal numbers are equal
// words.
constexpr std::uint64_t word_key(std::string_view word) {
  if (word.size() > 8) return 0;
  std::uint64_t key = 0;
  for (char c : word) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

constexpr auto date_word_keys = [] {
  std::array<std::uint64_t, std::size(date_words)> keys{};
  for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = word_key(date_words[k].written);
  return keys;
}();

std::string meaning_of(std::string word) {
  const std::uint64_t key = word_key(word);
  for (std::size_t k = 0; k < std::size(date_words); ++k)
    if (key != 0 ? date_word_keys[k] == key : date_words[k].written == word) return std::string(date_words[k].means);
  return word;
}

// The value of a run of digits, or nothing when it is too long to compare.
template <class Char>
std::optional<std::int64_t> digits_value(std::basic_string_view<Char> digits) {
  if (digits.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (Char c : digits) value = value * 10 + (code_point(c) - '0');
  return value;
}

bool all_date_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int small_date_number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// At most `N` pieces of a token, cut at any of the separators; the last
// piece holds the rest. Dates are read for every fact written, so the
// pieces are held in place.
template <std::size_t N>
struct TokenPieces {
  std::array<std::string_view, N> pieces;
  std::size_t size = 0;

  TokenPieces(std::string_view s, std::string_view separators) {
    auto is_separator = [&](char c) { return std::find(separators.begin(), separators.end(), c) != separators.end(); };
    while (size + 1 < N) {
      const auto at = std::find_if(s.begin(), s.end(), is_separator);
      if (at == s.end()) break;
      const auto cut = static_cast<std::size_t>(at - s.begin());
      pieces[size++] = s.substr(0, cut);
      s.remove_prefix(cut + 1);
    }
    pieces[size++] = s;
  }
  std::string_view operator[](std::size_t k) const { return pieces[k]; }
};

// A whole token in the ISO form (1850-03, 1850-03-15, -0044-03-15) with a
// month and day that exist: its day, year, month and era.
bool add_iso_date(std::string_view token, DatePieces& out) {
  bool bc = token.size() >= 5 && token[0] == '-' && token[1] >= '0' && token[1] <= '9';
  if (bc) token.remove_prefix(1);
  const TokenPieces<3> pieces(token, "-");
  if (pieces.size < 2 || pieces[0].size() < 3 || pieces[0].size() > 9 || !all_date_digits(pieces[0])) return false;
  for (std::size_t i = 1; i < pieces.size; ++i)
    if (pieces[i].size() > 2 || !all_date_digits(pieces[i])) return false;
  int month = small_date_number(pieces[1]);
  if (month < 1 || month > 12) return false;
  if (pieces.size == 3) {
    int day = small_date_number(pieces[2]);
    if (day < 1 || day > 31) return false;
    out.numbers.push_back(day);
  }
  out.numbers.push_back(small_date_number(pieces[0]));
  out.words.emplace_back(month_words[month - 1]);
  if (bc) out.words.emplace_back("BC");
  return true;
}

// A whole token in the numeric form (25.12.1850, 4/12/20): its day, year
// (a two-digit year read as the parser reads it) and month.
bool add_numeric_date(std::string_view token, DatePieces& out) {
  const TokenPieces<4> pieces(token, "/-.");
  if (pieces.size != 3) return false;
  for (std::size_t k = 0; k < pieces.size; ++k)
    if (!all_date_digits(pieces[k]) || pieces[k].size() > 4) return false;
  int day = small_date_number(pieces[0]), month = small_date_number(pieces[1]), year = small_date_number(pieces[2]);
  if (day < 1 || day > 31 || month < 1 || month > 12 || pieces[2].size() < 2) return false;
  if (pieces[2].size() == 2) year += year < 30 ? 2000 : 1900;
  out.numbers.push_back(day);
  out.numbers.push_back(year);
  out.words.emplace_back(month_words[month - 1]);
  return true;
}

// The number that starts at `i` (a digit) with, for a double year, the
// year its digits after the slash name: where it ends, and its values added
// to `numbers` when given; nothing when it is too long to compare or the
// slash names no following year.
template <class Char>
std::optional<std::size_t> scan_number(std::basic_string_view<Char> s, std::size_t i,
                                       std::vector<std::int64_t>* numbers) {
  std::size_t end = i;
  while (end < s.size() && is_date_digit(code_point(s[end]))) ++end;
  auto value = digits_value(s.substr(i, end - i));
  if (!value) return std::nullopt;
  if (numbers) numbers->push_back(*value);
  if (end - i >= 3 && end - i <= 4 && end + 1 < s.size() && s[end] == '/' && is_date_digit(code_point(s[end + 1]))) {
    std::size_t dual_end = end + 1;
    while (dual_end < s.size() && is_date_digit(code_point(s[dual_end]))) ++dual_end;
    std::string digits;
    for (std::size_t d = end + 1; d < dual_end; ++d) digits += static_cast<char>(s[d]);
    auto later = following_year(static_cast<std::int32_t>(*value), digits);
    if (!later) return std::nullopt;
    if (numbers) numbers->push_back(*later);
    end = dual_end;
  }
  return end;
}

// The numbers and words of one token, by its characters: the bytes of an
// ASCII token, else its code points.
template <class Char>
void add_scanned(std::basic_string_view<Char> s, DatePieces& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (is_date_digit(code_point(s[i]))) {
      const auto end = scan_number(s, i, &out.numbers);
      if (!end) {
        out.readable = false;
        return;
      }
      i = *end;
    } else if (is_word_letter(code_point(s[i]))) {
      // Full stops between letters join them: "B.C." is one word.
      std::string word;
      while (i < s.size() &&
             (is_word_letter(code_point(s[i])) ||
              (s[i] == '.' && i + 1 < s.size() && is_word_letter(code_point(s[i + 1])) && !word.empty()))) {
        if (s[i] != '.') word += folded_letter(code_point(s[i]));
        ++i;
      }
      out.words.push_back(meaning_of(std::move(word)));
    } else {
      ++i;
    }
  }
}

// Whether the token is an ISO or numeric date, whose pieces are then added.
bool add_date_form(std::string_view token, DatePieces& out) {
  // Both forms begin with their digits (or the minus of an era).
  const bool may_be_form = is_date_digit(code_point(token.front())) || token.front() == '-';
  return may_be_form && (add_iso_date(token, out) || add_numeric_date(token, out));
}

// The pieces of one white-space-free token; false once a piece did not
// read.
template <class Char>
bool add_token(std::string_view token, DatePieces& out) {
  if (add_date_form(token, out)) return true;
  if constexpr (std::is_same_v<Char, char>)
    add_scanned(token, out);
  else
    add_scanned(std::u32string_view(core::to_utf32(token)), out);
  return out.readable;
}

bool is_ascii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool is_ascii_white_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Gives each white-space-free token of an ASCII text to `take` until it
// answers false; whether every token was taken.
template <class TakeToken>
bool each_ascii_token(std::string_view text, TakeToken take) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_white_space(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !is_ascii_white_space(text[end])) ++end;
    if (end > i && !take(text.substr(i, end - i))) return false;
    i = end;
  }
  return true;
}

}  // namespace

DatePieces date_pieces(std::string_view text) {
  DatePieces out;
  // Room for a day, a month and a year, or a range's two years and words.
  out.numbers.reserve(4);
  out.words.reserve(4);
  // Nearly every date is ASCII: its tokens and characters are its bytes.
  if (!is_ascii(text)) {
    for (std::string_view token : core::split_white_space(text))
      if (!add_token<char32_t>(token, out)) break;
    return out;
  }
  each_ascii_token(text, [&](std::string_view token) { return add_token<char>(token, out); });
  return out;
}

bool date_pieces_readable(std::string_view text) {
  if (!is_ascii(text)) return date_pieces(text).readable;
  DatePieces forms;  // what a numeric or ISO form adds, not looked at
  return each_ascii_token(text, [&](std::string_view token) {
    if (add_date_form(token, forms)) return true;
    // The numbers of the token as add_scanned reads them; words never make
    // a token unreadable.
    for (std::size_t k = 0; k < token.size();) {
      if (!is_date_digit(code_point(token[k]))) {
        ++k;
        continue;
      }
      const auto end = scan_number(token, k, nullptr);
      if (!end) return false;
      k = *end;
    }
    return true;
  });
}

bool keeps_every_piece(const DatePieces& text, const DatePieces& converted) {
  if (!text.readable || !converted.readable || text.numbers != converted.numbers) return false;
  auto next = converted.words.begin();
  for (const auto& word : text.words) {
    next = std::find(next, converted.words.end(), word);
    if (next == converted.words.end()) return false;
    ++next;
  }
  return true;
}

}  // namespace qvl::gedcom
