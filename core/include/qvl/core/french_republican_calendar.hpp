// The lengths of the French Republican months: twelve months of 30 days and
// the complementary days, five or six as the year is common or sextile.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>

namespace qvl::core {

//! The days of a month of the French Republican year, the months numbered
//! in the order of french_republican_months (1 Vendémiaire to 13 the
//! complementary days): 30, and for the complementary days 6 in a sextile
//! year and 5 otherwise. The sextile years are 3, 7, 11 and 15, then from
//! year 20 every fourth year, except the centuries not divisible by 400 and
//! the years divisible by 4000. A month outside 1 to 13 has 0 days.
std::uint8_t french_republican_month_length(std::int64_t year, std::uint8_t month);

}  // namespace qvl::core
