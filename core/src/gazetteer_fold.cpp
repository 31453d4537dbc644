// Gazetteer name folding. Lower-casing has three tiers: ASCII and the
// Latin-1 capitals by a fixed offset, everything from U+0100 on by the
// Unicode default lower-case mapping. The fold table then flattens the
// common accented Latin letters; other letters (ǎ, ạ, any other script) stay
// as they are, lower-cased.
#include "qvl/core/gazetteer_fold.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>

#include <unicode/uchar.h>

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

constexpr char32_t fold_first = 0xDF;
constexpr char32_t fold_last = 0x21B;

// Replacement of each folded character from U+00DF to U+021B; null where the
// character is not folded.
constexpr std::array<const char*, fold_last - fold_first + 1> fold_table = [] {
  std::array<const char*, fold_last - fold_first + 1> table{};
  auto set = [&table](std::initializer_list<char32_t> characters, const char* replacement) {
    for (char32_t c : characters) table[c - fold_first] = replacement;
  };
  set({0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0x101, 0x103, 0x105}, "a");
  set({0xE6}, "ae");
  set({0xE7, 0x107, 0x109, 0x10B, 0x10D}, "c");
  set({0xF0, 0x10F, 0x111}, "d");
  set({0xE8, 0xE9, 0xEA, 0xEB, 0x113, 0x115, 0x117, 0x119, 0x11B}, "e");
  set({0x11D, 0x11F, 0x121, 0x123}, "g");
  set({0x125, 0x127}, "h");
  set({0xEC, 0xED, 0xEE, 0xEF, 0x129, 0x12B, 0x12D, 0x12F, 0x131}, "i");
  set({0x135}, "j");
  set({0x137}, "k");
  set({0x13A, 0x13C, 0x13E, 0x140, 0x142}, "l");
  set({0xF1, 0x144, 0x146, 0x148}, "n");
  set({0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0x14D, 0x14F, 0x151}, "o");
  set({0x153}, "oe");
  set({0x155, 0x157, 0x159}, "r");
  set({0x15B, 0x15D, 0x15F, 0x161, 0x219}, "s");
  set({0xDF}, "ss");
  set({0x163, 0x165, 0x167, 0x21B}, "t");
  set({0xFE}, "th");
  set({0xF9, 0xFA, 0xFB, 0xFC, 0x169, 0x16B, 0x16D, 0x16F, 0x171, 0x173}, "u");
  set({0x175}, "w");
  set({0xFD, 0xFF, 0x177}, "y");
  set({0x17A, 0x17C, 0x17E}, "z");
  return table;
}();

class Tokenizer {
 public:
  void take(char32_t c) {
    if (c >= fold_first && c <= fold_last && fold_table[c - fold_first] != nullptr) {
      current().append(fold_table[c - fold_first]);
    } else if (is_alphanumeric(c)) {
      append_utf8(current(), c);
    } else if (!current().empty()) {
      tokens_.emplace_back();
    }
  }

  std::vector<std::string> finish() {
    if (!tokens_.empty() && tokens_.back().empty()) tokens_.pop_back();
    return std::move(tokens_);
  }

 private:
  std::string& current() {
    if (tokens_.empty()) tokens_.emplace_back();
    return tokens_.back();
  }

  std::vector<std::string> tokens_;
};

}  // namespace

std::vector<std::string> fold_name_tokens(std::string_view text) {
  Tokenizer tokenizer;
  for (char32_t c : to_utf32(text)) {
    if (c >= 'A' && c <= 'Z') {
      tokenizer.take(c + 32);
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      tokenizer.take(c + 32);
    } else if (c < 0x100) {
      tokenizer.take(c);
    } else if (c == 0x130) {
      // The one character whose default lower-case mapping is more than one
      // character: İ becomes i and a combining dot above.
      tokenizer.take(U'i');
      tokenizer.take(0x307);
    } else {
      tokenizer.take(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
  }
  return tokenizer.finish();
}

std::vector<std::string> place_part_tokens(std::string_view text) {
  std::vector<std::string> tokens = fold_name_tokens(text);
  if (tokens.size() >= 2) {
    const std::string& last = tokens.back();
    if (last == "co" || last == "county" || last == "parish") tokens.pop_back();
  }
  return tokens;
}

}  // namespace qvl::core
