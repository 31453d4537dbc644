// A connection's data state, from SQLite's own counts.
#include "qvl/store/db/data_state.hpp"

#include <sqlite3.h>

#include "db/connection_state.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Tells whether a connection's data has changed, by pairing two SQLite counts: data_version moves
// when another connection commits, total_changes when this one changes rows. A writable connection
// inside a transaction gets no state, since a rollback would leave its count raised.
bool may_take_back_changes(sqlite3* db) {
  return sqlite3_db_readonly(db, "main") != 1 && sqlite3_get_autocommit(db) == 0;
}

std::expected<std::optional<DataState>, StoreError> connection_data_state(sqlite3* db, std::uint64_t connection) {
  if (may_take_back_changes(db)) return std::nullopt;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr);
  std::optional<std::int64_t> version;
  if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) version = sqlite3_column_int64(statement, 0);
  // Finalising a null statement does nothing, so a failed prepare takes this path too.
  sqlite3_finalize(statement);
  if (!version) return std::unexpected(StoreError::sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
  return DataState{connection, *version, sqlite3_total_changes64(db)};
}

std::expected<std::optional<DataState>, StoreError> data_state(TreeDocument& doc) {
  return connection_data_state(doc.handle(), doc.connection_number());
}

}  // namespace qvl::store
