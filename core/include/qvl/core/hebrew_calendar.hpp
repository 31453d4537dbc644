// The lengths of the Hebrew months, which depend on the year: the year has
// twelve or thirteen months, and Heshvan and Kislev give or take a day so
// that the new year falls on a permitted weekday.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>

namespace qvl::core {

//! The days of a month of the Hebrew year, the months numbered in the order
//! of hebrew_months (1 Tishrei to 13 Elul). Adar (6) has 30 days in a leap
//! year (years 3, 6, 8, 11, 14, 17 and 19 of the 19-year cycle), as Adar I,
//! and 29 otherwise; Adar II (7) has 29 in a leap year and 0 otherwise.
//! Heshvan (2) has 30 days in a complete year (355 or 385 days), Kislev (3)
//! 29 in a deficient one (353 or 383). A month outside 1 to 13 has 0 days.
std::uint8_t hebrew_month_length(std::int64_t year, std::uint8_t month);

}  // namespace qvl::core
