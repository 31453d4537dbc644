// The reading description of the date calculator's direction argument
// ("birth" or "event", or the object form {"birth": null}). Kept apart from
// date_calc.hpp so that users of the calculator do not pull in the JSON
// layer.
#pragma once

#include "qvl/core/date_calc.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

//! `birth` then `event`, exact and case-sensitive.
template <>
struct Describe<core::AgeDirection> {
  static const Enumeration<core::AgeDirection>& enumeration();
};

}  // namespace qvl::json
