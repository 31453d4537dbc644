// Web links: the titled web addresses attached to a record. The rule that
// turns a typed address into the stored one, the add/edit and delete
// workspace edits, and the two readers. Which stored addresses may be
// opened is decided only when a link is opened, never here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_mapper.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Whether the address holds a White_Space or a control character
//! (U+0000 to U+001F, U+007F to U+009F) anywhere.
bool web_address_has_space(std::string_view address);

//! The address to store: trimmed; unchanged when it holds "://" or starts
//! with "mailto:" (ASCII case ignored), else "https://" in front. Fails with
//! "Web address is required" or "A web address cannot contain spaces"
//! (inner white space or a control character).
[[nodiscard]] std::expected<std::string, StoreError> normalize_web_address(std::string_view address);

//! Edits link `id` (title trimmed, normalised address; target ignored;
//! label "Edit web link") or, without an id, adds one to `target` after its
//! other links (label "Add web link"); answers the link's id. Fails with the
//! address messages, "Choose the record this web link belongs to", "The
//! selected record no longer exists in this tree" (all before the frame),
//! "The web link no longer exists in this tree" or an SQLite error.
[[nodiscard]] std::expected<std::int64_t, StoreError> web_link_edit(TreeDocument& doc, std::optional<std::int64_t> id,
                                                                    std::optional<LinkTarget> target,
                                                                    std::string_view title, std::string_view address);

//! Deletes link `id` (label "Delete web link"). Fails with "The web link no
//! longer exists in this tree" or an SQLite error, rolled back.
[[nodiscard]] std::expected<void, StoreError> delete_web_link_edit(TreeDocument& doc, std::int64_t id);

//! The link `id`, or nothing when no row has it; a stored kind that names
//! no kind fails with a conversion error.
[[nodiscard]] std::expected<std::optional<WebLink>, StoreError> web_link_by_id(TreeDocument& doc, std::int64_t id);

//! The links of one record by link_order, then id; the first bad row fails
//! the list.
[[nodiscard]] std::expected<std::vector<WebLink>, StoreError> web_links_of(TreeDocument& doc, const LinkTarget& target);

}  // namespace qvl::store
