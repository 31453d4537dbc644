// The Hebrew year's length by the fixed calendar's arithmetic: the new moon
// (molad) of Tishrei counted in parts of an hour from the epoch, then the
// postponements that keep 1 Tishrei off Sunday, Wednesday and Friday and
// keep every year within its permitted lengths.
#include "qvl/core/hebrew_calendar.hpp"

#include <array>

#include "floor_division.hpp"

namespace qvl::core {

namespace {

using detail::floor_div;

// Days from the epoch to the day of the molad of Tishrei of the year, moved
// a day on when that day would put 1 Tishrei on Sunday, Wednesday or
// Friday (the molad's own weekday rules, "lo ADU rosh").
std::int64_t days_to_molad_of_tishrei(std::int64_t year) {
  // A lunation is 29 days, 12 hours and 793 parts, an hour 1080 parts. The
  // first molad (BaHaRaD) fell 5 hours 204 parts into the second day;
  // counting from six hours later moves a molad at or after noon (molad
  // zaken) to the next day.
  const std::int64_t months = floor_div(235 * year - 234, 19);
  const std::int64_t parts = 12084 + 13753 * months;
  const std::int64_t day = 29 * months + floor_div(parts, 25920);
  return (3 * (day + 1)) % 7 < 3 ? day + 1 : day;
}

// The days 1 Tishrei moves on beyond the molad's day, so that no common
// year has 356 days and no leap year 382 (the GaTaRaD and BeTUTaKPaT rules).
std::int64_t new_year_delay(std::int64_t year) {
  const std::int64_t before = days_to_molad_of_tishrei(year - 1);
  const std::int64_t now = days_to_molad_of_tishrei(year);
  const std::int64_t after = days_to_molad_of_tishrei(year + 1);
  if (after - now == 356) return 2;
  if (now - before == 382) return 1;
  return 0;
}

std::int64_t days_to_new_year(std::int64_t year) { return days_to_molad_of_tishrei(year) + new_year_delay(year); }

bool hebrew_leap_year(std::int64_t year) {
  std::int64_t place = (7 * year + 1) % 19;
  if (place < 0) place += 19;
  return place < 7;
}

std::int64_t hebrew_year_length(std::int64_t year) { return days_to_new_year(year + 1) - days_to_new_year(year); }

}  // namespace

std::uint8_t hebrew_month_length(std::int64_t year, std::uint8_t month) {
  // Tishrei to Elul; Heshvan, Kislev and the two Adars depend on the year.
  static constexpr std::array<std::uint8_t, 13> fixed = {30, 0, 0, 29, 30, 0, 0, 30, 29, 30, 29, 30, 29};
  enum : std::uint8_t { heshvan = 2, kislev = 3, adar = 6, adar_ii = 7 };
  if (month < 1 || month > fixed.size()) return 0;
  switch (month) {
    case heshvan: return hebrew_year_length(year) % 10 == 5 ? 30 : 29;  // a complete year: 355 or 385
    case kislev: return hebrew_year_length(year) % 10 == 3 ? 29 : 30;   // a deficient year: 353 or 383
    case adar: return hebrew_leap_year(year) ? 30 : 29;                 // Adar I of a leap year
    case adar_ii: return hebrew_leap_year(year) ? 29 : 0;
    default: return fixed[month - 1];
  }
}

}  // namespace qvl::core
