// Lenient column reads without the error values of the strict readers.
// Each read asks SQLite for the column's value once (one call that takes
// the connection's lock) and reads its type and bytes from it.
#include "qvl/store/row_values.hpp"

#include <sqlite3.h>

#include "qvl/core/unicode.hpp"

namespace qvl::store {
namespace {

std::string_view text_bytes(sqlite3_value* value) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

}  // namespace

std::optional<std::int64_t> integer_value(const Row& row, int index) {
  sqlite3_value* value = sqlite3_column_value(row.raw(), index);
  if (sqlite3_value_type(value) != SQLITE_INTEGER) return std::nullopt;
  return static_cast<std::int64_t>(sqlite3_value_int64(value));
}

std::int64_t integer_or_zero(const Row& row, int index) { return integer_value(row, index).value_or(0); }

std::optional<std::string_view> text_value(const Row& row, int index) {
  sqlite3_value* value = sqlite3_column_value(row.raw(), index);
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
  std::string_view text = text_bytes(value);
  if (!core::is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::string_view> sort_text_value(const Row& row, int index) {
  sqlite3_value* value = sqlite3_column_value(row.raw(), index);
  if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  return text_bytes(value);
}

}  // namespace qvl::store
