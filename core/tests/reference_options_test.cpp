/*
 * Checks the numbering options for individuals and relationships: how a scheme turns a number into
 * text, and how the options are written to JSON and read back. Writing has one exact form, while
 * reading is lenient about what is left out and strict about what is there. A round trip ties the
 * two together, so a change to the written form has to keep the reader in step.
 */
#include "qvl/core/reference_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qvl::core;

RefScheme scheme(bool enabled, RefFormat format, std::string affix) { return {enabled, format, std::move(affix)}; }

TEST(ReferenceOptions, NumberTextPlacesTheAffixWithoutSeparator) {
  struct Case {
    RefScheme scheme;
    std::int64_t number;
    const char* text;
  };
  // The Number format ignores the affix, and the affix is otherwise used exactly as given, blanks
  // included. The enabled flag plays no part here: the disabled scheme still gives "R-4", so
  // callers must test the flag themselves. The lowest 64-bit value is included because it has no
  // positive counterpart to negate into.
  const std::vector<Case> cases = {
      {scheme(true, RefFormat::Number, "P"), 7, "7"},
      {scheme(true, RefFormat::Prefix, "P"), 7, "P7"},
      {scheme(true, RefFormat::Suffix, "P"), 7, "7P"},
      {scheme(true, RefFormat::Prefix, ""), 12, "12"},
      {scheme(true, RefFormat::Suffix, " - x "), 3, "3 - x "},
      {scheme(false, RefFormat::Prefix, "R"), -4, "R-4"},
      {scheme(true, RefFormat::Number, ""), INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(reference_number_text(c.scheme, c.number), c.text) << c.text;
}

TEST(ReferenceOptions, WritesCompactJsonInDeclarationOrder) {
  EXPECT_EQ(serialize_reference_options({}), R"({"individual":{"enabled":false,"format":"number","affix":""},)"
                                             R"("relationship":{"enabled":false,"format":"number","affix":""}})");
  // Quotes in an affix are escaped, but the ü is written as it is.
  ReferenceOptions options{scheme(true, RefFormat::Suffix, "\"ü\""), scheme(true, RefFormat::Prefix, "R")};
  EXPECT_EQ(serialize_reference_options(options), R"({"individual":{"enabled":true,"format":"suffix","affix":"\"ü\""},)"
                                                  R"("relationship":{"enabled":true,"format":"prefix","affix":"R"}})");
  auto back = parse_reference_options_json(serialize_reference_options(options));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, options);
}

TEST(ReferenceOptions, ReadsWithDefaultsAndRejectsWhatDoesNotFit) {
  const ReferenceOptions defaults;
  struct Case {
    const char* text;
    // Expected options are compared whole, so members missing from the text are checked to have
    // their defaults.
    std::optional<ReferenceOptions> read;  // none: rejected
  };
  // Missing members take defaults and unknown ones are skipped whatever they hold. A format may be
  // a string or an object with the name as key and null as value; its case must match. Wrong
  // types, null for a flag, a known member given twice and text after the closing brace reject the
  // whole input, though white space around it is fine.
  const std::vector<Case> cases = {
      {"{}", defaults},
      {R"({"individual":{"enabled":true}})", ReferenceOptions{scheme(true, RefFormat::Number, ""), {}}},
      {R"({"relationship":{"format":{"suffix":null},"affix":"x"},"other":[1,{"a":2}]})",
       ReferenceOptions{{}, scheme(false, RefFormat::Suffix, "x")}},
      {" {\"individual\":{\"format\":\"prefix\",\"enabled\":true,\"affix\":\"P\"}}\r\n\t",
       ReferenceOptions{scheme(true, RefFormat::Prefix, "P"), {}}},
      {"not json", std::nullopt},
      {"{} x", std::nullopt},
      {R"({"individual":{"format":"Prefix"}})", std::nullopt},
      {R"({"individual":{"format":{"prefix":1}}})", std::nullopt},
      {R"({"individual":{"enabled":"true"}})", std::nullopt},
      {R"({"individual":{"enabled":null}})", std::nullopt},
      {R"({"individual":{"affix":5}})", std::nullopt},
      {R"({"individual":{},"individual":{}})", std::nullopt},
      {R"({"individual":{"enabled":true,"enabled":true}})", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto read = parse_reference_options_json(c.text);
    if (c.read) {
      // Stops before the result is read if the text was refused, and prints the reader's error.
      ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
      EXPECT_EQ(*read, *c.read) << c.text;
    } else {
      EXPECT_FALSE(read.has_value()) << c.text;
    }
  }
}

}  // namespace
