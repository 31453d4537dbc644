// Blocks of new ids, refused before they overflow.
#include "qvl/store/db/id_block.hpp"

#include <fmt/core.h>

#include <limits>

namespace qvl::store {
namespace {

constexpr std::int64_t largest_id = std::numeric_limits<std::int64_t>::max();

// How many ids from `first` on fit, less one: the room above `first`.
std::uint64_t room_above(std::int64_t first) { return static_cast<std::uint64_t>(largest_id - first); }

}  // namespace

StoreError no_id_left(std::string_view table, std::int64_t largest) {
  return StoreError::message(fmt::format("No {} id is left: the largest id in use is {}.", table, largest));
}

std::expected<std::int64_t, StoreError> id_in_block(std::string_view table, std::int64_t first, std::uint64_t offset) {
  if (offset > room_above(first))
    return std::unexpected(
        no_id_left(table, offset - 1 > room_above(first) ? largest_id : first + static_cast<std::int64_t>(offset - 1)));
  return first + static_cast<std::int64_t>(offset);
}

std::expected<void, StoreError> check_id_block(std::string_view table, std::int64_t first, std::uint64_t count) {
  if (count > 0 && count - 1 > room_above(first)) return std::unexpected(no_id_left(table, first - 1));
  return {};
}

}  // namespace qvl::store
