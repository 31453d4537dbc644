// The reading descriptions of citation guidance and extras, for the
// readers of command arguments and of records that hold them. Kept apart
// from citation_guidance.hpp so that users of the plain records do not pull
// in the JSON layer.
#pragma once

#include "qvl/core/citation_guidance.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

template <>
struct Describe<core::CitationGuidance> {
  static const Record<core::CitationGuidance>& record();
};
template <>
struct Describe<core::CitationExtra> {
  static const Record<core::CitationExtra>& record();
};

}  // namespace qvl::json
