// The edits of research tags: creating a tag and linking it to or
// unlinking it from a record, each in the workspace frame with one history
// step of kind "workspace" when it changed a row. A tag name is unique with
// its letter case, so creating an existing name answers that tag untouched.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The name a tag is stored under: trimmed of white space (Unicode). Fails
//! with "Tag name is required" when nothing remains. Needs no tree, so a
//! caller can check a name before it takes the tree.
[[nodiscard]] std::expected<std::string, StoreError> checked_tag_name(std::string_view name);

//! Creates the tag `name` (checked_tag_name) with `color` (label "Create
//! research tag"), or finds the tag of that exact name, whose colour stays
//! as stored and which records no step; answers the tag's id. Fails with
//! "Tag name is required" or an SQLite error, rolled back.
[[nodiscard]] std::expected<std::int64_t, StoreError> create_tag_edit(TreeDocument& doc, std::string_view name,
                                                                      std::optional<std::int64_t> color);

//! Links tag `tag_id` to `target` (label "Link research tag"); a link that
//! exists, or a kind the link table does not take, stores nothing and
//! records no step. Fails with "The selected record no longer exists in
//! this tree" before the frame, or an SQLite error (an unknown tag is the
//! foreign-key failure), rolled back.
[[nodiscard]] std::expected<void, StoreError> link_tag_edit(TreeDocument& doc, std::int64_t tag_id,
                                                            const LinkTarget& target);

//! Removes the link of tag `tag_id` to `target` (label "Unlink research
//! tag"); no such link records no step. The target is not checked; a tag
//! that does not exist fails with "Research tag no longer exists". Fails
//! otherwise only with an SQLite error, rolled back.
[[nodiscard]] std::expected<void, StoreError> unlink_tag_edit(TreeDocument& doc, std::int64_t tag_id,
                                                              const LinkTarget& target);

}  // namespace qvl::store
