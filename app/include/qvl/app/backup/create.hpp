// Backup creation: a consistent copy of the open tree (VACUUM INTO a
// snapshot beside the tree), optionally its media files, and the manifest,
// written to a temporary archive, read back and verified, and only then
// published under its final name. A backup that fails its own check is never
// published, and a failed run leaves neither the temporary archive nor the
// snapshot behind.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "qvl/app/backup/backup_progress.hpp"
#include "qvl/app/backup/manifest.hpp"
#include "qvl/store/schema/export_partial.hpp"

namespace qvl::store {
class TreeDocument;
}
namespace qvl::zip {
struct ZipWriter;
}

namespace qvl::app::backup {

//! The write steps of a backup run, in order; the names of the seam.
enum class BackupStep {
  CreateArchive,  //!< creating the temporary archive file
  StartWriter,    //!< starting the ZIP writer
  Snapshot,       //!< VACUUM INTO the snapshot
  AddTree,        //!< adding "tree.db"
  AddMedia,       //!< adding a media file
  AddManifest,    //!< adding "manifest.json"
  Finish,         //!< writing the central directory
  Flush,          //!< flushing the buffered output
  Sync,           //!< forcing the file to disk
};

//! Lets a caller make a chosen step fail with a system error, as a full disk
//! or a failing device would. Production callers pass none; an empty error
//! code means "no failure".
using BackupFaults = std::function<std::error_code(BackupStep)>;

//! A finished, verified temporary archive and its manifest.
struct CreatedBackup {
  Manifest manifest;                   //!< what was written
  std::filesystem::path temp_archive;  //!< ".quorvel-backup-<token>.partial" in the folder
  store::HeldPartial hold;             //!< keeps the temporary archive held until it is published and removed
};

//! Writes a verified backup of the open tree (whose file is `tree_path`) to
//! a temporary archive in `folder`. Fails with the text of the first failed
//! step; nothing is then left behind. The tree is read, never changed.
//! `progress` hears the phases from CheckingTree to CheckingBackup.
[[nodiscard]] std::expected<CreatedBackup, std::string> create_backup_archive(
    store::TreeDocument& tree, const std::filesystem::path& tree_path, bool include_media, bool auto_backup,
    const std::filesystem::path& folder, const BackupFaults& faults = {}, const BackupProgress& progress = {});

//! Adds the file at `source` as a deflated entry `name` and gives its
//! manifest entry: "cannot read {}: {}" when the file cannot be opened,
//! "Backup failed while writing {}: {}" when the entry cannot be written.
//! `read_part`, when given, hears the part of the file read so far.
[[nodiscard]] std::expected<ManifestEntry, std::string> add_file_entry(zip::ZipWriter& writer, std::string_view name,
                                                                       const std::filesystem::path& source,
                                                                       const PartProgress& read_part = {});

//! How publishing a backup ended.
struct PublishOutcome {
  enum class Kind { Published, TargetExists, Failed };
  Kind kind = Kind::Published;  //!< the outcome
  std::string text;             //!< TargetExists: the target path; Failed: the message
};

//! Publishes the temporary archive under `target` without replacing
//! anything. Failed carries "Cannot publish backup {}: {}". The temporary
//! file is not removed.
[[nodiscard]] PublishOutcome publish_backup(const std::filesystem::path& temp_archive,
                                            const std::filesystem::path& target);

//! Writes a manual backup of the open tree to `target`, which must not
//! exist ("Choose a new backup path: {} already exists"). Gives the
//! manifest, or the failure's text; the temporary archive is removed.
[[nodiscard]] std::expected<Manifest, std::string> write_manual_backup(store::TreeDocument& tree,
                                                                       const std::filesystem::path& tree_path,
                                                                       const std::filesystem::path& target,
                                                                       bool include_media,
                                                                       const BackupFaults& faults = {});

}  // namespace qvl::app::backup
