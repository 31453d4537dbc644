/*
 * Checks the flat map of field values: read from a JSON object, written back with sorted keys, and
 * wrapped with a template id in the legacy payload.
 */
#include "qvl/core/template_value_map.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qvl::core;

TEST(TemplateValueMap, ReadsObjectsAndNothingElse) {
  struct Case {
    const char* text;
    TemplateValues expected;
  };
  // Null members are dropped, strings are kept as they are, and other values become their compact
  // JSON text, so 2 reads as "2". Anything but one whole object gives an empty map, not an error.
  const std::vector<Case> cases = {
      {R"({"b":null,"a":2,"c":" text ","d":true,"e":[1,"x"],"f":{"y":1.5},"g":""})",
       {{"a", "2"}, {"c", " text "}, {"d", "true"}, {"e", R"([1,"x"])"}, {"f", R"({"y":1.5})"}, {"g", ""}}},
      {R"(["a","b"])", {}},
      {"not json", {}},
      {"", {}},
      {R"("text")", {}},
      {R"({"a":"1"} trailing)", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_field_values(c.text), c.expected) << c.text;
}

TEST(TemplateValueMap, WritesCompactInKeyOrderAndReadsBack) {
  const TemplateValues values = {{"b", "2"}, {"B", "upper"}, {"a", " spaced \"q\" "}, {"empty", ""}};
  const std::string text = field_values_json(values);
  // Keys sort by character code, so "B" comes before "a".
  EXPECT_EQ(text, R"({"B":"upper","a":" spaced \"q\" ","b":"2","empty":""})");
  EXPECT_EQ(parse_field_values(text), values);
  EXPECT_EQ(field_values_json({}), "{}");
}

TEST(TemplateValueMap, LegacyPayloadHoldsValuesAndTemplateInKeyOrder) {
  EXPECT_EQ(legacy_template_payload({{"z", "1"}, {"a", ""}}, "book"),
            R"({"field_values":{"a":"","z":"1"},"template_id":"book"})");
  // A missing template id is written as null, so both members are present either way.
  EXPECT_EQ(legacy_template_payload({}, std::nullopt), R"({"field_values":{},"template_id":null})");
}

TEST(TemplateValueMap, BlankMeansOnlyWhiteSpace) {
  EXPECT_TRUE(is_blank_value(""));
  // No-break and ideographic spaces count as white space too.
  EXPECT_TRUE(is_blank_value(" \t\n\u00a0\u3000"));
  EXPECT_FALSE(is_blank_value(" x "));
}

}  // namespace
