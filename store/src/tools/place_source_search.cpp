// Place and source search. Both match one contains-pattern against two
// columns; the rows come in byte order of the sort column, so upper-case
// names sort before lower-case ones.
#include "qvl/store/tools/place_source_search.hpp"

#include <algorithm>
#include <string>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/tools/like_pattern.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

constexpr std::int64_t default_search_limit = 100;
constexpr std::int64_t max_search_limit = 500;

}  // namespace

std::int64_t search_limit(std::optional<std::int64_t> requested) {
  // SQLite reads a negative LIMIT as no limit at all, so a negative request
  // takes the default instead of listing the whole tree.
  if (!requested || *requested < 0) return default_search_limit;
  return std::min(*requested, max_search_limit);
}

std::expected<std::vector<Place>, StoreError> place_suggestion_rows(TreeDocument& doc, std::string_view text,
                                                                    std::int64_t limit) {
  const std::string pattern = like_contains_pattern(text);
  const std::string sql =
      "SELECT id, name, display_name, latitude, longitude, hierarchy_json, country_code, alternate_names_json "
      "FROM place\n  WHERE " +
      like_condition("name", 1) + " OR " + like_condition("display_name", 1) + " ORDER BY name LIMIT ?2";
  return collect_rows_lenient<Place>(
      doc, sql, {pattern, limit},
      [](const Row& row) -> std::expected<Place, StoreError> { return place_from_row(row); });
}

std::expected<std::vector<MasterSource>, StoreError> search_source_rows(TreeDocument& doc, std::string_view text,
                                                                        std::int64_t limit) {
  const std::string pattern = like_contains_pattern(text);
  const std::string sql =
      "SELECT id, title, author, publisher_name, publisher_location, publish_date,\n"
      "       repository_id, call_number, comments, source_type, template_data\n"
      "  FROM master_source WHERE " +
      like_condition("title", 1) + " OR " + like_condition("author", 1) + "\n  ORDER BY title LIMIT ?2";
  return collect_rows_lenient<MasterSource>(doc, sql, {pattern, limit}, master_source_from_row);
}

}  // namespace qvl::store::tools
