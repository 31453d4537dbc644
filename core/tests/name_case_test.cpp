// Surname case conversion: title case per character with word starts after
// any character that is neither a letter nor a digit; whole-text upper and
// lower case with full mappings.
#include "qvl/core/name_case.hpp"

#include <gtest/gtest.h>

namespace {

using qvl::core::convert_name_case;
using qvl::core::NameCase;

TEST(NameCase, ConvertsEachCaseWithFullMappings) {
  struct Case {
    const char* text;
    NameCase name_case;
    const char* expected;
  };
  const Case cases[] = {
      {"o'neil-SMITH", NameCase::Title, "O'Neil-Smith"},
      {"dE lA cRUZ", NameCase::Title, "De La Cruz"},
      {"mcdonald", NameCase::Title, "Mcdonald"},
      {"VAN DER BERG", NameCase::Title, "Van Der Berg"},
      {"stra\u00DFe", NameCase::Title, "Stra\u00DFe"},
      {"\u00DFmith", NameCase::Title, "SSmith"},
      {"2nd-x", NameCase::Title, "2nd-X"},                            // a digit starts a word but does not end one
      {"\u039F\u0394\u03A3", NameCase::Title, "\u039F\u03B4\u03C3"},  // no final sigma in title case
      {"stra\u00DFe", NameCase::Upper, "STRASSE"},
      {"\u039F\u0394\u03A3", NameCase::Lower, "\u03BF\u03B4\u03C2"},  // final sigma in lower case
      {"M\u00DCLLER", NameCase::Lower, "m\u00FCller"},
      {"", NameCase::Title, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(convert_name_case(c.text, c.name_case), c.expected) << c.text;
}

}  // namespace
