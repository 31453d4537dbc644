// The {found} and {one-of} descriptions inside the reader's error texts.
#include "qvl/json/describe.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>

namespace qvl::json {
namespace {

// Pins the phrases that error texts are put together from: the description of a value that was
// found, the quoting of text, and the joining of allowed names. The tests compare whole strings,
// so a change of wording, backticks, plurals or escape form shows up here. They share no state and
// need no order among themselves.
TEST(DescribeFound, EveryKindOfValue) {
  struct Case {
    Value value;
    const char* found;
  };
  // The null byte case passes an explicit length of 1, since a plain literal would end at that
  // byte and give an empty string. The lowest 64-bit integer is written as a subtraction because
  // its digits alone do not fit the signed type.
  const Case cases[] = {
      {Value(nullptr), "null"},
      {Value(true), "boolean `true`"},
      {Value(false), "boolean `false`"},
      {Value(std::uint64_t{18446744073709551615u}), "integer `18446744073709551615`"},
      {Value(std::int64_t{-9223372036854775807 - 1}), "integer `-9223372036854775808`"},
      {Value(2.0), "floating point `2.0`"},
      {Value(1e300), "floating point `1e+300`"},
      {Value(-0.0), "floating point `-0.0`"},
      {Value("plain é"), "string \"plain é\""},
      {Value("q\"b\\n\nt\tr\r\x01\x7f"), R"(string "q\"b\\n\nt\tr\r\u{1}\u{7f}")"},
      {Value(std::string("\0", 1)), R"(string "\0")"},
      {Value::array(), "sequence"},
      {Value::object(), "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_found(c.value), c.found);
}

TEST(QuoteText, C1ControlsEscapedOnlyWhenAsked) {
  struct Case {
    std::string_view text;
    const char* kept;
    const char* escaped;
  };
  // U+0085 is stored as the two bytes c2 85 and U+00A0 as c2 a0, so the lead byte alone cannot
  // decide whether to escape. Bytes below 0x20 and 0x7f are escaped in both columns.
  const Case cases[] = {
      {"a\"b\\", R"("a\"b\\")", R"("a\"b\\")"},
      {"\x1f\x7f\x10", R"("\u{1f}\u{7f}\u{10}")", R"("\u{1f}\u{7f}\u{10}")"},
      {"\u0085x\u009f", "\"\u0085x\u009f\"", R"("\u{85}x\u{9f}")"},
      {"\u00a0é", "\"\u00a0é\"", "\"\u00a0é\""},  // printable Latin-1 stays
      {"\xc2", "\"\xc2\"", "\"\xc2\""},           // a cut sequence is copied
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quote_text(c.text, C1Controls::Kept), c.kept);
    EXPECT_EQ(quote_text(c.text, C1Controls::Escaped), c.escaped);
  }
}

TEST(DescribeOneOf, OneTwoAndMoreNames) {
  const std::array<std::string_view, 3> names{"a", "b", "c"};
  EXPECT_EQ(describe_one_of(std::span(names).first(1)), "`a`");
  EXPECT_EQ(describe_one_of(std::span(names).first(2)), "`a` or `b`");
  EXPECT_EQ(describe_one_of(names), "one of `a`, `b`, `c`");
  // An empty list gets wording of its own, as there is no name to put after "expected".
  EXPECT_EQ(unknown_variant("x", {}), "unknown variant `x`, there are no variants");
  EXPECT_EQ(with_elements("struct R", 1), "struct R with 1 element");
  EXPECT_EQ(with_elements("struct R", 0), "struct R with 0 elements");
}

}  // namespace
}  // namespace qvl::json
