// Canonical keys of the free texts stored on child links and couples: the
// nature of a child's link to each parent, and a couple's type and status.
// Filters compare and describe these keys instead of the raw texts.
#pragma once

#include <string>
#include <string_view>

namespace qvl::store {

//! "birth" for an empty text, the known natures (birth, adopted, step,
//! foster, related, guardian, sealed, private, unknown) as themselves, any
//! other text "unknown"; trimmed and ASCII-lower-cased first.
std::string child_nature_key(std::string_view nature);

//! The known couple natures (spouse, partner, friend, single, private,
//! other, unknown) as themselves; otherwise "partner" when the trimmed
//! status is "partnered" (ASCII case ignored), else "spouse".
std::string relationship_type_key(std::string_view nature, std::string_view status);

//! The known statuses (ongoing, divorced, separated, annulled, deceased,
//! none, private, other, unknown) as themselves; anything else "ongoing".
std::string relationship_status_key(std::string_view status);

}  // namespace qvl::store
