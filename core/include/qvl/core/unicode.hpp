// Unicode text helpers that the genealogy rules use everywhere: White_Space
// trimming and splitting, case maps, normalisation, UTF-8 checking and the
// lengths the rules count in (scalar values, UTF-16 units).
//
// All texts are UTF-8 in std::string. Functions that take text assume valid
// UTF-8 unless they say otherwise; repair_utf8 makes any bytes valid first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! Whether the scalar value has the Unicode White_Space property.
bool is_white_space(char32_t c);

//! Whether the scalar value has the Unicode Alphabetic property.
bool is_alphabetic(char32_t c);

//! Whether the scalar value is alphabetic (the Alphabetic property) or
//! numeric (general category Nd, Nl or No): the letters and digits of any
//! script, which word boundaries of user text never fall between.
bool is_alphanumeric(char32_t c);

//! The text without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);

//! The pieces of the text between runs of White_Space; no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view text);

//! The text with every run of White_Space replaced by one space and none at
//! either end.
std::string collapse_white_space(std::string_view text);

//! Full Unicode upper-case mapping (locale-independent; "ß" becomes "SS").
std::string to_upper(std::string_view text);

//! Full Unicode lower-case mapping (locale-independent).
std::string to_lower(std::string_view text);

//! The full upper-case mapping of one scalar value on its own ("ß" gives
//! "SS").
std::string scalar_to_upper(char32_t c);

//! The full lower-case mapping of one scalar value on its own, without the
//! context of a word: a capital sigma always gives "σ".
std::string scalar_to_lower(char32_t c);

//! Full Unicode case folding, for case-insensitive comparisons of user text.
std::string fold_case(std::string_view text);

//! Only the ASCII letters changed; everything else as it is.
std::string ascii_to_upper(std::string_view text);
std::string ascii_to_lower(std::string_view text);

//! Whether two texts are equal when only ASCII letters are folded.
bool ascii_iequals(std::string_view a, std::string_view b);

//! Whether the byte is an ASCII digit 0-9.
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

//! Whether the byte is ASCII white space: space, tab, line feed, vertical
//! tab, form feed or carriage return. Narrower than White_Space, for names
//! and settings whose rules were set by bytes, not by Unicode.
constexpr bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

//! The text without leading and trailing ASCII white space (is_ascii_space).
std::string_view trim_ascii_space(std::string_view text);

//! The text in Normalization Form C.
std::string to_nfc(std::string_view text);

//! Whether the bytes are well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);

//! The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD
//! (one replacement per maximal ill-formed subpart, as the Unicode standard
//! recommends).
std::string repair_utf8(std::string_view bytes);

//! Number of Unicode scalar values in valid UTF-8 text.
std::size_t scalar_length(std::string_view text);

//! Number of UTF-16 code units the valid UTF-8 text would take.
std::size_t utf16_length(std::string_view text);

//! Decodes valid UTF-8 text into scalar values.
std::u32string to_utf32(std::string_view text);

//! Encodes scalar values as UTF-8.
std::string to_utf8(std::u32string_view text);

//! Appends the UTF-8 form of one scalar value.
void append_utf8(std::string& out, char32_t c);

//! The byte offset of the scalar value with the given index (the text's size
//! when the index is at or past the end).
std::size_t byte_offset_of_scalar(std::string_view text, std::size_t index);

}  // namespace qvl::core
