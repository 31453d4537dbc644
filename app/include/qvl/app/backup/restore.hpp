// Restore turns a backup archive into a new tree document at a path the user
// chose, and, when asked, puts the backup's media files into the media
// folder beside it. It never overwrites anything: the tree is staged beside
// the target under a temporary name, verified, and published without
// replacing only at the end; an existing media file stays when identical and
// is a conflict otherwise; a failure removes every media file the restore
// had created.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "qvl/app/backup/manifest.hpp"

namespace qvl::app::backup {

//! Restores the backup at `backup_path` to the new tree `target_tree` (and
//! its media when `include_media` and the backup has them). Gives the
//! backup's manifest, or the refusal's text, or "Restore failed; original
//! documents preserved: {}" around the failing step's text.
[[nodiscard]] std::expected<Manifest, std::string> restore_backup(const std::filesystem::path& backup_path,
                                                                  const std::filesystem::path& target_tree,
                                                                  bool include_media);

}  // namespace qvl::app::backup
