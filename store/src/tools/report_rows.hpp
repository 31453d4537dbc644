// How the report reads answer a failing statement of their own: with the
// SQLite layer's text alone, not the store's display text, because the
// report commands show it that way. Private to the report sources.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/store/db/row_list.hpp"

namespace qvl::store::tools {

//! Every row of `sql` (compiled afresh, no parameters) mapped by `map`; the
//! first failure as the SQLite layer's text.
template <class T, class Map>
[[nodiscard]] std::expected<std::vector<T>, std::string> read_report_rows(TreeDocument& doc, std::string_view sql,
                                                                          Map&& map) {
  auto rows = collect_rows<T>(doc, sql, {}, std::forward<Map>(map), StatementSource::Plain);
  if (!rows) return std::unexpected(rows.error().text());
  return std::move(*rows);
}

}  // namespace qvl::store::tools
