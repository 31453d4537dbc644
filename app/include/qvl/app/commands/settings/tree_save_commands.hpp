// Saving the calling window's tree under a new name, as a document editor's
// "Save As" does: a complete copy is written to the new path, and from then
// on the window edits the copy while the old file stays as it was.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/commands/settings/tree_records.hpp"

namespace qvl::app::commands {

//! Writes a copy of the calling window's tree to `dest_path` (never over an
//! existing file, never over the tree itself) while holding the tree, then
//! shows the copy in the calling window alone, records it as the newest
//! recent tree and announces "tree-changed". Fails with "state poisoned",
//! "no tree is open", the folder test's or the store's text; a failure after
//! the copy was written leaves the copy on disk and the window's tree as it
//! was.
[[nodiscard]] std::expected<TreeInfo, std::string> save_tree_as(std::string dest_path, AppState& state,
                                                                const AppHandle& app);

}  // namespace qvl::app::commands
