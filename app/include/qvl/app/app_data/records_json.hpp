// The reading description of the launch preferences, for the command that
// takes them as its argument: an object whose six members may each be
// missing (reopening the last tree then counts as on, the others as off),
// or an array of at most six booleans in member order.
#pragma once

#include "qvl/app/app_data/records.hpp"
#include "qvl/json/record.hpp"

namespace qvl::json {

template <>
struct Describe<app::app_data::LaunchPreferences> {
  static const Record<app::app_data::LaunchPreferences>& record();
};

}  // namespace qvl::json
