// A connection's data state for code that holds only SQLite's handle, such
// as a function SQLite calls back; data_state gives the same for a document.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "qvl/store/db/data_state.hpp"

struct sqlite3;

namespace qvl::store {

//! Whether `db` may still take back changes of its own: a writable
//! connection inside a transaction. What it reads then may be gone once
//! the transaction ends, while every count it could be kept under stays.
[[nodiscard]] bool may_take_back_changes(sqlite3* db);

//! The state of `db`, numbered `connection` (the caller's own number for
//! it); none while it may still take back changes of its own, as
//! data_state. A failed read of the data version as SQLite gives it.
[[nodiscard]] std::expected<std::optional<DataState>, StoreError> connection_data_state(sqlite3* db,
                                                                                        std::uint64_t connection);

}  // namespace qvl::store
