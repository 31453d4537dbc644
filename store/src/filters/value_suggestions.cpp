// Field completions. One statement per field: an inner grouping by value
// wrapped in the blank filter, the order and the limit. Every statement
// binds the same three parameters, so the fields without a tag carry an
// always-true condition on ?2.
#include "qvl/store/filters/value_suggestions.hpp"

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Suggests completions for a field from the values the tree already holds, the most frequent
// first. inner_statement chooses the grouped query, like_pattern prepares the prefix, and
// fastfield_suggestions runs the combined statement and tidies the rows. An unknown field is
// refused before any SQL is prepared.
constexpr std::string_view no_tag_condition = "(?2 IS NULL OR ?2 IS NOT NULL)";

// Table and column names cannot be bound as parameters, so they are joined into the text. They
// come from the literals below and not from the field argument, which is only compared.
std::optional<std::string> inner_statement(std::string_view field) {
  auto grouped = [](std::string_view column, std::string_view table) {
    return "SELECT " + std::string(column) + " AS v, COUNT(*) AS c FROM " + std::string(table) + " WHERE " +
           std::string(column) + " LIKE ?1 AND " + std::string(no_tag_condition) + " GROUP BY " + std::string(column);
  };
  if (field == "given") return grouped("given", "person_name");
  if (field == "surname") return grouped("surname", "person_name");
  if (field == "description")
    return std::string(
        "SELECT description AS v, COUNT(*) AS c FROM fact WHERE description LIKE ?1 AND "
        "(?2 IS NULL OR tag = ?2)\nGROUP BY description");
  if (field == "source_title") return grouped("title", "master_source");
  return std::nullopt;
}

// The LIKE pattern: the trimmed prefix without its wildcards, then "%".
std::string like_pattern(std::string_view prefix) {
  // As an example, " Sm%i " is trimmed to "Sm%i", loses its wildcard and ends as "Smi%". An empty
  // prefix becomes "%", which matches every value that is not null.
  std::string pattern(core::trim_white_space(prefix));
  std::erase_if(pattern, [](char c) { return c == '%' || c == '_'; });
  pattern += '%';
  return pattern;
}

}  // namespace

std::expected<std::vector<std::string>, StoreError> fastfield_suggestions(TreeDocument& doc, std::string_view field,
                                                                          std::string_view prefix,
                                                                          const std::optional<std::string>& tag,
                                                                          std::int64_t limit) {
  auto inner = inner_statement(field);
  if (!inner) return std::unexpected(StoreError::message("unknown fastfield " + std::string(field)));
  // Values with equal counts are ordered by name without regard to ASCII case.
  QVL_TRY(statement, prepare_statement(doc, "SELECT v FROM (" + *inner +
                                                ") WHERE TRIM(COALESCE(v,'')) <> '' ORDER BY c DESC, v COLLATE "
                                                "NOCASE LIMIT ?3"));
  QVL_CHECK(statement.bind(like_pattern(prefix), tag, limit));
  std::vector<std::string> values;
  QVL_CHECK(for_each_row(statement, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(text, row.get_optional_text(0));
    if (!text) return {};
    std::string_view trimmed = core::trim_white_space(*text);
    // SQL groups the raw text, so "Smith" and "Smith " arrive as two rows and become equal only
    // after trimming. The first one, with the higher count, keeps its place. The limit was applied
    // before this step, so fewer values than the limit may come back.
    if (trimmed.empty() || std::find(values.begin(), values.end(), trimmed) != values.end()) return {};
    values.emplace_back(trimmed);
    return {};
  }));
  return values;
}

}  // namespace qvl::store
