// Division rounding toward negative infinity: calendar arithmetic reaches
// years and month totals before year 0, where C++'s division would round
// toward zero. Private to the calendar sources.
#pragma once

#include <cstdint>

namespace qvl::core::detail {

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace qvl::core::detail
