// The English wording of relationships: the term that completes "B is A's
// …" from generation counts, a half-relationship flag and the sex of the
// people involved. Used by the blood search and the relationship finder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qvl/core/record_codes.hpp"

namespace qvl::core {

//! The role of B whose word depends on B's sex.
enum class KinshipRole : std::uint8_t {
  Parent,          //!< father, mother, parent
  Child,           //!< son, daughter, child
  Sibling,         //!< brother, sister, sibling
  SiblingsChild,   //!< nephew, niece, niece/nephew
  ParentsSibling,  //!< uncle, aunt, aunt/uncle
  Spouse,          //!< husband, wife, spouse
  SpousesChild,    //!< stepson, stepdaughter, stepchild
  ParentsSpouse,   //!< stepfather, stepmother, stepparent
  SpousesParent,   //!< father-in-law, mother-in-law, parent-in-law
  ChildsSpouse,    //!< son-in-law, daughter-in-law, child-in-law
  SiblingInLaw,    //!< brother-in-law, sister-in-law, sibling-in-law
};

//! The word of a role for a sex: the male word for Male, the female word for
//! Female, the neutral word for every other code.
std::string_view kinship_word(KinshipRole role, Sex sex);

//! The English ordinal suffix of a number ("st", "nd", "rd" or "th").
std::string_view ordinal_suffix(std::uint64_t n);

//! The prefix that counts greats: "" for 0, "great-" for 1, "2nd great-" and
//! so on from 2.
std::string greats_prefix(std::uint32_t count);

//! The term of a blood relationship where B is `down` parent steps and A
//! `up` parent steps below their common ancestor ("brother", "great-aunt",
//! "1st cousin 1x removed", "same person" for 0 and 0).
std::string blood_relationship_name(std::uint32_t up, std::uint32_t down, bool half, Sex sex);

//! The sibling-in-law word for the sex, with "half-" in front when the blood
//! term of the underlying sibling relationship has it.
std::string sibling_in_law_name(std::string_view blood_term, Sex sex);

//! The term of B related to A through A's spouse S, from the blood
//! relationship of B to S ("stepson", "brother-in-law", "wife's uncle").
std::string spouse_relative_name(std::uint32_t up, std::uint32_t down, std::string_view blood_term, Sex b_sex,
                                 Sex spouse_sex);

//! The term of B related to A as the spouse of T, from the blood relationship
//! of T to A ("daughter-in-law", "stepfather", "uncle's wife").
std::string relative_spouse_name(std::uint32_t up, std::uint32_t down, std::string_view blood_term, Sex b_sex);

}  // namespace qvl::core
