// The tools' LIKE patterns, run through SQLite itself: wildcard characters
// and the escape character in the typed text match only themselves.
#include "qvl/store/tools/like_pattern.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"

namespace qvl::store::tools {
namespace {

using LikePatternTest = store::test_support::PersonTree;

TEST_F(LikePatternTest, TypedWildcardsMatchOnlyThemselves) {
  struct Case {
    const char* typed;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"50%", "about 50% of", true},   {"50%", "about 500 of", false},
      {"a_b", "xa_by", true},          {"a_b", "xacby", false},
      {"c:\\x", "in c:\\x now", true}, {"c:\\x", "in c:x now", false},
      {"smith", "Goldsmith", true},    {"SMITH", "smithson", true},  // LIKE folds ASCII case
      {"", "anything", true},          {"%", "", false},
  };
  const std::string sql = "SELECT " + like_condition("?2", 1);
  EXPECT_EQ(sql, "SELECT ?2 LIKE ?1 ESCAPE '\\'");
  for (const Case& c : cases) {
    std::string pattern = like_contains_pattern(c.typed);
    auto matched = query_integer(doc(), sql, {pattern, c.value});
    ASSERT_TRUE(matched.has_value()) << matched.error().text();
    EXPECT_EQ(*matched != 0, c.matches) << c.typed << " in " << c.value;
  }
  EXPECT_EQ(like_contains_pattern("5%_\\"), "%5\\%\\_\\\\%");
}

}  // namespace
}  // namespace qvl::store::tools
