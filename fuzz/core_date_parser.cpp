// Fuzzes the readers of date text: the lenient grammar every stored date goes
// through, the strict reader of typed dates and the calculator on top of
// them. Date texts come from GEDCOM files and other programs' trees, so any
// bytes may arrive; the readers take UTF-8, which the store and the GEDCOM
// reader guarantee, so the bytes are repaired first as they would be.
#include "qvl/core/date.hpp"
#include "qvl/core/date_calc.hpp"
#include "qvl/core/date_entry.hpp"
#include "qvl/core/unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvl::core;
  const std::string text = repair_utf8(std::string_view(reinterpret_cast<const char*>(data), size));

  const DateValue value = parse_date(text);
  const std::string display = format_date(value, display_months);
  const std::string gedcom = format_date(value, gedcom_months);
  const auto [lower, upper] = date_sort_bounds(value);
  // A key always holds era, year, month and day; never fewer characters.
  if ((lower && lower->size() < 13) || (upper && upper->size() < 13)) std::abort();
  (void)parse_date(display);

  const bool month_first = size % 2 == 1;
  const DateCheck check = check_date_input(text, DateCheckOptions{month_first, 1752});
  if (check.normalized && check.error) std::abort();
  (void)read_calculator_date(text, month_first);
  (void)date_from_age(text, static_cast<std::uint32_t>(size * 2654435761u), size % 12, std::nullopt,
                      size % 3 == 0 ? AgeDirection::Birth : AgeDirection::Event, month_first);
  (void)date_difference(text, gedcom, month_first);
  return 0;
}
