// Random version-4 UUIDs for record guids, tree ids and temporary names,
// drawn from the system's secure random source. A failing source is an
// error: no weak or zero UUID is ever handed out.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

//! A new random version-4 UUID, lower case and hyphenated (36 characters);
//! the Message "the system random source failed" when no random bytes can
//! be had.
[[nodiscard]] std::expected<std::string, StoreError> new_uuid_v4();

//! `count` new UUIDs as new_uuid_v4 makes them, for writes that create many
//! records at once: the random bytes are drawn in few large requests rather
//! than one per UUID. The same Message as new_uuid_v4 when the source fails;
//! then none is handed out.
[[nodiscard]] std::expected<std::vector<std::string>, StoreError> new_uuids_v4(std::size_t count);

}  // namespace qvl::store
