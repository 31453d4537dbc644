// A connection's data state, from SQLite's own counts.
#include "qvl/store/db/data_state.hpp"

#include <sqlite3.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

std::expected<std::optional<DataState>, StoreError> data_state(TreeDocument& doc) {
  const bool read_only = sqlite3_db_readonly(doc.handle(), "main") == 1;
  if (!read_only && !doc.is_autocommit()) return std::nullopt;
  QVL_TRY(version, query_count(doc, "PRAGMA data_version"));
  return DataState{doc.connection_number(), version, sqlite3_total_changes64(doc.handle())};
}

}  // namespace qvl::store
