// The byte member of a call's arguments read straight into bytes, and every
// text that is not a plain byte array (or names the member twice, or writes
// a key with escapes) left to the ordinary reader.
#include "qvl/json/byte_arguments.hpp"

#include "qvl/json/reader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace qvl::json {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteArguments, PlainArraysBecomeBytesAndLeaveTheOtherMembers) {
  struct Case {
    const char* text;
    Bytes bytes;
    const char* others;
  };
  const Case cases[] = {
      {R"({"path":"/r.pdf","bytes":[0,1,9,10,99,100,255],"overwrite":true})",
       {0, 1, 9, 10, 99, 100, 255},
       R"({"overwrite":true,"path":"/r.pdf"})"},
      {R"({"bytes":[]})", {}, "{}"},
      {"{ \"bytes\" : [ 7 ,\n 8\t,9 ] , \"path\":\"p\" }", {7, 8, 9}, R"({"path":"p"})"},
      {R"({"nested":{"bytes":[1]},"list":[{"a":"]"}],"bytes":[4]})",
       {4},
       R"({"list":[{"a":"]"}],"nested":{"bytes":[1]}})"},
  };
  for (const Case& c : cases) {
    auto read = parse_arguments_with_bytes(c.text, "bytes");
    ASSERT_TRUE(read) << c.text << ": " << read.error();
    ASSERT_TRUE(read->bytes) << c.text;
    EXPECT_EQ(*read->bytes, c.bytes) << c.text;
    EXPECT_EQ(read->arguments, *parse(c.others)) << c.text;
  }
}

// Anything but a plain byte array, and any text that is not a well-formed
// object, reads exactly as the ordinary reader reads it (so the byte
// decoder and the syntax check give their usual texts).
TEST(ByteArguments, EverythingElseReadsAsTheOrdinaryReader) {
  const char* const texts[] = {
      R"({"bytes":[1,256]})",
      R"({"bytes":[1,-1]})",
      R"({"bytes":[1.0]})",
      R"({"bytes":[01]})",
      R"({"bytes":[1,]})",
      R"({"bytes":[1 2]})",
      R"({"bytes":["1"]})",
      R"({"bytes":[1000]})",
      R"({"bytes":{"a":1}})",
      R"({"bytes":null})",
      R"({"bytes":[1],"bytes":"x"})",
      R"({"path":"p"})",
      R"([1,2])",
      R"({"bytes":[1]} x)",
      R"({"bytes":[1])",
      R"({"bytes":[1],})",
      R"({"bytes":[1,2)",
      R"({"bytes":[1e2]})",
      R"({"bytes":"x","bytes":[3]})",
      R"({"by\u0074es":[5]})",
      R"({"bytes":[5],"by\u0074es":"x"})",
  };
  for (const char* text : texts) {
    auto read = parse_arguments_with_bytes(text, "bytes");
    auto parsed = parse(text);
    ASSERT_EQ(read.has_value(), parsed.has_value()) << text;
    if (!parsed) {
      EXPECT_EQ(read.error(), parsed.error()) << text;
      continue;
    }
    EXPECT_FALSE(read->bytes) << text;
    EXPECT_EQ(read->arguments, *parsed) << text;
  }
}

TEST(ByteArguments, ALargeArrayReadsWhole) {
  std::string text = R"({"bytes":[)";
  Bytes expected;
  for (int i = 0; i < 100000; ++i) {
    if (i != 0) text += ',';
    expected.push_back(static_cast<std::uint8_t>(i * 7));
    text += std::to_string(expected.back());
  }
  text += "]}";
  auto read = parse_arguments_with_bytes(text, "bytes");
  ASSERT_TRUE(read && read->bytes);
  EXPECT_EQ(*read->bytes, expected);
}

}  // namespace
}  // namespace qvl::json
