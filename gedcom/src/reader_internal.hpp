// Helpers the reader's files share (internal).
#pragma once

#include "qvl/gedcom/node.hpp"
#include "text.hpp"

#include <string_view>

namespace qvl::gedcom {

//! Whether a tag is a family fact: a relationship class of the catalogue, or
//! EVEN, FACT, REFN, CENS, RESI.
bool is_family_fact_tag(std::string_view tag);

//! Whether the line's first _QVL_PRIVATE sub-line has the value "Y" exactly.
inline bool is_marked_private(const Node& line) {
  const Node* p = first_child(line, "_QVL_PRIVATE");
  return p && p->value && *p->value == "Y"sv;
}

//! The line's raw value, or the empty text.
inline std::string_view raw_value(const Node& line) {
  return line.value ? std::string_view(*line.value) : std::string_view{};
}

}  // namespace qvl::gedcom
