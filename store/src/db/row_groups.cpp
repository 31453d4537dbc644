// Writing many rows of one table in few statements.
#include "db/row_groups.hpp"

#include <string>
#include <vector>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/id_block.hpp"
#include "qvl/store/db/row_list.hpp"

namespace qvl::store {
namespace {

// SQLite's clock in the text a column default of datetime('now') gives.
[[nodiscard]] std::expected<std::string, StoreError> sqlite_now(TreeDocument& doc) {
  return query_row<std::string>(doc, "SELECT datetime('now')", {}, [](const Row& row) { return row.get_text(0); });
}

// The statement text for a group of `count` rows.
StatementText group_text(std::string_view columns_head, std::string_view row, std::size_t count,
                         std::string_view tail) {
  std::string sql;
  sql.reserve(columns_head.size() + count * (row.size() + 1) + tail.size() + 16);
  sql.append(columns_head).append(" VALUES ").append(row);
  for (std::size_t i = 1; i < count; ++i) sql.append(",").append(row);
  if (!tail.empty()) sql.append(" ").append(tail);
  return StatementText(std::move(sql));
}

}  // namespace

std::expected<void, StoreError> insert_row_groups(TreeDocument& doc, std::string_view head, std::size_t width,
                                                  std::span<const SqlParam> values,
                                                  std::initializer_list<std::string_view> stamp_columns,
                                                  std::string_view tail) {
  const std::size_t rows = values.size() / width;
  if (rows == 0) return {};
  // The stamp columns come first, as ?1 each: an unnumbered parameter
  // takes the number after the largest one before it, so the values that
  // follow count on from 2 in every row.
  std::string columns_head(head);
  std::string row = "(";
  std::string stamp;
  if (stamp_columns.size() != 0) {
    QVL_TRY(now, sqlite_now(doc));
    stamp = std::move(now);
    std::string stamped;
    for (std::string_view column : stamp_columns) {
      stamped += std::string(column) + ", ";
      row += "?1,";
    }
    columns_head.insert(head.find('(') + 1, stamped);
  }
  for (std::size_t i = 0; i < width; ++i) row += i == 0 ? "?" : ",?";
  row += ")";
  // The largest group that fits goes first; the smaller sizes keep the
  // rows left over from costing a statement each. Each size's text is built
  // (and hashed for the cache) once for all its groups.
  constexpr std::size_t group_rows[] = {1000, 250, 50, 10, 1};
  std::vector<SqlParam> stamped_values;  // ?1 the stamp, then the group's values
  std::size_t done = 0;
  for (std::size_t count : group_rows) {
    if (rows - done < count) continue;
    const StatementText sql = group_text(columns_head, row, count, tail);
    for (; rows - done >= count; done += count) {
      const std::span<const SqlParam> group = values.subspan(done * width, count * width);
      if (stamp_columns.size() == 0) {
        QVL_CHECK(execute_cached(doc, sql, group));
      } else {
        stamped_values.assign(1, SqlParam(stamp));
        stamped_values.insert(stamped_values.end(), group.begin(), group.end());
        QVL_CHECK(execute_cached(doc, sql, stamped_values));
      }
    }
  }
  return {};
}

std::expected<std::int64_t, StoreError> next_autoincrement_id(TreeDocument& doc, std::string_view table) {
  // Worked out here, not in SQL: there one past the largest 64-bit value
  // turns into a floating-point number that reads back as that value again.
  QVL_TRY(largest, query_integer(doc,
                                 "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name=?1), 0), "
                                 "COALESCE((SELECT MAX(id) FROM main." +
                                     std::string(table) + "), 0))",
                                 {table}));
  return id_in_block(table, largest, 1);
}

}  // namespace qvl::store
