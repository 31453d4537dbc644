// The reading description of the record kind, for the readers of record
// references in command arguments. Kept apart from record_codes.hpp so that
// users of the plain codes do not pull in the JSON layer.
#pragma once

#include "qvl/core/record_codes.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

template <>
struct Describe<core::TargetKind> {
  static const Enumeration<core::TargetKind>& enumeration();
};

}  // namespace qvl::json
