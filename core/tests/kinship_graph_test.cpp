// The kinship graph's link rules and the blood search: common ancestors,
// ancestral couples, half relationships, non-birth natures and bad data.
#include "qvl/core/kinship_graph.hpp"

#include <gtest/gtest.h>

#include "qvl/json/writer.hpp"

namespace qvl::core {
namespace {

using Generations = std::pair<std::uint32_t, std::uint32_t>;

// Links a child to both parents and also records the parents as a couple. Calls for several
// siblings repeat the couple link, which the graph keeps once. Cases that need a missing or
// additional parent call kinship_add_parent directly.
void add_child(KinshipGraph& graph, std::int64_t child, std::int64_t father, std::int64_t mother,
               std::string_view father_nature = "birth", std::string_view mother_nature = "birth") {
  kinship_add_parent(graph, child, father, father_nature);
  kinship_add_parent(graph, child, mother, mother_nature);
  kinship_add_couple(graph, father, mother);
}

TEST(KinshipGraph, BirthNatures) {
  // Case and surrounding spaces are ignored, and a blank nature counts as birth.
  for (std::string_view nature : {"", "  ", "birth", " Birth ", "NATURAL", "biological"}) {
    EXPECT_TRUE(is_birth_nature(nature)) << nature;
  }
  // The whole word must match, so "births" fails. A nature that is stated but unclear, such as
  // "unknown", is not taken for birth either.
  for (std::string_view nature : {"adopted", "step", "foster", "births", "unknown"}) {
    EXPECT_FALSE(is_birth_nature(nature)) << nature;
  }
}

TEST(KinshipGraph, RepeatedLinksKeepOneLinkAndPreferBirth) {
  // Persons 3 and 4 get the same two natures in opposite order. Birth must win both times, so the
  // result does not depend on the order in which links are loaded.
  KinshipGraph graph = kinship_graph_new();
  kinship_add_parent(graph, 3, 1, "adopted");
  kinship_add_parent(graph, 3, 1, "Birth");
  kinship_add_parent(graph, 4, 1, "birth");
  kinship_add_parent(graph, 4, 1, "adopted");
  kinship_add_parent(graph, 5, 5, "birth");  // a person is not its own parent
  ASSERT_EQ(graph.parents.at(3).size(), 1u);
  // The nature is stored as written, with its capital letter; case is ignored only when natures
  // are compared.
  EXPECT_EQ(graph.parents.at(3)[0].nature, "Birth");
  ASSERT_EQ(graph.parents.at(4).size(), 1u);
  EXPECT_EQ(graph.parents.at(4)[0].nature, "birth");
  // Replacing the nature of a link must not list the child a second time under the parent.
  EXPECT_EQ(graph.children.at(1), (std::vector<std::int64_t>{3, 4}));
  EXPECT_FALSE(graph.parents.contains(5));

  // A couple is stored in both directions, so adding it again with the persons swapped changes
  // nothing. A person coupled with itself leaves no entry at all.
  kinship_add_couple(graph, 1, 2);
  kinship_add_couple(graph, 2, 1);
  kinship_add_couple(graph, 7, 7);
  EXPECT_EQ(graph.couples.at(1), std::vector<std::int64_t>{2});
  EXPECT_EQ(graph.couples.at(2), std::vector<std::int64_t>{1});
  EXPECT_FALSE(graph.couples.contains(7));
}

TEST(FindBloodRelationships, SiblingsFullAndHalf) {
  KinshipGraph graph;
  add_child(graph, 3, 1, 2);
  add_child(graph, 4, 1, 2);
  add_child(graph, 7, 6, 2);                 // the mother's child by another man
  kinship_add_parent(graph, 8, 2, "birth");  // no other parent recorded
  for (auto [id, sex] : {std::pair{3, Sex::Male}, {4, Sex::Male}, {7, Sex::Female}, {8, Sex::Male}}) {
    kinship_set_sex(graph, id, sex);
  }

  const auto full = find_blood_relationships(graph, 3, 4);
  ASSERT_EQ(full.size(), 1u);
  // The two parents form one couple and give one result with both as common ancestors. The path
  // runs through only one of them, here 1. The term describes the second person, so the sex of 4
  // picks "brother".
  EXPECT_EQ(full[0], (KinshipResult{"brother", "blood", Generations{1, 1}, std::nullopt, {1, 2}, {3, 1, 4}}));

  const auto half = find_blood_relationships(graph, 3, 7);
  ASSERT_EQ(half.size(), 1u);
  // Only 2 is shared, and the other recorded parents, 1 and 6, differ. That difference is what
  // makes the relationship a half one.
  EXPECT_EQ(half[0], (KinshipResult{"half-sister", "blood", Generations{1, 1}, std::nullopt, {2}, {3, 2, 7}}));

  // Without a recorded other parent on one side the two count as full.
  const auto unknown_other = find_blood_relationships(graph, 3, 8);
  ASSERT_EQ(unknown_other.size(), 1u);
  EXPECT_EQ(unknown_other[0].term, "brother");

  // Persons 1 and 6 each have a child with 2 but share no ancestor, and a common partner is no
  // blood tie.
  EXPECT_TRUE(find_blood_relationships(graph, 1, 6).empty());
}

TEST(FindBloodRelationships, NaturesColourTheRelationship) {
  KinshipGraph both_adopted;
  // Only the links of 3 are adoptive. One non-birth link on either side is enough to colour the
  // whole relationship.
  add_child(both_adopted, 3, 1, 2, "adopted", " Adopted");
  add_child(both_adopted, 4, 1, 2);
  const auto adopted = find_blood_relationships(both_adopted, 3, 4);
  ASSERT_EQ(adopted.size(), 1u);
  EXPECT_EQ(adopted[0].nature, "adopted");
  EXPECT_EQ(adopted[0].common_ancestors, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(adopted[0].path, (std::vector<std::int64_t>{3, 1, 4}));
  EXPECT_EQ(adopted[0].term, "sibling");  // no sex recorded for B

  // The birth parent represents the couple and the relationship is by birth.
  KinshipGraph one_adopted;
  // The link to 1 is "step" and the link to 2 is "birth", so the path goes through 2 instead of 1
  // and no nature is reported.
  add_child(one_adopted, 3, 1, 2, "step", "birth");
  add_child(one_adopted, 4, 1, 2);
  const auto mixed = find_blood_relationships(one_adopted, 3, 4);
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].nature, std::nullopt);
  EXPECT_EQ(mixed[0].path, (std::vector<std::int64_t>{3, 2, 4}));

