// New ids handed out in blocks. The batch writers and the import give many
// rows their ids up front, counting from the next free id of a table; near
// the largest 64-bit id that count would overflow. These helpers refuse
// instead, with the text the next-id helper gives when no id is left.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

//! "No {table} id is left: the largest id in use is {largest}."
StoreError no_id_left(std::string_view table, std::int64_t largest);

//! The id `offset` places after `first` in a block of new ids of `table`
//! handed out one by one; fails with no_id_left when it would pass the
//! largest 64-bit id, naming the last id handed out.
[[nodiscard]] std::expected<std::int64_t, StoreError> id_in_block(std::string_view table, std::int64_t first,
                                                                  std::uint64_t offset);

//! Fails with no_id_left, naming `first` - 1 as the largest id in use, when
//! the `count` ids from `first` on do not all fit below the largest 64-bit
//! id; nothing to check for a count of 0.
[[nodiscard]] std::expected<void, StoreError> check_id_block(std::string_view table, std::int64_t first,
                                                             std::uint64_t count);

}  // namespace qvl::store
