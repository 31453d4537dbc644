// Writing and reading per-tree settings.
#include "qvl/store/schema/setting.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Stores, removes and looks up a single setting by name, with one statement for each. Writing a
// name that is already there replaces its value in the same row, which rests on the name being
// unique in the table.
std::expected<void, StoreError> upsert_setting(TreeDocument& doc, std::string_view name, std::string_view value) {
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO setting(name, value) VALUES(?1,?2)\n"
                        "ON CONFLICT(name) DO UPDATE SET value=?2",
                        {name, value}));
  return {};
}

// Deleting a name that has no row succeeds and changes nothing.
std::expected<void, StoreError> delete_setting(TreeDocument& doc, std::string_view name) {
  QVL_CHECK(execute_sql(doc, "DELETE FROM setting WHERE name=?1", {name}));
  return {};
}

std::expected<std::optional<std::string>, StoreError> query_setting_value(TreeDocument& doc, std::string_view name) {
  return query_first_row<std::string>(doc, "SELECT value FROM setting WHERE name=?1", {name},
                                      [](const Row& row) { return row.get_text(0); });
}

}  // namespace qvl::store