  // A nature met lower down colours everything above it; at equal depth an
  // all-birth way up wins over a non-birth one.
  KinshipGraph deeper;
  add_child(deeper, 5, 1, 2);  // grandparent couple 1, 2
  add_child(deeper, 6, 1, 2);
  // The foster link is the lowest step on this side. The links from 5 and 6 up to the grandparents
  // are by birth, yet the cousins still come out as "foster".
  add_child(deeper, 3, 5, 9, "foster", "foster");
  add_child(deeper, 4, 6, 10);
  const auto cousins = find_blood_relationships(deeper, 3, 4);
  ASSERT_EQ(cousins.size(), 1u);
  EXPECT_EQ(cousins[0].nature, "foster");
  EXPECT_EQ(cousins[0].generations, (Generations{2, 2}));
}

TEST(FindBloodRelationships, DirectLinesAndCousins) {
  KinshipGraph graph;
  // Persons 1 and 12 are siblings; 3 is the child of 1, 14 the child of 12 and 15 the child of 14.
  // The same tree serves a search upwards, one downwards and one across.
  add_child(graph, 1, 10, 11);
  add_child(graph, 12, 10, 11);
  add_child(graph, 3, 1, 2);
  add_child(graph, 14, 13, 12);
  kinship_add_parent(graph, 15, 14, "");
  kinship_set_sex(graph, 15, Sex::Female);
  kinship_set_sex(graph, 10, Sex::Male);

  const auto ancestor = find_blood_relationships(graph, 3, 10);
  ASSERT_EQ(ancestor.size(), 1u);
  // Generations count the steps up from the first person and then down to the second. An ancestor
  // is its own meeting point, so the second number is 0 and 10 is the only common ancestor,
  // without 11.
  EXPECT_EQ(ancestor[0], (KinshipResult{"grandfather", "blood", Generations{2, 0}, std::nullopt, {10}, {3, 1, 10}}));

  const auto descendant = find_blood_relationships(graph, 10, 15);
  ASSERT_EQ(descendant.size(), 1u);
  EXPECT_EQ(descendant[0].term, "great-granddaughter");
  // With the older person first, the steps move to the second number: 10 to 12, 14 and 15 is three
  // steps down.
  EXPECT_EQ(descendant[0].generations, (Generations{0, 3}));
  EXPECT_EQ(descendant[0].path, (std::vector<std::int64_t>{10, 12, 14, 15}));

  const auto removed = find_blood_relationships(graph, 3, 15);
  ASSERT_EQ(removed.size(), 1u);
  // Person 3 climbs two steps to 10, and three steps lead down to 15. The smaller number less one
  // gives 1st cousin, and the difference gives one removal. The path names the meeting point once.
  EXPECT_EQ(removed[0],
            (KinshipResult{
                "1st cousin 1x removed", "blood", Generations{2, 3}, std::nullopt, {10, 11}, {3, 1, 10, 12, 14, 15}}));
}

TEST(FindBloodRelationships, DoubleFirstCousinsGiveOneResultPerCouple) {
  KinshipGraph graph;
  // Persons 3 and 4 are siblings, as are 7 and 8. Since 9 descends from 3 and 8, and 10 from 7 and
  // 4, they are cousins through both couples, once through the adoption of 3.
  add_child(graph, 3, 1, 2, "adopted", "adopted");
  add_child(graph, 4, 1, 2);
  add_child(graph, 7, 5, 6);
  add_child(graph, 8, 5, 6);
  add_child(graph, 9, 3, 8);
  add_child(graph, 10, 7, 4);
  const auto results = find_blood_relationships(graph, 9, 10);
  ASSERT_EQ(results.size(), 2u);
  // Equal depths: the all-birth relationship sorts first.
  EXPECT_EQ(results[0],
            (KinshipResult{"1st cousin", "blood", Generations{2, 2}, std::nullopt, {5, 6}, {9, 8, 5, 7, 10}}));
  EXPECT_EQ(results[1], (KinshipResult{"1st cousin", "blood", Generations{2, 2}, "adopted", {1, 2}, {9, 3, 1, 4, 10}}));
}

TEST(FindBloodRelationships, ClosestRelationshipFirst) {
  // B is A's half-brother through their mother 2 and also A's 1st cousin
  // through their fathers, the brothers 1 and 5.
  KinshipGraph graph;
  // The half-brother tie takes one step up and one down, the cousin tie two and two, so the closer
  // one comes first. The shared mother 2 does not hide the second tie through the fathers.
  add_child(graph, 1, 20, 21);
  add_child(graph, 5, 20, 21);
  add_child(graph, 3, 1, 2);
  add_child(graph, 4, 5, 2);
  kinship_set_sex(graph, 4, Sex::Male);
  const auto results = find_blood_relationships(graph, 3, 4);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].term, "half-brother");
  EXPECT_EQ(results[0].common_ancestors, std::vector<std::int64_t>{2});
  EXPECT_EQ(results[1].term, "1st cousin");
  EXPECT_EQ(results[1].common_ancestors, (std::vector<std::int64_t>{20, 21}));

  // (3, 1) sorts before (2, 2) although its depth pair is greater.
  KinshipGraph uneven;
  // Going up from 36, the way through 34 and 33 reaches 31 in three steps, and the way through 37
  // reaches 40 in two. Person 30 is one step below 31 and, by way of 38, two below 40.
  add_child(uneven, 30, 31, 32);  // B, daughter of 31 and 32
  add_child(uneven, 33, 31, 32);  // B's sibling, A's grandparent
  add_child(uneven, 34, 33, 35);
  add_child(uneven, 36, 34, 37);  // A
  add_child(uneven, 37, 40, 41);  // A's mother, daughter of 40 and 41
  // This is a third parent for 30; the graph does not limit a child to two.
  kinship_add_parent(uneven, 30, 38, "adopted");
  add_child(uneven, 38, 40, 41);  // B's adoptive parent, another child of 40 and 41
  const auto mixed = find_blood_relationships(uneven, 36, 30);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].generations, (Generations{3, 1}));
  // No sex is recorded for 30, so the term names both forms.
  EXPECT_EQ(mixed[0].term, "great-aunt/uncle");
  EXPECT_EQ(mixed[1].generations, (Generations{2, 2}));
  EXPECT_EQ(mixed[1].nature, "adopted");
}

