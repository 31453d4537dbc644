// Typed place texts: the split into parts and the exact refusal messages.
#include "qvl/core/place_text.hpp"

#include <gtest/gtest.h>

namespace qvl::core {
namespace {

// Starts with the blank that separates it from the reason, so each expected message below is the
// reason with this text appended.
constexpr std::string_view hint =
    " Enter a place as Locality, Region, Country — e.g. Copenhagen, Denmark or Uppsala, Sweden (each part "
    "must be a real place name).";

// Counts pieces, not bytes: 101 times "é" is 101 characters but 202 bytes, which is what the
// length cases depend on.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(piece);
  return out;
}

// Any run of white space inside a part, line breaks and wide Unicode blanks included, becomes one
// blank, and blanks at its ends go. One letter in any script makes a part valid, so "12b" passes.
// The limit of 100 counts characters.
TEST(ParsePlaceInput, SplitsCollapsesAndDropsEmptyParts) {
  const struct {
    std::string text;
    std::vector<std::string> parts;
  } cases[] = {
      {"Oslo,, Norway", {"Oslo", "Norway"}},
      {" , Oslo , Norway , ", {"Oslo", "Norway"}},
      {"  Oslo   city ,Norway", {"Oslo city", "Norway"}},
      {"Oslo\t\r\n\u00A0city,\u3000Norway\u2029", {"Oslo city", "Norway"}},
      {"a,b,c,d,e,f", {"a", "b", "c", "d", "e", "f"}},
      {"12b", {"12b"}},
      {"Øster Vrå, Москва", {"Øster Vrå", "Москва"}},
      {repeated("x", 100), {repeated("x", 100)}},
      {repeated("λ", 60), {repeated("λ", 60)}},  // 120 bytes, 60 characters
  };
  for (const auto& c : cases) {
    const auto parts = parse_place_input(c.text);
    // ASSERT leaves the test here on a refusal, since reading the parts of a failed result is
    // undefined.
    ASSERT_TRUE(parts.has_value()) << c.text << ": " << parts.error();
    EXPECT_EQ(*parts, c.parts);
  }
}

// Empty parts are dropped before anything is judged, so commas alone count as no input. A part
// that is too long is quoted by its first 20 characters, cut between characters and not bytes, as
// the "é" case shows.
TEST(ParsePlaceInput, RefusesWithTheExactMessage) {
  const std::string count_message =
      "A place has at most 6 jurisdictional parts (locality, county, region, state, country…)." + std::string(hint);
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Enter a place." + std::string(hint)},
      {"   \t", "Enter a place." + std::string(hint)},
      {",, ,", "Enter a place." + std::string(hint)},
      {"a,b,c,d,e,f,g", count_message},
      // The count is tested before any part.
      {"1,2,3,4,5,6," + repeated("y", 150), count_message},
      {repeated("x", 101),
       "\"" + repeated("x", 20) + "…\" is too long for one place part (max 100 characters)." + std::string(hint)},
      {"Oslo, " + repeated("é", 101),
       "\"" + repeated("é", 20) + "…\" is too long for one place part (max 100 characters)." + std::string(hint)},
      {"Oslo, 1814", "\"1814\" is not a place name — it has no letters." + std::string(hint)},
      {"#12-", "\"#12-\" is not a place name — it has no letters." + std::string(hint)},
      // The first failing part decides, the length test before the letter test.
      {"1066, " + repeated("z", 101), "\"1066\" is not a place name — it has no letters." + std::string(hint)},
      {repeated("9", 101) + ", 1066",
       "\"" + repeated("9", 20) + "…\" is too long for one place part (max 100 characters)." + std::string(hint)},
  };
  for (const auto& c : cases) {
    const auto parts = parse_place_input(c.text);
    ASSERT_FALSE(parts.has_value()) << c.text;
    EXPECT_EQ(parts.error(), c.message);
  }
}

TEST(ParsePlaceInput, HintIsTheFixedText) {
  // The size is in bytes: 127 characters, of which the dash takes three bytes, make 129.
  EXPECT_EQ(hint.size() - 1, 129u);  // without the separating space
}

}  // namespace
}  // namespace qvl::core
