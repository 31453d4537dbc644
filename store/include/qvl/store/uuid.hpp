// Random version-4 UUIDs for record guids, tree ids and temporary names,
// drawn from the system's secure random source. A failing source is an
// error: no weak or zero UUID is ever handed out.
#pragma once

#include <expected>
#include <string>

#include "qvl/store/store_error.hpp"

namespace qvl::store {

//! A new random version-4 UUID, lower case and hyphenated (36 characters);
//! the Message "the system random source failed" when no random bytes can
//! be had.
std::expected<std::string, StoreError> new_uuid_v4();

}  // namespace qvl::store
