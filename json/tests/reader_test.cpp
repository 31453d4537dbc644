// The reader of JSON text: syntax error texts and their positions, number
// classes, depth, UTF-8 and repeated keys.
#include "qvl/json/reader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace qvl::json {
namespace {

// Pins how JSON text becomes a value or an error text. Failing inputs are listed with their whole
// message, position included; valid inputs are parsed and the resulting nlohmann value is
// inspected for number class, sign, decoded bytes and key order. The tests call parse afresh and
// share no state, so a case can be added without touching the others.
TEST(ReaderSyntax, ErrorTextsAndPositions) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Lines count from 1 and columns are bytes read on the line, so a newline sets the column back
  // to 0. In `{"a":1} x` the stray x is byte 9, hence column 9. Input that ends early is reported
  // at its last byte: `[1,2` gives column 4. Malformed UTF-8 is reported at the closing quote, not
  // at the bad byte: the single byte ff sits in column 2 and the error names column 3.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {R"({"a":1} x)", "trailing characters at line 1 column 9"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {R"({"a":1,2})", "key must be a string at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
      {R"("\u12G4")", "invalid escape at line 1 column 7"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.a", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"NaN", "expected value at line 1 column 1"},
      {"[1] // c", "trailing characters at line 1 column 5"},
      {"[\n1,\n  x]", "expected value at line 3 column 3"},
      {"[\n", "EOF while parsing a list at line 2 column 0"},
      {"[1]\r\n x", "trailing characters at line 2 column 2"},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.text);
    // The assertion has to stop the test here, because the next line reads error(), which needs a
    // failed result.
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

TEST(ReaderNumbers, ThreeClassesKeptApart) {
  // The elements are checked by index below, so a new number belongs at the end of the list.
  auto v = parse(
      "[5,-5,5.0,1e3,-0,18446744073709551615,18446744073709551616,-9223372036854775808,"
      "-9223372036854775809,0.1,1e-400,-1E-400,0e999999999999]");
  ASSERT_TRUE(v) << v.error();
  const auto& a = *v;
  EXPECT_TRUE(a[0].is_number_unsigned());
  EXPECT_EQ(a[0].get<std::uint64_t>(), 5u);
  // In nlohmann is_number_integer() is also true for unsigned values, so the second half is what
  // proves the signed class.
  EXPECT_TRUE(a[1].is_number_integer() && !a[1].is_number_unsigned());
  EXPECT_EQ(a[1].get<std::int64_t>(), -5);
  EXPECT_TRUE(a[2].is_number_float());
  EXPECT_TRUE(a[3].is_number_float());
  EXPECT_EQ(a[3].get<double>(), 1000.0);
  // An integer cannot hold a negative zero, so -0 becomes a float and keeps its sign.
  EXPECT_TRUE(a[4].is_number_float());
  EXPECT_TRUE(std::signbit(a[4].get<double>()));
  EXPECT_EQ(a[5].get<std::uint64_t>(), 18446744073709551615u);
  // One past the largest unsigned 64-bit integer falls over to a float instead of failing. The
  // value is 2^64, which a double holds exactly.
  EXPECT_TRUE(a[6].is_number_float());
  EXPECT_EQ(a[6].get<double>(), 18446744073709551616.0);
  EXPECT_EQ(a[7].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(a[8].is_number_float());
  EXPECT_EQ(a[9].get<double>(), 0.1);
  // A number too small for a double becomes zero, with its sign kept in the next element, whereas
  // 1e400 in the syntax table is an error.
  EXPECT_EQ(a[10].get<double>(), 0.0);
  EXPECT_TRUE(std::signbit(a[11].get<double>()));
  // Zero digits stay zero whatever the exponent, so a huge exponent is not out of range by itself.
  EXPECT_EQ(a[12].get<double>(), 0.0);
}

TEST(ReaderDepth, At127LevelsReadsAt128Fails) {
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok));
  std::string deep = std::string(128, '[') + std::string(128, ']');
  auto failed = parse(deep);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  // The objects are left unclosed, so the depth limit has to be reported at the 128th brace,
  // before the end of input is noticed.
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  auto failed_objects = parse(objects);
  ASSERT_FALSE(failed_objects);
  // One level takes the five bytes `{"a":`, so the 128th brace stands at column 127 * 5 + 1 = 636.
  EXPECT_EQ(failed_objects.error(), "recursion limit exceeded at line 1 column " + std::to_string(127 * 5 + 1));
}

TEST(ReaderValues, StringsEscapesAndRepeatedKeys) {
  auto v = parse(R"( {"b":"\u00e9\ud83d\ude00\/\n","a":[true,false,null],"b":"last"} )");
  ASSERT_TRUE(v) << v.error();
  // The key "b" comes twice and the later value replaces the earlier one without an error.
  EXPECT_EQ((*v)["b"], "last");
  EXPECT_EQ((*v)["a"].size(), 3u);
  auto s = parse(R"("\u00e9\ud83d\ude00\/\n")");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->get<std::string>(), "\xc3\xa9\xf0\x9f\x98\x80/\n");
  // Keys arrive in any order but are held in byte order.
  auto o = parse(R"({"b":1,"a":2,"B":3})");
  ASSERT_TRUE(o);
  // Capital B is byte 0x42 and sorts before a, 0x61, although it was written last.
  EXPECT_EQ(o->begin().key(), "B");
}

}  // namespace
}  // namespace qvl::json
