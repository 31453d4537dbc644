// Case conversion of family names: the three cases the surname tool offers
// and the title case it defines for names (every letter that starts a word
// upper-cased, every other letter lower-cased).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvl::core {

//! The case a surname is converted to.
enum class NameCase : std::uint8_t {
  Upper,  //!< full upper-case mapping of the whole text
  Title,  //!< title_case_name
  Lower,  //!< full lower-case mapping of the whole text
};

//! The name with each character that starts a word (the first character, or
//! one after a character that is neither a letter nor a digit) replaced by
//! its full upper-case mapping and every other character by its full
//! lower-case mapping, character by character: "o'neil-SMITH" gives
//! "O'Neil-Smith", "straße" gives "Straße". Never fails.
std::string title_case_name(std::string_view text);

//! The text in the given case; upper and lower map the whole text, so "ß"
//! becomes "SS" and a word-final capital sigma "ς". Never fails.
std::string convert_name_case(std::string_view text, NameCase name_case);

}  // namespace qvl::core
