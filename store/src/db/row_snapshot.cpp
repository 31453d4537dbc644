// Result rows as JSON objects and the snapshot row helpers.
#include "qvl/store/db/row_snapshot.hpp"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Carries database rows into JSON objects keyed by column name, and offers helpers that compare
// and filter such rows. Each value is converted by its storage class: NULL and non-finite numbers
// become null, text has its UTF-8 repaired, and a blob becomes marked hex text. The helpers read
// ids and names back out of those objects and pass over values of the wrong type.
nlohmann::json sql_value_to_json(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: {
      double d = sqlite3_value_double(value);
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // The length is asked for after the text pointer, since fetching the text may convert the
      // value and change its byte count. Using the length keeps text beyond an embedded zero byte.
      std::string_view bytes(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
      return core::repair_utf8(bytes);
    }
    case SQLITE_BLOB: {
      static constexpr char digits[] = "0123456789abcdef";
      const auto* data = static_cast<const unsigned char*>(sqlite3_value_blob(value));
      int size = sqlite3_value_bytes(value);
      // The prefix sets a blob apart from ordinary text; the bytes 0a ff become
      // "__blob_hex__0aff". An empty blob gives the prefix alone, and its data pointer, which may
      // be null, is never read.
      std::string out = "__blob_hex__";
      out.reserve(out.size() + 2 * static_cast<std::size_t>(size));
      for (int i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0f];
      }
      return out;
    }
    default: return nullptr;
  }
}

RowObject row_object(const Row& row) {
  RowObject object = RowObject::object();
  sqlite3_stmt* stmt = row.raw();
  int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    // Columns are keyed by name, so when two share one the later value replaces the earlier.
    object[name ? name : ""] = sql_value_to_json(sqlite3_column_value(stmt, i));
  }
  return object;
}

// The table name is quoted here, but the clause goes into the SQL as given. A statement that
// cannot be prepared or bound gives an empty list, for instance when the table does not exist;
// only a failure while reading rows comes back as an error.
std::expected<std::vector<RowObject>, StoreError> rows_as_json(TreeDocument& doc, std::string_view table,
                                                               std::string_view clause, Params params) {
  std::string sql = "SELECT * FROM " + quote_identifier(table) + " WHERE " + std::string(clause);
  auto read = [&](Statement& statement) -> std::expected<std::vector<RowObject>, StoreError> {
    if (!statement.bind_all(params.span())) return std::vector<RowObject>{};
    std::vector<RowObject> rows;
    auto read_rows = for_each_row(statement, [&](const Row& row) -> std::expected<void, StoreError> {
      rows.push_back(row_object(row));
      return {};
    });
    if (!read_rows) return std::unexpected(read_rows.error());
    return rows;
  };
  // A clause that binds its values is the same text at every edit and is kept
  // compiled; one written with literal ids is a one-off text that would only
  // push reused statements out of the cache.
  if (params.span().empty()) {
    auto statement = prepare_statement(doc, sql);
    if (!statement) return std::vector<RowObject>{};
    return read(*statement);
  }
  auto statement = doc.cached(sql);
  if (!statement) return std::vector<RowObject>{};
  return read(statement->get());
}

std::optional<std::int64_t> json_row_id(const nlohmann::json& row) {
  if (!row.is_object()) return std::nullopt;
  auto it = row.find("id");
  if (it == row.end()) return std::nullopt;
  // This test comes before the signed one because is_number_integer is true for unsigned numbers
  // too, and reading a too large one as signed would change its value.
  if (it->is_number_unsigned()) {
    // nlohmann keeps non-negative integers as unsigned; above INT64_MAX is no id.
    auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

// Only neighbours are compared, so rows must come grouped by id: 3, 3, 5, 3 leaves 3, 5, 3. The
// first of a run is kept. Neighbouring rows without a usable id count as equal and also collapse
// into one.
void dedup_rows_by_id(std::vector<RowObject>& rows) {
  std::vector<RowObject> kept;
  kept.reserve(rows.size());
  for (RowObject& row : rows) {
    if (!kept.empty() && json_row_id(kept.back()) == json_row_id(row)) continue;
    kept.push_back(std::move(row));
  }
  rows = std::move(kept);
}

// Compares whole rows, again only with the last one kept, so equal rows must already stand next to
// each other.
void dedup_json_rows(std::vector<RowObject>& rows) {
  std::vector<RowObject> kept;
  kept.reserve(rows.size());
  for (RowObject& row : rows) {
    if (!kept.empty() && kept.back() == row) continue;
    kept.push_back(std::move(row));
  }
  rows = std::move(kept);
}

// The order of ids is kept, and so are repeats within it: 4, 9, 4, 2 against 9 gives 4, 4, 2.
std::vector<std::int64_t> retain_new_ids(const std::vector<std::int64_t>& ids, const std::vector<std::int64_t>& other) {
  std::unordered_set<std::int64_t> seen(other.begin(), other.end());
  std::vector<std::int64_t> out;
  for (std::int64_t id : ids)
    if (!seen.contains(id)) out.push_back(id);
  return out;
}

// Rows without a text name are skipped, so the result can be shorter than the input and its
// positions need not match the rows.
std::vector<std::string> setting_row_names(const std::vector<RowObject>& rows) {
  std::vector<std::string> names;
  for (const RowObject& row : rows) {
    if (!row.is_object()) continue;
    auto it = row.find("name");
    if (it != row.end() && it->is_string()) names.push_back(it->get<std::string>());
  }
  return names;
}

}  // namespace qvl::store
