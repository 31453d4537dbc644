// Relationship wording: ordinals, greats, blood terms for every shape of
// relationship, and the in-law rules.
#include "qvl/core/kinship_terms.hpp"

#include <gtest/gtest.h>

namespace qvl::core {
namespace {

TEST(KinshipTerms, OrdinalSuffixes) {
  // The last digit picks the suffix, except when the last two digits are 11, 12 or 13: 21 takes
  // "st", but 11 and 111 take "th". 1002 shows that higher digits do not matter.
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {1, "st"},  {2, "nd"},  {3, "rd"},   {4, "th"},   {11, "th"},  {12, "th"},  {13, "th"},
      {21, "st"}, {22, "nd"}, {101, "st"}, {111, "th"}, {112, "th"}, {113, "th"}, {1002, "nd"},
  };
  for (const auto& [n, suffix] : cases) EXPECT_EQ(ordinal_suffix(n), suffix) << n;
}

TEST(KinshipTerms, GreatsPrefix) {
  // Zero gives no prefix and one gives a plain "great-" without a number; counting starts at two.
  EXPECT_EQ(greats_prefix(0), "");
  EXPECT_EQ(greats_prefix(1), "great-");
  EXPECT_EQ(greats_prefix(2), "2nd great-");
  EXPECT_EQ(greats_prefix(11), "11th great-");
  EXPECT_EQ(greats_prefix(23), "23rd great-");
}

TEST(KinshipTerms, BloodRelationshipNames) {
  // The numbers are the steps up to the common ancestor and down to the other person. A direct
  // line has two greats fewer than steps, so 12 steps give "10th great-". Great-aunts and
  // great-nieces follow the same sum on their longer side. For cousins, the smaller number less
  // one is the degree and the difference is the removal: 5 and 3 give "2nd cousin 2x removed".
  // Unknown and Other both take the neutral word.
  const struct {
    std::uint32_t up, down;
    bool half;
    Sex sex;
    std::string_view term;
  } cases[] = {
      {0, 0, false, Sex::Male, "same person"},
      {0, 1, false, Sex::Male, "son"},
      {0, 1, true, Sex::Male, "son"},  // no half in a direct line
      {0, 2, false, Sex::Female, "granddaughter"},
      {0, 3, false, Sex::Unknown, "great-grandchild"},
      {0, 4, false, Sex::Male, "2nd great-grandson"},
      {0, 12, false, Sex::Female, "10th great-granddaughter"},
      {1, 0, false, Sex::Female, "mother"},
      {2, 0, true, Sex::Male, "grandfather"},
      {3, 0, false, Sex::Other, "great-grandparent"},
      {5, 0, false, Sex::Female, "3rd great-grandmother"},
      {12, 0, false, Sex::Male, "10th great-grandfather"},
      {1, 1, false, Sex::Male, "brother"},
      {1, 1, true, Sex::Female, "half-sister"},
      {1, 1, false, Sex::Other, "sibling"},
      {1, 2, false, Sex::Male, "nephew"},
      {1, 3, false, Sex::Female, "great-niece"},
      {1, 3, false, Sex::Other, "great-niece/nephew"},
      {1, 3, true, Sex::Unknown, "half-great-niece/nephew"},
      {1, 4, false, Sex::Male, "2nd great-nephew"},
      {2, 1, false, Sex::Female, "aunt"},
      {2, 1, true, Sex::Female, "half-aunt"},
      {3, 1, false, Sex::Male, "great-uncle"},
      {3, 1, false, Sex::Unknown, "great-aunt/uncle"},
      {2, 2, false, Sex::Male, "1st cousin"},
      {3, 2, false, Sex::Female, "1st cousin 1x removed"},
      {2, 3, false, Sex::Female, "1st cousin 1x removed"},
      {4, 4, false, Sex::Male, "3rd cousin"},
      {5, 3, false, Sex::Male, "2nd cousin 2x removed"},
      {2, 4, true, Sex::Male, "half-1st cousin 2x removed"},
      {12, 12, false, Sex::Male, "11th cousin"},
      {13, 13, false, Sex::Male, "12th cousin"},
      {22, 22, false, Sex::Male, "21st cousin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blood_relationship_name(c.up, c.down, c.half, c.sex), c.term) << c.up << "," << c.down;
  }
}

TEST(KinshipTerms, SiblingInLawKeepsOnlyAFullHalfPrefix) {
  // Only the half prefix is taken from the given term; the noun comes from the sex, so
  // "half-sister" with a male gives a brother.
  EXPECT_EQ(sibling_in_law_name("half-sister", Sex::Male), "half-brother-in-law");
  // The prefix counts only with its hyphen, so a bare "half" is dropped.
  EXPECT_EQ(sibling_in_law_name("half", Sex::Male), "brother-in-law");
  EXPECT_EQ(sibling_in_law_name("brother", Sex::Female), "sister-in-law");
  EXPECT_EQ(sibling_in_law_name("half-brother", Sex::Other), "half-sibling-in-law");
}

TEST(KinshipTerms, InLawRules) {
  // B related to A's spouse: B's sex picks the word, the spouse's sex the
  // possessive.
  EXPECT_EQ(spouse_relative_name(0, 1, "son", Sex::Male, Sex::Female), "stepson");
  // Children, parents and siblings of the spouse have words of their own.
  EXPECT_EQ(spouse_relative_name(1, 0, "mother", Sex::Female, Sex::Male), "mother-in-law");
  EXPECT_EQ(spouse_relative_name(1, 1, "half-sister", Sex::Female, Sex::Male), "half-sister-in-law");
  // Relatives further away are described with a possessive, and the given term is kept unchanged.
  // The last argument is the spouse's sex, so a male uncle is still the "wife's uncle".
  EXPECT_EQ(spouse_relative_name(2, 1, "uncle", Sex::Male, Sex::Female), "wife's uncle");
  EXPECT_EQ(spouse_relative_name(2, 2, "1st cousin", Sex::Female, Sex::Male), "husband's 1st cousin");
  // An unrecorded sex of the spouse gives the neutral "spouse's". A great-grandparent is already
  // too distant for an "-in-law" word.
  EXPECT_EQ(spouse_relative_name(3, 0, "great-grandmother", Sex::Female, Sex::Unknown), "spouse's great-grandmother");
  // B the spouse of A's relative: B's sex picks both.
  EXPECT_EQ(relative_spouse_name(0, 1, "son", Sex::Female), "daughter-in-law");
  // The same steps give another word than above: a parent's spouse is a step-parent, while a
  // spouse's parent is a parent-in-law.
  EXPECT_EQ(relative_spouse_name(1, 0, "mother", Sex::Male), "stepfather");
  EXPECT_EQ(relative_spouse_name(1, 1, "sister", Sex::Male), "brother-in-law");
  EXPECT_EQ(relative_spouse_name(2, 1, "uncle", Sex::Female), "uncle's wife");
  // The possessive comes from the relative's term and the last word from B's sex, which is why the
  // two can both be male.
  EXPECT_EQ(relative_spouse_name(0, 2, "grandson", Sex::Male), "grandson's husband");
  EXPECT_EQ(relative_spouse_name(3, 3, "2nd cousin", Sex::Other), "2nd cousin's spouse");
}

}  // namespace
}  // namespace qvl::core
