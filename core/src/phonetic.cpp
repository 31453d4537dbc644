// American Soundex with a Latin-1 fold in front. Letters outside ASCII that
// the fold does not cover (and Æ, æ) are dropped rather than guessed at.
#include "qvl/core/phonetic.hpp"

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

// Replacement of U+00C0 to U+00FF, indexed from U+00C0; "" drops the
// character (Æ, ×, æ, ÷ stay themselves and are not ASCII letters).
constexpr std::string_view latin1_fold[64] = {
    "A", "A", "A", "A", "A", "A", "",  "C", "E", "E", "E", "E", "I", "I", "I", "I",   // C0-CF
    "D", "N", "O", "O", "O", "O", "O", "",  "O", "U", "U", "U", "U", "Y", "T", "SS",  // D0-DF
    "A", "A", "A", "A", "A", "A", "",  "C", "E", "E", "E", "E", "I", "I", "I", "I",   // E0-EF
    "D", "N", "O", "O", "O", "O", "O", "",  "O", "U", "U", "U", "U", "Y", "T", "Y",   // F0-FF
};

// The Soundex digit of an upper-case letter; '0' for the vowels and Y, 'h'
// for H and W, which the coding treats differently.
char soundex_digit(char letter) {
  switch (letter) {
    case 'B':
    case 'F':
    case 'P':
    case 'V': return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z': return '2';
    case 'D':
    case 'T': return '3';
    case 'L': return '4';
    case 'M':
    case 'N': return '5';
    case 'R': return '6';
    case 'H':
    case 'W': return 'h';
    default: return '0';
  }
}

std::string folded_letters(std::string_view name) {
  std::string letters;
  auto keep = [&letters](char ch) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z') letters.push_back(ch);
  };
  for (char32_t c : to_utf32(name)) {
    if (c >= 0xC0 && c <= 0xFF) {
      for (char ch : latin1_fold[c - 0xC0]) keep(ch);
    } else if (c < 0x80) {
      keep(static_cast<char>(c));
    }
  }
  return letters;
}

}  // namespace

std::string soundex_key(std::string_view name) {
  const std::string letters = folded_letters(name);
  if (letters.empty()) return {};

  std::string key(1, letters[0]);
  const char first = soundex_digit(letters[0]);
  // The previous digit; 0 when there is none to compare with.
  char previous = (first >= '1' && first <= '6') ? first : 0;
  for (std::size_t i = 1; i < letters.size() && key.size() < 4; ++i) {
    const char digit = soundex_digit(letters[i]);
    if (digit == 'h') continue;
    if (digit == '0') {
      previous = 0;
      continue;
    }
    if (digit != previous) key.push_back(digit);
    previous = digit;
  }
  key.resize(4, '0');
  return key;
}

}  // namespace qvl::core
