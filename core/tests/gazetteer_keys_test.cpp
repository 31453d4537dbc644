// The gazetteer's lookup keys: each is the folded tokens joined, whether the
// text takes the plain-ASCII path or the full folding.
#include "qvl/core/gazetteer_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvl/core/gazetteer_fold.hpp"

namespace qvl::core {
namespace {

// Builds the expected key apart from the key functions. The separator goes in only once the key
// holds text, so it never leads, and an empty token list gives an empty key.
std::string joined(const std::vector<std::string>& tokens, std::string_view separator) {
  std::string key;
  for (const auto& token : tokens) {
    if (!key.empty()) key += separator;
    key += token;
  }
  return key;
}

TEST(GazetteerKeys, SpacedKeysAreTheFoldedTokensForEveryAsciiCharacter) {
  // Starts at the NUL character: the count-and-character constructor keeps it as a one-character
  // string. The texts put each character inside a word, doubled, at both ends and alone.
  for (int c = 0; c < 0x80; ++c) {
    const std::string ch(1, static_cast<char>(c));
    for (const std::string& text : {"St" + ch + "John" + ch + ch + "9", ch + "New  York" + ch, ch, ch + ch}) {
      EXPECT_EQ(spaced_key(text), joined(fold_name_tokens(text), " ")) << "character " << c;
    }
  }
}

TEST(GazetteerKeys, KeysOfMixedTexts) {
  struct Case {
    std::string_view text, spaced, part, compact;
  };
  // Only the part key drops "County"; the spaced and compact keys keep it. Text made of nothing
  // but separators gives three empty keys.
  const Case cases[] = {
      {"  Saint-Étienne ", "saint etienne", "saint etienne", "saintetienne"},
      {"Sangamon County", "sangamon county", "sangamon", "sangamoncounty"},
      {"ROUTE 66, Ærø", "route 66 aero", "route 66 aero", "route66aero"},
      {",-. ,", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spaced_key(c.text), c.spaced) << c.text;
    EXPECT_EQ(spaced_part_key(c.text), c.part) << c.text;
    EXPECT_EQ(compact_key(c.text), c.compact) << c.text;
  }
}

}  // namespace
}  // namespace qvl::core
