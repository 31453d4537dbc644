// The relationship finder on one small family: the person itself, blood,
// a direct marriage and the closest relationship by marriage.
#include "qvl/core/kinship_finder.hpp"

#include <gtest/gtest.h>

namespace qvl::core {
namespace {

using Generations = std::pair<std::uint32_t, std::uint32_t>;

// 10 + 11: children 1 (father of A) and 12 (aunt, married to 13; their son
// 14 married 41 and has 15).
// 1 + 2: A (3), 4 and 5 (married to 40); 2 + 6: 7 (half-sister of A).
// 6 + 9: 8.  4's son 42 is married to 27.
// 21 + 22: 20 (A's wife), 23 (married to 28) and 27; 24 + 25: 21 and 26.
// 3 + 20: 30, married to 31.
KinshipGraph family() {
  KinshipGraph graph;
  auto child = [&graph](std::int64_t id, std::int64_t father, std::int64_t mother) {
    kinship_add_parent(graph, id, father, "birth");
    kinship_add_parent(graph, id, mother, "birth");
    kinship_add_couple(graph, father, mother);
  };
  child(1, 10, 11);
  child(12, 10, 11);
  child(14, 13, 12);
  child(15, 14, 41);
  child(3, 1, 2);
  child(4, 1, 2);
  child(5, 1, 2);
  child(7, 6, 2);
  child(8, 6, 9);
  child(21, 24, 25);
  child(26, 24, 25);
  child(20, 21, 22);
  child(23, 21, 22);
  child(27, 21, 22);
  child(30, 3, 20);
  kinship_add_parent(graph, 42, 4, "birth");
  for (auto [a, b] : {std::pair{5, 40}, {42, 27}, {30, 31}, {23, 28}}) kinship_add_couple(graph, a, b);
  const std::int64_t men[] = {1, 3, 4, 6, 8, 10, 13, 14, 15, 21, 23, 24, 30, 40, 42};
  const std::int64_t women[] = {2, 5, 7, 9, 11, 12, 20, 22, 25, 26, 27, 28, 31, 41};
  for (std::int64_t id : men) kinship_set_sex(graph, id, Sex::Male);
  for (std::int64_t id : women) kinship_set_sex(graph, id, Sex::Female);
  return graph;
}

TEST(FindRelationships, AnswersOnASmallFamily) {
  const KinshipGraph graph = family();
  const std::optional<Generations> none;
  const struct {
    std::int64_t a, b;
    std::string_view term, kind;
    std::optional<Generations> generations;
    std::vector<std::int64_t> path;
  } cases[] = {
      {3, 3, "same person", "self", Generations{0, 0}, {3}},
      {3, 4, "brother", "blood", Generations{1, 1}, {3, 1, 4}},
      {3, 7, "half-sister", "blood", Generations{1, 1}, {3, 2, 7}},
      {3, 12, "aunt", "blood", Generations{2, 1}, {3, 1, 10, 12}},
      {3, 15, "1st cousin 1x removed", "blood", Generations{2, 3}, {3, 1, 10, 12, 14, 15}},
      {3, 30, "son", "blood", Generations{0, 1}, {3, 30}},
      {20, 3, "husband", "spouse", none, {20, 3}},
      {3, 20, "wife", "spouse", none, {3, 20}},
      {3, 21, "father-in-law", "in-law", Generations{1, 0}, {3, 20, 21}},
      {3, 31, "daughter-in-law", "in-law", Generations{0, 1}, {3, 30, 31}},
      {3, 6, "stepfather", "in-law", Generations{1, 0}, {3, 2, 6}},
      {2, 8, "stepson", "in-law", Generations{0, 1}, {2, 6, 8}},
      {3, 23, "brother-in-law", "in-law", Generations{1, 1}, {3, 20, 21, 23}},
      {3, 40, "brother-in-law", "in-law", Generations{1, 1}, {3, 1, 5, 40}},
      {20, 7, "half-sister-in-law", "in-law", Generations{1, 1}, {20, 3, 2, 7}},
      {3, 26, "wife's aunt", "in-law", Generations{2, 1}, {3, 20, 21, 24, 26}},
      {3, 41, "1st cousin's wife", "in-law", Generations{2, 2}, {3, 1, 10, 12, 14, 41}},
      {3, 13, "aunt's husband", "in-law", Generations{2, 1}, {3, 1, 10, 12, 13}},
      // Sister of A's wife (rank 2) and wife of A's nephew (rank 3).
      {3, 27, "sister-in-law", "in-law", Generations{1, 1}, {3, 20, 21, 27}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
    const std::vector<KinshipResult> results = find_relationships(graph, c.a, c.b);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].term, c.term);
    EXPECT_EQ(results[0].kind, c.kind);
    EXPECT_EQ(results[0].generations, c.generations);
    EXPECT_EQ(results[0].path, c.path);
    // Only a blood tie has common ancestors: the mother of A's wife is no
    // common ancestor of A and her.
    if (c.kind != "blood") {
      EXPECT_TRUE(results[0].common_ancestors.empty());
    }
  }
  // No blood tie and no marriage within one step: the wife of A's wife's
  // brother; a stranger.
  EXPECT_TRUE(find_relationships(graph, 3, 28).empty());
  EXPECT_TRUE(find_relationships(graph, 3, 99).empty());
}

TEST(FindRelationships, BloodHidesMarriage) {
  KinshipGraph graph = family();
  kinship_add_couple(graph, 3, 14);  // A married to a cousin
  const std::vector<KinshipResult> results = find_relationships(graph, 3, 14);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].term, "1st cousin");
  EXPECT_EQ(results[0].kind, "blood");
  EXPECT_EQ(results[0].common_ancestors, (std::vector<std::int64_t>{10, 11}));
}

TEST(FindRelationships, EqualRanksPreferAPartnerOfA) {
  // B (5) is the sister of A's husband (1) and the wife of A's brother (4).
  KinshipGraph graph;
  kinship_add_parent(graph, 1, 10, "birth");
  kinship_add_parent(graph, 5, 10, "birth");
  kinship_add_parent(graph, 3, 20, "birth");
  kinship_add_parent(graph, 4, 20, "birth");
  kinship_add_couple(graph, 3, 1);
  kinship_add_couple(graph, 5, 4);
  kinship_set_sex(graph, 5, Sex::Female);
  kinship_set_sex(graph, 1, Sex::Male);
  const std::vector<KinshipResult> results = find_relationships(graph, 3, 5);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].term, "sister-in-law");
  EXPECT_EQ(results[0].path, (std::vector<std::int64_t>{3, 1, 10, 5}));
  EXPECT_TRUE(results[0].common_ancestors.empty());
}

}  // namespace
}  // namespace qvl::core
