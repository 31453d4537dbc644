// The "_PRIM Y" line other programs keep under a media link to mark a
// person's primary photo. Import and export must read it alike, or a mark
// the import took for the portrait could survive the export beside it.
#pragma once

#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/node.hpp"

namespace qvl::migrate::detail {

// Whether a line kept under a media link marks the person's primary photo.
inline bool is_primary_mark(const gedcom::Node& line) {
  return line.tag == "_PRIM" && line.value && core::trim_white_space(*line.value) == "Y";
}

}  // namespace qvl::migrate::detail
