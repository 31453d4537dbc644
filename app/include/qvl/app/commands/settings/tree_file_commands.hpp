// The file facts and folders around a tree: the open tree's file (its size
// with the write-ahead companion and its stamps), the folders and suggested
// names that belong to it, and the path a new tree would get.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/commands/settings/tree_records.hpp"
#include "qvl/app/shell/tree_folders.hpp"

namespace qvl::app::commands {

//! The calling window's tree file: its path, its size with the "-wal" file
//! and the stamps "created_at" and "modified_at" (null when missing or
//! unreadable). Fails with "state poisoned" or "no tree is open".
[[nodiscard]] std::expected<TreeFileInfo, std::string> tree_file_info(AppState& state);

//! The folders of the calling window's tree file (`document_folders`).
//! Fails with "state poisoned" or "no tree is open" (no path).
[[nodiscard]] std::expected<DocumentPaths, std::string> document_paths(AppState& state);

//! A free path for a new tree named `name` (`unique_tree_path`) in
//! `folder` trimmed of white space, or in the tree folder when it is absent
//! or blank. Fails with `default_tree_folder`'s texts.
[[nodiscard]] std::expected<std::string, std::string> default_tree_path(std::string name,
                                                                        std::optional<std::string> folder,
                                                                        AppState& state);

}  // namespace qvl::app::commands
