// Small families for the relationship tests: the partners, their children
// and the couple that links them, made in one call so a test names the
// family it needs instead of building it row by row.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "people/person_tree_fixture.hpp"

namespace qvl::store::test_support {

//! The ids of one couple's people and of the couple.
struct Household {
  std::int64_t first = 0;              //!< the first partner
  std::int64_t second = 0;             //!< the second partner
  std::vector<std::int64_t> children;  //!< in the order given
  std::int64_t couple = 0;
};

//! A PersonTree that also makes whole households.
class HouseholdTree : public PersonTree {
 protected:
  //! The two partners, then the children (each given name only), then the
  //! couple with the children linked by birth. The people are made first,
  //! in this order, so their ids are those of the same calls by hand.
  Household household(const std::string& first, const std::string& second,
                      std::initializer_list<std::string> children = {}) {
    Household made;
    made.first = person(first);
    made.second = person(second);
    for (const std::string& child : children) made.children.push_back(person(child));
    made.couple = ok(find_or_create_couple(doc(), made.first, made.second));
    for (std::int64_t child : made.children) ok(add_child_link(doc(), made.couple, child, "birth"));
    return made;
  }
};

}  // namespace qvl::store::test_support
