// Writing many couples at once.
#include "qvl/store/families/couple_groups.hpp"

#include <vector>

#include "db/row_groups.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Hands a batch of couples to insert_row_groups as one flat list, seven values for each couple.
// The rows bring their own ids, which can continue from the autoincrement number
// next_relationship_id gives, so other rows of the same batch can refer to a couple before it is
// written.
std::expected<std::int64_t, StoreError> next_relationship_id(TreeDocument& doc) {
  return next_autoincrement_id(doc, "relationship");
}

std::expected<void, StoreError> insert_couple_rows(TreeDocument& doc, std::span<const CoupleRow> rows) {
  std::vector<SqlParam> values;
  values.reserve(rows.size() * 7);
  // The values must keep the order of the column list below; the two timestamp columns are passed
  // apart and take no value here.
  for (const CoupleRow& row : rows)
    values.insert(values.end(), {row.id, row.person1, row.person2, row.order1, row.order2, row.husb_slot, row.status});
  return insert_row_groups(doc,
                           "INSERT INTO relationship(id, person1_id, person2_id, order1, order2, husb_slot, status)", 7,
                           values, {"created_at", "updated_at"});
}

}  // namespace qvl::store
