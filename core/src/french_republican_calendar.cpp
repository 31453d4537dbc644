// Which French Republican years are sextile. The calendar began each year
// on the day of the autumn equinox at Paris, so its leap years were those
// the equinox made: 3, 7 and 11 of the years it was in use (1 to 14), and 15
// by the same reckoning, the four years after it being common. For the
// years after its use the equinox would need an ephemeris; Romme's
// arithmetic rule (every fourth year, except the centuries not divisible by
// 400 and the years divisible by 4000), proposed for the calendar but never
// enacted, agrees with the equinox from year 20 to nearly 50, so it counts
// from year 20. Applied from year 1 it would make 4, 8 and 12 sextile,
// against the dates of the time.
#include "qvl/core/french_republican_calendar.hpp"

namespace qvl::core {

namespace {

bool french_republican_sextile_year(std::int64_t year) {
  if (year < 20) return year == 3 || year == 7 || year == 11 || year == 15;
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) && year % 4000 != 0;
}

}  // namespace

std::uint8_t french_republican_month_length(std::int64_t year, std::uint8_t month) {
  constexpr std::uint8_t complementary_days = 13;
  if (month < 1 || month > complementary_days) return 0;
  if (month < complementary_days) return 30;
  return french_republican_sextile_year(year) ? 6 : 5;
}

}  // namespace qvl::core
