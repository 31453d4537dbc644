// Case conversion of family names.
#include "qvl/core/name_case.hpp"

#include "qvl/core/name_case_json.hpp"
#include "qvl/core/unicode.hpp"

namespace qvl::json {

// Puts a family name into upper, lower or title case as the caller picks, and gives the three
// choices their JSON words; only title casing is worked out here, one scalar at a time.
const Enumeration<core::NameCase>& Describe<core::NameCase>::enumeration() {
  static const Enumeration<core::NameCase> e{
      {"upper", core::NameCase::Upper}, {"title", core::NameCase::Title}, {"lower", core::NameCase::Lower}};
  return e;
}

}  // namespace qvl::json

namespace qvl::core {

std::string title_case_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool word_start = true;
  for (char32_t c : to_utf32(text)) {
    out += word_start ? scalar_to_upper(c) : scalar_to_lower(c);
    // Anything not alphanumeric starts a new word: "o'brien-smith" becomes "O'Brien-Smith", but
    // "McDonald" becomes "Mcdonald".
    word_start = !is_alphanumeric(c);
  }
  return out;
}

std::string convert_name_case(std::string_view text, NameCase name_case) {
  switch (name_case) {
    case NameCase::Upper: return to_upper(text);
    case NameCase::Lower: return to_lower(text);
    case NameCase::Title: break;
  }
  return title_case_name(text);
}

}  // namespace qvl::core
