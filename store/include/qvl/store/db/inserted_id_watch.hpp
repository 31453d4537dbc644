// Which table ran out of ids when a long write failed. SQLite refuses a new
// id past the largest 64-bit one with "database or disk is full" and rolls
// the whole transaction back with it, so once the failure is known the rows
// no longer tell which table it was. The watch notes, while it lives, every
// table whose insert was given the largest id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

struct sqlite3;

namespace qvl::store {

class TreeDocument;

//! Watches the inserts of one document's connection from construction to
//! destruction (it holds the connection's update hook, which nothing else
//! uses, for that time).
class InsertedIdWatch {
 public:
  explicit InsertedIdWatch(TreeDocument& doc);
  ~InsertedIdWatch();
  InsertedIdWatch(const InsertedIdWatch&) = delete;
  InsertedIdWatch& operator=(const InsertedIdWatch&) = delete;

  //! Whether the connection's last failure is of the "full" kind, the one
  //! SQLite gives when no id is left. Asked before the rollback, which
  //! clears it.
  bool last_failure_is_full() const;

  //! After a "full" failure and its rollback: no_id_left for the first table
  //! that was given the largest id during the watch, else for a table whose
  //! counter already stood at the largest id; nothing when no table ran out
  //! (the disk itself is full) or the counters cannot be read.
  std::optional<StoreError> exhausted_table(TreeDocument& doc) const;

 private:
  static void on_change(void* self, int operation, const char* database, const char* table, long long rowid);

  sqlite3* db_;
  std::vector<std::string> reached_;  //!< tables given the largest id, in order
};

}  // namespace qvl::store