TEST(FindBloodRelationships, LinkCyclesTerminate) {
  KinshipGraph graph;
  add_child(graph, 3, 1, 2);
  add_child(graph, 4, 1, 2);
  // The cycle of 5 and 6 lies above 1 and is therefore shared by both siblings. The search must
  // end, and must still report only the closest couple, 1 and 2.
  kinship_add_parent(graph, 1, 5, "birth");
  kinship_add_parent(graph, 5, 6, "birth");
  kinship_add_parent(graph, 6, 5, "birth");  // 5 is its own grandparent
  const auto results = find_blood_relationships(graph, 3, 4);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].common_ancestors, (std::vector<std::int64_t>{1, 2}));

  KinshipGraph loop;
  kinship_add_parent(loop, 1, 2, "birth");
  kinship_add_parent(loop, 2, 1, "birth");
  // Two persons who are each other's parent give no relationship at all, not one in each
  // direction.
  EXPECT_TRUE(find_blood_relationships(loop, 1, 2).empty());
}

TEST(KinshipResultJson, WritesTheFixedMembersInOrder) {
  KinshipGraph graph;
  add_child(graph, 3, 1, 2);
  add_child(graph, 4, 1, 2);
  kinship_set_sex(graph, 4, Sex::Male);
  json::Writer blood;
  // A list is written as an array, while the single result further down is written as a bare
  // object. An absent nature still appears, as null, so the set of members stays fixed.
  blood.value(find_blood_relationships(graph, 3, 4));
  EXPECT_EQ(blood.text(),
            R"([{"term":"brother","kind":"blood","generations":[1,1],"nature":null,"common_ancestors":[1,2],)"
            R"("path":[3,1,4]}])");

  json::Writer marriage;
  // Built by hand to show the opposite case: generations are absent and the nature is set. The
  // empty ancestor list is written as an empty array, not as null.
  marriage.value(KinshipResult{"wife", "spouse", std::nullopt, "step", {}, {3, 20}});
  EXPECT_EQ(marriage.text(),
            R"({"term":"wife","kind":"spouse","generations":null,"nature":"step","common_ancestors":[],)"
            R"("path":[3,20]})");
}

}  // namespace
}  // namespace qvl::core
