// The manual backup of the calling window's tree and the restore of a backup
// into a new tree shown in the calling window. A backup holds the tree for
// its whole run, so edits of that tree wait for the archive to be written
// and verified; a restore writes its files without holding any tree and
// takes the window's slot only to install the restored tree, after it was
// opened and named, so a restore that cannot be opened never costs the
// window its tree.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/backup/manifest.hpp"
#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Writes a backup of the calling window's tree (with its media when
//! `include_media`) to the new file `out_path`, records the attempt in the
//! tree's backup status once the folder passed its write test, and on
//! success records "backup_created". Fails with "state poisoned", "no tree
//! is open", the folder's write test text, "Choose a new backup path: {}
//! already exists", or the backup's own text.
[[nodiscard]] std::expected<backup::Manifest, std::string> backup_create(std::string out_path, bool include_media,
                                                                         AppState& state);

//! Restores the backup at `backup_path` into the new tree file
//! `dest_tree_path` (its media too when `include_media` and the backup has
//! them), shows it in the calling window, puts it first among the recent
//! trees and announces "tree-changed"; answers the backup's manifest. Fails
//! with the folder's write test text or the restore's text (nothing then
//! stays), "Backup restored; open failed: {}", the store's text of the
//! name's read, or the installer's text (the restored files then stay and
//! the window keeps its tree).
[[nodiscard]] std::expected<backup::Manifest, std::string> backup_restore(std::string backup_path,
                                                                          std::string dest_tree_path,
                                                                          bool include_media, AppState& state,
                                                                          const AppHandle& app);

}  // namespace qvl::app::commands
