// The reading descriptions of a person's name and its kind, for the readers
// of command arguments (the names of a saved person). Kept apart from
// person_name.hpp so that users of the plain record do not pull in the JSON
// layer.
#pragma once

#include "qvl/core/person_name.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

template <>
struct Describe<core::NameKind> {
  static const Enumeration<core::NameKind>& enumeration();
};
template <>
struct Describe<core::PersonName> {
  static const Record<core::PersonName>& record();
};

}  // namespace qvl::json
