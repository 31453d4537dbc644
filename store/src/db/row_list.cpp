// The small fixed-shape reads built on the generic runners: one integer, one
// optional text, a column of ids, and running a statement for its effect.
#include "qvl/store/db/row_list.hpp"

namespace qvl::store {

// Reads column 0 of a result through the generic row runners, which hand each failure back as a
// StoreError. The first three functions pass on the caller's choice of statement source, while the
// last two leave it out.
std::expected<std::int64_t, StoreError> query_integer(TreeDocument& doc, std::string_view sql, Params params,
                                                      StatementSource source) {
  return query_row<std::int64_t>(
      doc, sql, params, [](const Row& row) { return row.get_i64(0); }, source);
}

std::expected<std::optional<std::string>, StoreError> query_optional_text(TreeDocument& doc, std::string_view sql,
                                                                          Params params, StatementSource source) {
  // Two optionals are nested here: the outer one is empty when there is no row, the inner one when
  // the row's column is NULL. Both come out as an empty optional, so a caller cannot tell them
  // apart.
  auto first = query_first_row<std::optional<std::string>>(
      doc, sql, params, [](const Row& row) { return row.get_optional_text(0); }, source);
  if (!first) return std::unexpected(first.error());
  if (!*first) return std::optional<std::string>{};
  return std::move(**first);
}

std::expected<std::vector<std::int64_t>, StoreError> query_id_column(TreeDocument& doc, std::string_view sql,
                                                                     Params params, StatementSource source) {
  return collect_rows<std::int64_t>(
      doc, sql, params, [](const Row& row) { return row.get_i64(0); }, source);
}

std::expected<std::int64_t, StoreError> execute_sql(TreeDocument& doc, std::string_view sql, Params params) {
  return execute_cached(doc, sql, params.span());
}

std::expected<std::vector<std::string>, StoreError> table_columns(TreeDocument& doc, std::string_view table) {
  return collect_rows<std::string>(doc, "SELECT name FROM pragma_table_info(?1)", {table},
                                   [](const Row& row) { return row.get_text(0); });
}

}  // namespace qvl::store
