// Writing many rows of one table in few statements.
#include "row_groups.hpp"

#include <string>

#include "expected_try.hpp"
#include "qvl/store/row_list.hpp"

namespace qvl::store {

std::expected<void, StoreError> insert_row_groups(TreeDocument& doc, std::string_view head, std::size_t width,
                                                  std::span<const SqlParam> values, std::string_view tail) {
  // The largest group that fits goes first; the smaller sizes keep the
  // rows left over from costing a statement each.
  constexpr std::size_t group_rows[] = {250, 50, 10, 1};
  std::string row = "(";
  for (std::size_t i = 0; i < width; ++i) row += i == 0 ? "?" : ",?";
  row += ")";
  const std::size_t rows = values.size() / width;
  std::size_t done = 0;
  while (done < rows) {
    std::size_t count = 1;
    for (std::size_t size : group_rows)
      if (rows - done >= size) {
        count = size;
        break;
      }
    std::string sql = std::string(head) + " VALUES " + row;
    for (std::size_t i = 1; i < count; ++i) sql += "," + row;
    if (!tail.empty()) sql += " " + std::string(tail);
    QVL_CHECK(execute_cached(doc, sql, values.subspan(done * width, count * width)));
    done += count;
  }
  return {};
}

std::expected<std::int64_t, StoreError> next_autoincrement_id(TreeDocument& doc, std::string_view table) {
  return query_integer(doc,
                       "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name=?1), 0), "
                       "COALESCE((SELECT MAX(id) FROM main." + std::string(table) + "), 0)) + 1",
                       {table});
}

}  // namespace qvl::store
