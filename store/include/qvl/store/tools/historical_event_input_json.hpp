// The reading description of a historical event as its editor sends it.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/tools/historical_events.hpp"

namespace qvl::json {

//! "struct HistoricalEventInput": `name` and `start_year` required; no end
//! year, empty place and description and not hidden when left out (null
//! is refused for the two texts).
template <>
struct Describe<store::tools::HistoricalEventInput> {
  static const Record<store::tools::HistoricalEventInput>& record();
};

}  // namespace qvl::json
