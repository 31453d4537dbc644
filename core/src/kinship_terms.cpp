// Relationship wording. Greats are counted with an ordinal ("3rd great-")
// rather than repeated, so terms stay readable at any depth.
#include "qvl/core/kinship_terms.hpp"

#include <array>

namespace qvl::core {

namespace {

// Male, female and neutral word of each role, in KinshipRole order.
constexpr std::array<std::array<std::string_view, 3>, 11> role_words = {{
    {"father", "mother", "parent"},
    {"son", "daughter", "child"},
    {"brother", "sister", "sibling"},
    {"nephew", "niece", "niece/nephew"},
    {"uncle", "aunt", "aunt/uncle"},
    {"husband", "wife", "spouse"},
    {"stepson", "stepdaughter", "stepchild"},
    {"stepfather", "stepmother", "stepparent"},
    {"father-in-law", "mother-in-law", "parent-in-law"},
    {"son-in-law", "daughter-in-law", "child-in-law"},
    {"brother-in-law", "sister-in-law", "sibling-in-law"},
}};

std::string ordinal(std::uint64_t n) { return std::to_string(n) + std::string(ordinal_suffix(n)); }

// "grand" words of a direct line: 2 steps is grand-, each further step a
// great.
std::string direct_line(std::uint32_t steps, KinshipRole role, Sex sex) {
  const std::string_view word = kinship_word(role, sex);
  if (steps == 1) return std::string(word);
  // The one-step case has already returned, so a caller must pass at least 1: with 0 the unsigned
  // subtraction would wrap. Four steps up give greats_prefix(2), hence "2nd great-grandfather" for
  // a male.
  return greats_prefix(steps - 2) + "grand" + std::string(word);
}

}  // namespace

std::string_view kinship_word(KinshipRole role, Sex sex) {
  // Any value other than Male or Female takes the neutral word.
  const std::size_t column = sex == Sex::Male ? 0 : sex == Sex::Female ? 1 : 2;
  // The enumerator's value is the row index and is not range-checked, so a new role needs its row
  // at the same position.
  return role_words[static_cast<std::size_t>(role)][column];
}

std::string_view ordinal_suffix(std::uint64_t n) {
  // The second test keeps 11, and likewise 111, on "th", while 21 still gets "st".
  if (n % 10 == 1 && n % 100 != 11) return "st";
  if (n % 10 == 2 && n % 100 != 12) return "nd";
  if (n % 10 == 3 && n % 100 != 13) return "rd";
  return "th";
}

std::string greats_prefix(std::uint32_t count) {
  if (count == 0) return {};
  if (count == 1) return "great-";
  return ordinal(count) + " great-";
}

// The term says what the second person is to the first: up counts steps from the first to the
// common ancestor, down from there to the second, whose sex picks the word.
std::string blood_relationship_name(std::uint32_t up, std::uint32_t down, bool half, Sex sex) {
  if (up == 0 && down == 0) return "same person";
  if (up == 0) return direct_line(down, KinshipRole::Child, sex);
  if (down == 0) return direct_line(up, KinshipRole::Parent, sex);
  std::string term = half ? "half-" : "";
  if (up == 1 && down == 1) {
    term.append(kinship_word(KinshipRole::Sibling, sex));
  } else if (up == 1) {
    // Here down is at least 2, since 1 was taken above, so the subtraction cannot wrap; 3 gives
    // "great-nephew".
    term.append(greats_prefix(down - 2)).append(kinship_word(KinshipRole::SiblingsChild, sex));
  } else if (down == 1) {
    term.append(greats_prefix(up - 2)).append(kinship_word(KinshipRole::ParentsSibling, sex));
  } else {
    // Both depths are at least 2 here, so the degree starts at 1. Depths 2 and 3 give "1st cousin
    // 1x removed".
    const std::uint32_t degree = (up < down ? up : down) - 1;
    const std::uint32_t removal = up > down ? up - down : down - up;
    term.append(ordinal(degree)).append(" cousin");
    if (removal > 0) term.append(" ").append(std::to_string(removal)).append("x removed");
  }
  return term;
}

std::string sibling_in_law_name(std::string_view blood_term, Sex sex) {
  const std::string word(kinship_word(KinshipRole::SiblingInLaw, sex));
  // Half-ness is read back from the wording, so this depends on blood_relationship_name putting
  // "half-" first.
  return blood_term.starts_with("half-") ? "half-" + word : word;
}

std::string spouse_relative_name(std::uint32_t up, std::uint32_t down, std::string_view blood_term, Sex b_sex,
                                 Sex spouse_sex) {
  // The depths run from the spouse to b, so 0 and 1 make b the spouse's child.
  if (up == 0 && down == 1) return std::string(kinship_word(KinshipRole::SpousesChild, b_sex));
  if (up == 1 && down == 0) return std::string(kinship_word(KinshipRole::SpousesParent, b_sex));
  if (up == 1 && down == 1) return sibling_in_law_name(blood_term, b_sex);
  // The spouse's own sex picks the possessive, as in "wife's 1st cousin".
  return std::string(kinship_word(KinshipRole::Spouse, spouse_sex)) + "'s " + std::string(blood_term);
}

std::string relative_spouse_name(std::uint32_t up, std::uint32_t down, std::string_view blood_term, Sex b_sex) {
  // Here the blood tie ends at b's partner: 0 and 1 mean b's partner is the first person's child.
  if (up == 0 && down == 1) return std::string(kinship_word(KinshipRole::ChildsSpouse, b_sex));
  if (up == 1 && down == 0) return std::string(kinship_word(KinshipRole::ParentsSpouse, b_sex));
  if (up == 1 && down == 1) return sibling_in_law_name(blood_term, b_sex);
  return std::string(blood_term) + "'s " + std::string(kinship_word(KinshipRole::Spouse, b_sex));
}

}  // namespace qvl::core
