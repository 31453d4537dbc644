// Creating media items (a file of a tree with its metadata) and their first
// link to a record.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Creates a media item for the file name (stored as given) with a new
//! random guid, linked to `target` when one is given; gives the new id.
//! Fails with the SQLite error, or the Message of a failed random source
//! (nothing is written then).
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_media_item(TreeDocument& doc, std::string_view file_name,
                                                                        const std::optional<LinkTarget>& target);

}  // namespace qvl::store
