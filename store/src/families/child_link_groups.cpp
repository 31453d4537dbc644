// Writing many child links at once.
#include "qvl/store/families/child_link_groups.hpp"

#include <vector>

#include "db/row_groups.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Hands a batch of child links to insert_row_groups as one flat list, seven values for each link.
// Unlike add_child_link it works out no order, nature or preferred flag, so the caller settles
// them in the rows, along with ids that continue from next_child_link_id.
std::expected<std::int64_t, StoreError> next_child_link_id(TreeDocument& doc) {
  return next_autoincrement_id(doc, "child_link");
}

std::expected<void, StoreError> insert_child_link_rows(TreeDocument& doc, std::span<const ChildLinkRow> rows) {
  std::vector<SqlParam> values;
  values.reserve(rows.size() * 7);
  // The values must keep the order of the column list below, which is all that ties them to their
  // columns.
  for (const ChildLinkRow& row : rows)
    values.insert(values.end(), {row.id, row.child_id, row.relationship_id, row.father_nature, row.mother_nature,
                                 row.child_order, row.preferred});
  return insert_row_groups(doc,
                           "INSERT INTO child_link(id, child_id, relationship_id, father_nature, mother_nature, "
                           "child_order, preferred)",
                           7, values);
}

}  // namespace qvl::store
