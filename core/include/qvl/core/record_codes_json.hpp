// The reading descriptions of the record kind and of a person's sex, for
// the readers of command arguments. Kept apart from record_codes.hpp so that
// users of the plain codes do not pull in the JSON layer.
#pragma once

#include "qvl/core/record_codes.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

//! The eight kinds by their texts, "person" to "place"; no other text reads.
template <>
struct Describe<core::TargetKind> {
  static const Enumeration<core::TargetKind>& enumeration();
};

template <>
struct Describe<core::Sex> {
  static const Enumeration<core::Sex>& enumeration();
};

}  // namespace qvl::json
