// Writing many facts at once.
#include "qvl/store/facts/fact_groups.hpp"

#include <vector>

#include "db/row_groups.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Hands a batch of facts to insert_row_groups as one flat list of values, twelve for each fact.
// The ids travel in the rows, so they are settled before the insert, and next_fact_id gives the
// next autoincrement number of the fact table to start from.
std::expected<std::int64_t, StoreError> next_fact_id(TreeDocument& doc) { return next_autoincrement_id(doc, "fact"); }

std::expected<void, StoreError> insert_fact_rows(TreeDocument& doc, std::span<const FactRow> rows) {
  std::vector<SqlParam> values;
  values.reserve(rows.size() * 12);
  // The flat list carries no column names, so these values must keep the order of the column list
  // below; a swap would store a value under the wrong column.
  for (const FactRow& row : rows)
    values.insert(values.end(),
                  {row.id, core::target_kind_text(row.input.owner.kind), row.input.owner.id, row.input.tag,
                   row.derived.date_text, row.derived.sort1, row.derived.sort2, row.derived.place_id,
                   row.input.description, row.input.status, row.input.preferred, row.input.is_private});
  // The two timestamp columns are named apart and have no value in the list, so the count stays at
  // 12.
  return insert_row_groups(doc,
                           "INSERT INTO fact(id, target_kind, target_id, tag, date_text, date_sort1, date_sort2, "
                           "place_id, description, status, preferred, private)",
                           12, values, {"created_at", "updated_at"});
}

}  // namespace qvl::store
