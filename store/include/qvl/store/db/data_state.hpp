// What the rows a connection reads depend on, as a value that can be kept
// beside something worked out from them: when a later state of the same
// connection equals it, the rows read then are the rows read before, so
// the work need not be done again.
//
// A connection's rows change in two ways: another connection commits (which
// SQLite counts per connection as `PRAGMA data_version`), or the connection
// itself changes rows (sqlite3_total_changes64). The number of the
// connection, given once per process and never again, keeps the states of
// two connections apart, since their counts are not comparable.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

struct DataState {
  std::uint64_t connection = 0;     //!< TreeDocument::connection_number
  std::int64_t others_commits = 0;  //!< PRAGMA data_version
  std::int64_t own_changes = 0;     //!< rows the connection has changed

  bool operator==(const DataState&) const = default;
};

//! The connection's state now. None while it may still take back changes of
//! its own (a writable connection inside a transaction): the rows read then
//! may not be there once the transaction ends, yet the counts would stay.
//! Reading the version begins the read of a pending deferred transaction,
//! so a reader's state is that of its snapshot. SQLite's failure as is.
[[nodiscard]] std::expected<std::optional<DataState>, StoreError> data_state(TreeDocument& doc);

}  // namespace qvl::store
