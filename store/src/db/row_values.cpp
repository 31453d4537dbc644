// Lenient column reads without the error values of the strict readers.
// Integers and texts are the strict readers' reads, whose every-row path
// asks SQLite for the value once, with a failure read as missing; only the
// sort form reads SQLite's own text of any class.
#include "qvl/store/db/row_values.hpp"

#include <sqlite3.h>

namespace qvl::store {

std::optional<std::int64_t> integer_value(const Row& row, int index) {
  auto value = row.get_optional_i64(index);
  return value ? *value : std::nullopt;
}

std::int64_t integer_or_zero(const Row& row, int index) { return integer_value(row, index).value_or(0); }

std::optional<std::string_view> text_value(const Row& row, int index) {
  auto text = row.get_optional_text_view(index);
  return text ? *text : std::nullopt;
}

std::optional<std::string_view> sort_text_value(const Row& row, int index) {
  sqlite3_value* value = sqlite3_column_value(row.raw(), index);
  if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return std::string_view(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

}  // namespace qvl::store
