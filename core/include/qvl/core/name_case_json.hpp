// The JSON description of the surname case the conversion tool reads from
// the front end. Kept apart from name_case.hpp so that users of the plain
// conversion do not pull in the JSON layer.
#pragma once

#include "qvl/core/name_case.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

//! "upper", "title", "lower".
template <>
struct Describe<core::NameCase> {
  static const Enumeration<core::NameCase>& enumeration();
};

}  // namespace qvl::json
