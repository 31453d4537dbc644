/*
 * Checks the text helpers on UTF-8 strings: trimming and splitting, case mapping, composition,
 * validation with repair, and length counts. Unicode-aware functions are set against their
 * ASCII-only counterparts, which must leave non-ASCII characters untouched.
 */
#include "qvl/core/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvl::core;

TEST(Unicode, TrimsEveryWhiteSpaceCharacterButNothingElse) {
  // NBSP, ideographic space, line separator and NEL are White_Space; the
  // zero-width space U+200B is not.
  EXPECT_EQ(trim_white_space("\u00A0\u3000 a b\t\u2028\u0085"), "a b");
  EXPECT_EQ(trim_white_space("\u200Bx\u200B"), "\u200Bx\u200B");
  EXPECT_EQ(trim_white_space(" \t\n"), "");
  EXPECT_EQ(trim_white_space(""), "");
}

TEST(Unicode, AsciiTrimKeepsEveryNonAsciiSpace) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {" \t\n\v\f\rTree\r\f\v\n\t ", "Tree"},
      {"\u00A0Tree\u3000", "\u00A0Tree\u3000"},  // NBSP and ideographic space stay
      {"\u0085Tree", "\u0085Tree"},              // so does NEL
      {" a b ", "a b"},
      {" \t", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_ascii_space(c.text), c.trimmed) << c.text;
  EXPECT_TRUE(is_ascii_digit('0') && is_ascii_digit('9'));
  // The slash and the colon are the direct neighbours of 0 and 9. A byte above 0x7F is negative
  // where char is signed, so it must not slip through a range test.
  EXPECT_FALSE(is_ascii_digit('/') || is_ascii_digit(':') || is_ascii_digit('\xD9'));
  EXPECT_FALSE(is_ascii_space('\0') || is_ascii_space('\xA0') || is_ascii_space('_'));
}

TEST(Unicode, SplitsAndCollapsesRunsOfWhiteSpace) {
  // The no-break space splits as well. The pieces are views, so the text they come from has to
  // outlive them.
  EXPECT_EQ(split_white_space("  Den\u00A0Haag \n Holland "),
            (std::vector<std::string_view>{"Den", "Haag", "Holland"}));
  EXPECT_TRUE(split_white_space("\u2003").empty());
  EXPECT_EQ(collapse_white_space("\tNew \u3000 York\r\n"), "New York");
}

// Full maps can change the length: ß becomes SS, and İ becomes i plus a combining dot. A plain i
// gives I, not the dotted capital of Turkish rules.
TEST(Unicode, CaseMapsAreFullAndLocaleIndependent) {
  EXPECT_EQ(to_upper("Straße"), "STRASSE");
  EXPECT_EQ(to_lower("İstanbul"), "i\u0307stanbul");
  EXPECT_EQ(to_upper("istanbul"), "ISTANBUL");
  EXPECT_EQ(fold_case("MASSE"), fold_case("Maße"));
  EXPECT_EQ(ascii_to_upper("émile"), "éMILE");
  EXPECT_TRUE(ascii_iequals("Birth", "bIRTH"));
  EXPECT_FALSE(ascii_iequals("É", "é"));
}

TEST(Unicode, NormalisesToComposedForm) {
  EXPECT_EQ(to_nfc("e\u0301"), "\u00E9");
  EXPECT_EQ(to_nfc("plain"), "plain");
}

TEST(Unicode, ValidatesAndRepairsUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string repaired;
  };
  // Each maximal broken piece becomes one U+FFFD, written EF BF BD. C0 can never start a
  // character, so C0 AF gives two. ED A0 breaks at its second byte, so the surrogate gives three,
  // and F4 90, beyond U+10FFFF, gives four. E2 82 is a proper beginning cut short by z, so it
  // gives just one.
  const std::vector<Case> cases = {
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},
      {"\xC3", false, "\xEF\xBF\xBD"},                                  // truncated
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a\xE2\x82z", false, "a\xEF\xBF\xBDz"},  // one maximal subpart
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      // Long ASCII runs are skipped word by word: faults right after one,
      // inside a later word, and a sequence across a word boundary.
      {"12345678\xC3", false, "12345678\xEF\xBF\xBD"},
      {"abcdefghijklmno\xFFpqrstuvw", false, "abcdefghijklmno\xEF\xBF\xBDpqrstuvw"},
      {"1234567\xC3\xA9"
       "12345678",
       true,
       "1234567\xC3\xA9"
       "12345678"},
  };
  for (const Case& c : cases) {
    // Prints the repaired text, as the raw bytes may not be valid UTF-8.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.repaired;
    EXPECT_EQ(repair_utf8(c.bytes), c.repaired);
  }
}

TEST(Unicode, CountsScalarsAndUtf16Units) {
  // The characters take 1, 2, 3 and 4 bytes. That is four scalars but five UTF-16 units, as the
  // last one needs a pair.
  const std::string text = "a\u00E9\u20AC\U0001F600";
  EXPECT_EQ(scalar_length(text), 4u);
  EXPECT_EQ(utf16_length(text), 5u);
  EXPECT_EQ(to_utf32(text), U"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(to_utf8(to_utf32(text)), text);
  // Scalar 2 is the euro sign, after 1 + 2 bytes; an index past the end gives the size.
  EXPECT_EQ(byte_offset_of_scalar(text, 2), 3u);
  EXPECT_EQ(byte_offset_of_scalar(text, 9), text.size());
}

}  // namespace
