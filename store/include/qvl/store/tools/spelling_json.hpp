// The JSON descriptions of the spelling enumerations the commands read: the
// areas a scan covers and the field a correction writes. Kept apart from
// spelling_scan.hpp so that users of the plain values do not pull in the
// JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/tools/spelling_scan.hpp"

namespace qvl::json {

//! "facts", "notes", "media", "tasks", "sources".
template <>
struct Describe<store::tools::SpellArea> {
  static const Enumeration<store::tools::SpellArea>& enumeration();
};

//! "fact_description", …, "citation_text", in the order of the field table.
template <>
struct Describe<store::tools::SpellField> {
  static const Enumeration<store::tools::SpellField>& enumeration();
};

}  // namespace qvl::json
