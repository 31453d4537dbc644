/*
 * Checks conversion between UTF-8 and UTF-16 both ways. Well-formed text must survive either way
 * back, while a lone surrogate separates the strict conversion, which gives nothing, from the
 * lossy one, which puts in U+FFFD.
 */
#include "qvl/core/utf16.hpp"

#include <gtest/gtest.h>

#include "qvl/core/unicode.hpp"

namespace qvl::core {
namespace {

TEST(Utf16, EncodesAndRoundTripsEveryPlane) {
  struct Case {
    std::string text;
    std::size_t units;
  };
  // Some literals are split because a hex escape would swallow a following 1 or b as another
  // digit.
  const Case cases[] = {
      {"", 0},
      {"plain", 5},
      {"Jos\xC3\xA9", 4},  // é: one unit
      {"\xE2\x82\xAC"
       "1",
       2},  // €: one unit
      {"a\xF0\x9F\x98\x80"
       "b",
       4},                                      // 😀: a surrogate pair
      {"\xF0\x90\x8D\x88\xF0\x9F\x98\x80", 4},  // two pairs in a row
  };
  for (const Case& c : cases) {
    const std::u16string units = to_utf16(c.text);
    EXPECT_EQ(units.size(), c.units) << c.text;
    EXPECT_EQ(units.size(), utf16_length(c.text)) << c.text;
    EXPECT_EQ(utf16_to_utf8_strict(units), c.text) << c.text;
    EXPECT_EQ(utf16_to_utf8_lossy(units), c.text) << c.text;
  }
  // 0x1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, go onto 0xD800 and the lower ten,
  // 0x200, onto 0xDC00.
  EXPECT_EQ(to_utf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Utf16, UnpairedSurrogatesFailStrictlyAndBecomeReplacementsLossily) {
  const std::u16string pair = to_utf16("\xF0\x9F\x98\x80");
  struct Case {
    std::u16string units;
    std::string lossy;
  };
  const Case cases[] = {
      {pair.substr(0, 1), "\xEF\xBF\xBD"},
      {pair.substr(1, 1), "\xEF\xBF\xBD"},
      {u"x" + pair.substr(1) + u"y", "x\xEF\xBF\xBDy"},
      {pair.substr(0, 1) + pair.substr(0, 1), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {pair.substr(1, 1) + pair.substr(0, 1), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed order is no pair
  };
  for (const Case& c : cases) {
    // One lone unit fails the whole text, even between good letters.
    EXPECT_EQ(utf16_to_utf8_strict(c.units), std::nullopt);
    EXPECT_EQ(utf16_to_utf8_lossy(c.units), c.lossy);
  }
}

}  // namespace
}  // namespace qvl::core
