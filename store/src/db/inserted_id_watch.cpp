// The watch of tables given the largest id, through SQLite's update hook.
#include "qvl/store/db/inserted_id_watch.hpp"

#include <sqlite3.h>

#include <limits>

#include "qvl/store/db/id_block.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// Finds a table whose ids have run out. While the watch lives, SQLite's update hook notes a table
// that receives a row with the largest rowid; exhausted_table names the first one noted, or else
// looks in sqlite_sequence for one already at that id. The hook holds this object's address, so
// the watch must stay in place until its destructor clears the hook.
constexpr sqlite3_int64 largest_rowid = std::numeric_limits<sqlite3_int64>::max();

}  // namespace

InsertedIdWatch::InsertedIdWatch(TreeDocument& doc) : db_(doc.handle()) {
  if (db_ != nullptr) sqlite3_update_hook(db_, &InsertedIdWatch::on_change, this);
}

InsertedIdWatch::~InsertedIdWatch() {
  if (db_ != nullptr) sqlite3_update_hook(db_, nullptr, nullptr);
}

void InsertedIdWatch::on_change(void* self, int operation, const char* /*database*/, const char* table,
                                long long rowid) {
  if (operation != SQLITE_INSERT || rowid != largest_rowid || table == nullptr) return;
  static_cast<InsertedIdWatch*>(self)->reached_.emplace_back(table);
}

bool InsertedIdWatch::last_failure_is_full() const {
  // The low byte of an extended code is its primary code.
  return db_ != nullptr && (sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_FULL;
}

std::optional<StoreError> InsertedIdWatch::exhausted_table(TreeDocument& doc) const {
  if (!reached_.empty()) return no_id_left(reached_.front(), largest_rowid);
  auto tables = collect_rows<std::string>(
      doc, "SELECT name FROM sqlite_sequence WHERE seq = 9223372036854775807 ORDER BY name", {},
      [](const Row& row) { return row.get_text(0); }, StatementSource::Plain);
  // A failed read names no table, just as an empty result does.
  if (!tables || tables->empty()) return std::nullopt;
  return no_id_left(tables->front(), largest_rowid);
}

}  // namespace qvl::store
