// The tree's identity and version rows in qvl_metadata: written when a tree
// is created, touched on every open, edit and save, read for the tree
// information the application shows.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The program version written into app_version.
inline constexpr std::string_view app_version = "0.5.0";

//! Writes format_version, tree_id (a new UUID), tree_name, created_at,
//! modified_at and app_version, each as its own upsert; the first failure is
//! returned and the rows written before it stay.
[[nodiscard]] std::expected<void, StoreError> init_metadata(TreeDocument& doc, std::string_view tree_name);

//! Upserts modified_at = now, then app_version; the first failure is returned.
//! For a change or a save of the tree: the automatic backups take a new
//! modified_at for a changed tree.
[[nodiscard]] std::expected<void, StoreError> touch_metadata(TreeDocument& doc);

//! Upserts app_version alone: what an open writes, since opening a tree
//! changes nothing a backup would keep.
[[nodiscard]] std::expected<void, StoreError> stamp_app_version(TreeDocument& doc);

//! The value stored under `key`, absent when there is no row.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> read_metadata(TreeDocument& doc,
                                                                                  std::string_view key);

//! The tree's UUID, "unknown" when the row is missing.
[[nodiscard]] std::expected<std::string, StoreError> read_tree_id(TreeDocument& doc);

//! The tree's name, "Untitled Tree" when the row is missing.
[[nodiscard]] std::expected<std::string, StoreError> read_tree_name(TreeDocument& doc);

}  // namespace qvl::store
