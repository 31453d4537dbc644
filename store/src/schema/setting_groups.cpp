// Writing many settings at once.
#include "qvl/store/schema/setting_groups.hpp"

#include <vector>

#include "qvl/base/expected_try.hpp"
#include "db/row_groups.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// Whether any of the removals names a row that exists. Removing a missing
// row changes nothing, so when none exists the removals can be left out;
// a row that is there must go at its place in the order, since the rows
// written after it may take its rowid.
[[nodiscard]] std::expected<bool, StoreError> removes_a_row(TreeDocument& doc, std::span<const SettingWrite> writes) {
  json::Writer names;
  names.begin_array();
  bool any = false;
  for (const SettingWrite& write : writes) {
    if (write.value) continue;
    names.value(write.name);
    any = true;
  }
  names.end_array();
  if (!any) return false;
  QVL_TRY(count, query_integer(doc, "SELECT COUNT(*) FROM setting WHERE name IN (SELECT value FROM json_each(?1))",
                               {names.text()}));
  return count > 0;
}

}  // namespace

std::expected<void, StoreError> apply_setting_writes(TreeDocument& doc, std::span<const SettingWrite> writes) {
  QVL_TRY(in_order, removes_a_row(doc, writes));
  if (in_order) {
    for (const SettingWrite& write : writes) {
      if (write.value)
        QVL_CHECK(upsert_setting(doc, write.name, *write.value));
      else
        QVL_CHECK(delete_setting(doc, write.name));
    }
    return {};
  }
  std::vector<SqlParam> values;
  for (const SettingWrite& write : writes)
    if (write.value) values.insert(values.end(), {write.name, *write.value});
  return insert_row_groups(doc, "INSERT INTO setting(name, value)", 2, values, {},
                           "ON CONFLICT(name) DO UPDATE SET value=excluded.value");
}

}  // namespace qvl::store
