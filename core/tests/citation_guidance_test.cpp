/*
 * Pins the JSON form of citation extras and the guidance nested in them, along with the rules for
 * storing them. Values are written to exact strings and read back, then a table of inputs
 * separates what the reader accepts from what it rejects. Later tests cover normalization, which
 * runs before the check for an empty extra, and the reader's array form with its exact error
 * texts. The difference between an absent value and an empty one runs through all of it.
 */
#include "qvl/core/citation_guidance.hpp"

#include "qvl/core/citation_guidance_json.hpp"
#include <nlohmann/json.hpp>

#include "qvl/json/reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// Members left out become empty strings, which is also what the reader is expected to fill in for
// missing guidance keys.
CitationGuidance guidance(std::string consulted, std::string website = {}, std::string accessed = {},
                          std::string original = {}) {
  return {std::move(consulted), std::move(website), std::move(accessed), std::move(original)};
}

TEST(CitationGuidance, WritesEveryMemberInDeclarationOrder) {
  // Unset members are still written, as null or false, so the set of keys does not depend on the
  // value.
  EXPECT_EQ(serialize_citation_extra({}),
            R"({"guidance":null,"web_address":null,"include_web":false,"reference_note":null})");
  EXPECT_EQ(serialize_citation_guidance(guidance("image")),
            R"({"consulted":"image","website":"","accessed":"","original":""})");
  // Covers an escaped quote, newline and backslash, and an "é" that has to come out unescaped.
  CitationExtra full{guidance("index", "Site \"A\"", "2024-01-02", "Reg.\n1"), "https://x.org/é", true, "n\\b"};
  EXPECT_EQ(serialize_citation_extra(full),
            R"({"guidance":{"consulted":"index","website":"Site \"A\"","accessed":"2024-01-02",)"
            R"("original":"Reg.\n1"},"web_address":"https://x.org/é","include_web":true,"reference_note":"n\\b"})");
  // The last value holds guidance with empty texts and an empty note. It must not come back as the
  // default extra, where both are absent.
  for (const CitationExtra& extra : {full, CitationExtra{}, CitationExtra{guidance(""), std::nullopt, false, ""}}) {
    auto back = parse_citation_extra_json(serialize_citation_extra(extra));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, extra);
  }
  auto back = parse_citation_guidance_json(serialize_citation_guidance(full.guidance.value()));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, full.guidance);
}

TEST(CitationGuidance, ReadsExtrasByTheRecordRules) {
  struct Case {
    const char* text;
    std::optional<CitationExtra> read;  // none: rejected
  };
  // Unknown keys are skipped, but a repeated known key is rejected. Null is accepted for the
  // members that may be absent, yet not for include_web or a guidance text, and an empty guidance
  // object still counts as present.
  const std::vector<Case> cases = {
      {"{}", CitationExtra{}},
      {R"({"guidance":{}})", CitationExtra{guidance(""), std::nullopt, false, std::nullopt}},
      {R"({"guidance":null,"web_address":null,"reference_note":null})", CitationExtra{}},
      {R"({"include_web":true})", CitationExtra{std::nullopt, std::nullopt, true, std::nullopt}},
      {R"({"certainty":2,"x":{"y":[1,null]},"web_address":" w "} )",
       CitationExtra{std::nullopt, " w ", false, std::nullopt}},
      {R"({"guidance":{"original":"O","consulted":"image","extra":1}})",
       CitationExtra{guidance("image", "", "", "O"), std::nullopt, false, std::nullopt}},
      {R"({"guidance":{"consulted":null}})", std::nullopt},
      {R"({"guidance":{"consulted":1}})", std::nullopt},
      {R"({"include_web":null})", std::nullopt},
      {R"({"include_web":"true"})", std::nullopt},
      {R"({"include_web":true,"include_web":true})", std::nullopt},
      {R"({"guidance":{"website":"a","website":"a"}})", std::nullopt},
      {R"({"web_address":5})", std::nullopt},
      {R"({"guidance":"image"})", std::nullopt},
      {"{} {}", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto read = parse_citation_extra_json(c.text);
    if (c.read) {
      // Stops the test here on failure, since the next line dereferences the result.
      ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
      EXPECT_EQ(*read, *c.read) << c.text;
    } else {
      EXPECT_FALSE(read.has_value()) << c.text;
    }
  }
  EXPECT_FALSE(parse_citation_guidance_json(R"({"accessed":null})").has_value());
  // The fallback differs from the expected value, so a failed parse cannot pass as a match.
  EXPECT_EQ(parse_citation_guidance_json("{}").value_or(guidance("x")), guidance(""));
}

TEST(CitationGuidance, NormalizesTheStoredFormAndKnowsTheEmptyExtra) {
  struct Case {
    CitationExtra given;
    CitationExtra stored;
    bool empty;
  };
  // The blank website shows that guidance texts are left alone, while a blank web address is
  // dropped.
  const CitationGuidance spaced = guidance(" image ", " ", "", "");
  const std::vector<Case> cases = {
      {{}, {}, true},
      {{std::nullopt, "   ", false, std::nullopt}, {}, true},
      {{std::nullopt, std::nullopt, false, "\n\r\n"}, {}, true},
      {{std::nullopt, "\u00a0 https://a.b \u2003", false, std::nullopt},
       {std::nullopt, "https://a.b", false, std::nullopt},
       false},
      {{std::nullopt, std::nullopt, false, " note\n"}, {std::nullopt, std::nullopt, false, "note"}, false},
      {{std::nullopt, " ", true, std::nullopt}, {std::nullopt, std::nullopt, true, std::nullopt}, false},
      // The guidance is kept as given, its texts untrimmed.
      {{spaced, "", false, ""}, {spaced, std::nullopt, false, std::nullopt}, false},
  };
  for (const auto& c : cases) {
    CitationExtra stored = normalized_citation_extra(c.given);
    EXPECT_EQ(stored, c.stored) << serialize_citation_extra(c.given);
    // Emptiness is checked on the normalized value: an address of three spaces counts as empty
    // only because it has been dropped by then. A set include_web alone makes the extra non-empty.
    EXPECT_EQ(is_empty_citation_extra(stored), c.empty) << serialize_citation_extra(c.given);
  }
}

TEST(CitationGuidance, ArrayFormsMayEndAfterAnyMember) {
  auto read = [](std::string_view text) -> qvl::json::Result<CitationExtra> {
    auto value = qvl::json::parse(text);
    // A text of its own keeps a syntax failure apart from the reader errors compared below.
    if (!value) return std::unexpected(std::string("unparsed"));
    return qvl::json::read_value<CitationExtra>(*value);
  };
  EXPECT_EQ(read("[]").value_or(CitationExtra{guidance("x"), std::nullopt, false, std::nullopt}), CitationExtra{});
  EXPECT_EQ(read("[null,null,true]").value_or(CitationExtra{}),
            (CitationExtra{std::nullopt, std::nullopt, true, std::nullopt}));
  // The inner array is read the same way: one element sets consulted and the other three texts
  // stay empty.
  EXPECT_EQ(read(R"([["image"]])").value_or(CitationExtra{}),
            (CitationExtra{guidance("image"), std::nullopt, false, std::nullopt}));
  // The extra has four members, so a fifth element is one too many, even when it is null.
  EXPECT_EQ(read("[null,null,false,null,null]").error(), "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(read(R"({"guidance":{"website":null}})").error(), "invalid type: null, expected a string");
  EXPECT_EQ(read(R"({"include_web":null})").error(), "invalid type: null, expected a boolean");
}

}  // namespace
