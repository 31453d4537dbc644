// Find and replace within one value: case folding per character, whole-word
// boundaries taken from the original value, non-overlapping matches.
#include "qvl/core/text_replace.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qvl::core::find_text_matches;

struct ReplaceCase {
  const char* value;
  const char* find;
  const char* replace;
  bool match_case;
  bool whole_word;
  std::optional<std::string> expected;
};

TEST(TextReplace, ReplacesEveryMatchByTheRequestsRules) {
  const ReplaceCase cases[] = {
      // Hyphens are word boundaries, letters are not: only "Ann" is a word.
      {"Ann-Marie Anna", "ann", "X", false, true, "X-Marie Anna"},
      {"Ann-Marie Anna", "ann", "X", false, false, "X-Marie Xa"},
      {"Ann-Marie Anna", "ann", "X", true, false, std::nullopt},
      // Matches do not overlap.
      {"aaa", "aa", "b", true, false, "ba"},
      // An empty replacement deletes; the replacement is never case-adapted.
      {"Smith Smithson", "smith", "", false, false, " son"},
      {"smith", "SMITH", "Jones", false, false, "Jones"},
      // Non-ASCII case folding; with match_case it does not fold.
      {"\u00C9cole", "\u00E9", "e", false, false, "ecole"},
      {"\u00C9cole", "\u00E9", "e", true, false, std::nullopt},
      // Digits and letters of other scripts join words; underscores and
      // apostrophes separate them.
      {"ann1 ann_x", "ann", "X", false, true, "ann1 X_x"},
      {"\u0430ann o'ann", "ann", "X", false, true, "\u0430ann o'X"},
      // Capital sigma matches small sigma in any position.
      {"\u039F\u0394\u03A3", "\u03C3", "s", false, false, "\u039F\u0394s"},
      // A character whose lower case expands only equals the same expansion.
      {"\u0130z", "i", "X", false, false, std::nullopt},
      // Nothing to look for, or longer than the value.
      {"abc", "", "X", false, false, std::nullopt},
      {"ab", "abc", "X", false, false, std::nullopt},
      // Wildcard characters of SQL are plain text here.
      {"100% sure_", "%", " per cent", true, false, "100 per cent sure_"},
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(find_text_matches(c.value, c.find, c.replace, c.match_case, c.whole_word), c.expected)
        << c.value << " / " << c.find;
  }
}

}  // namespace
