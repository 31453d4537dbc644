// Colour marks: what the tree views draw, computed afresh from the colour
// codes, the family graph and the persons' sexes. For every marked person
// the colours in the order first given, each with its three latest reasons.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;
struct FamilyGraph;

//! Why a person carries a colour: shown as before + name + after.
struct ColorMarkReason {
  std::string before;          //!< text before the coded person's name
  std::int64_t person_id = 0;  //!< the coded person
  std::string name;            //!< the coded person's display name
  std::string after;           //!< text after the name
  bool own = false;            //!< the marked person is the coded person
  std::uint64_t persons = 0;   //!< persons the code marks this way

  bool operator==(const ColorMarkReason&) const = default;
};

//! One colour on a person.
struct ColorMark {
  std::string color;                     //!< colour key
  std::vector<ColorMarkReason> reasons;  //!< oldest first, at most three

  bool operator==(const ColorMark&) const = default;
};

//! The colours of one person.
struct PersonColorMarks {
  std::int64_t id = 0;           //!< person id
  std::vector<ColorMark> marks;  //!< in the order first given

  bool operator==(const PersonColorMarks&) const = default;
};

//! Marks under construction: person → colours with reasons.
using ColorMarkMap = std::unordered_map<std::int64_t, std::vector<ColorMark>>;

//! The marks of all codes, ascending by person; fails when the codes are
//! unreadable or the graph or the person table cannot be read.
[[nodiscard]] std::expected<std::vector<PersonColorMarks>, StoreError> compute_color_marks(TreeDocument& doc);

//! Adds one reason to the person's colour; an equal reason is kept once and
//! only the three newest stay.
void add_color_mark(ColorMarkMap& marks, std::int64_t person, const std::string& color, const ColorMarkReason& reason);

//! The reason of the coded person himself.
ColorMarkReason own_color_reason(std::int64_t person_id, const std::string& name, std::string after,
                                 std::uint64_t count);

//! "Ancestors of " + name + " and their descendants".
ColorMarkReason ancestor_descendant_reason(std::int64_t person_id, const std::string& name, std::uint64_t count);

//! The person's preferred parents as (father slot, mother slot), swapped
//! when the first partner's sex is "F" or else the second's is "M".
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> parents_father_first(
    const FamilyGraph& graph, const std::unordered_map<std::int64_t, std::string>& sexes, std::int64_t person);

}  // namespace qvl::store
