// Attachments: the task and web-link rows that point at a record by
// target_kind and target_id. Edits that delete, merge or replace a record
// snapshot its attachments, then delete them or move them to the record that
// stays, always over the tables in the order the caller gives.
#pragma once

#include <expected>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/link_target.hpp"
#include "qvl/store/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The attachment tables, in the order edits treat them.
inline constexpr std::string_view attachment_tables[] = {"task", "web_link"};

//! Adds to `snapshot`, per table in order, the rows that point at one of
//! `targets`, under the table's name. A failing read is returned and
//! leaves `snapshot` partly filled.
std::expected<void, StoreError> snapshot_attachments(nlohmann::json& snapshot, TreeDocument& doc,
                                                     std::span<const LinkTarget> targets,
                                                     std::span<const std::string_view> tables);

//! Deletes, per table in order, the rows that point at one of `targets`
//! (an empty list leaves the tables alone); the first error stops it.
std::expected<void, StoreError> delete_attachments(TreeDocument& doc, std::span<const LinkTarget> targets,
                                                   std::span<const std::string_view> tables);

//! Points the rows of each table that point at `from` at `to`; the first
//! error stops it.
std::expected<void, StoreError> retarget_attachments(TreeDocument& doc, const LinkTarget& from,
                                                     const LinkTarget& to,
                                                     std::span<const std::string_view> tables);

}  // namespace qvl::store
