// The reading descriptions of the reference-number options, for the readers
// of command arguments. Kept apart from reference_options.hpp so that users
// of the plain records do not pull in the JSON layer.
#pragma once

#include "qvl/core/reference_options.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

template <>
struct Describe<core::RefFormat> {
  static const Enumeration<core::RefFormat>& enumeration();
};
template <>
struct Describe<core::RefScheme> {
  static const Record<core::RefScheme>& record();
};
template <>
struct Describe<core::ReferenceOptions> {
  static const Record<core::ReferenceOptions>& record();
};

}  // namespace qvl::json
