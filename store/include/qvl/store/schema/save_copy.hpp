// Saving a consistent, self-contained copy of the open tree to a new file,
// with the tree's media copied beside it, and the path helpers that the
// export writers share: never replace what exists at a destination, build
// under a temporary name in the same folder, move into place only when
// complete, and leave nothing behind on failure.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class StagingEntry;
class TreeDocument;

//! What is at a destination path.
enum class OutputPathState {
  Free,      //!< nothing there
  SameFile,  //!< one of the paths it must not be
  Exists,    //!< a file, folder or link is there
};

//! A refused destination and its text.
struct SaveCopyRefusal {
  enum class Kind { SameFile, Exists, Message };
  Kind kind;         //!< which refusal
  std::string text;  //!< the destination as given, or the message itself
};

//! Result of putting a finished file at its destination.
enum class PlaceResult {
  Done,    //!< the destination now holds the file
  Exists,  //!< something appeared at the destination; nothing was replaced
};

//! Free, SameFile (same device and inode, or the same normalised absolute
//! path when one of them is missing) or Exists.
OutputPathState classify_output_path(const std::filesystem::path& destination,
                                     std::span<const std::filesystem::path> forbidden);

//! The destination's folder ("." for a bare name) joined with
//! ".quorvel-export-" + a new UUID + ".partial"; fails only when no random
//! UUID can be had.
[[nodiscard]] std::expected<std::filesystem::path, StoreError> export_temp_path(
    const std::filesystem::path& destination);

//! "cannot write to {}: it is the file being exported; choose a new path",
//! "cannot create {}: a file with that name already exists; choose a new
//! path", or the message itself.
std::string save_copy_target_error(const SaveCopyRefusal& refusal);

//! Puts `temp` at `destination` without ever replacing it: a hard link, else
//! a move that does not replace, else a copy into a new file; each flushed to
//! disk. Other failures give "cannot create {}: {}" (destination, system
//! error text).
[[nodiscard]] std::expected<PlaceResult, StoreError> move_into_place(const std::filesystem::path& temp,
                                                                     const std::filesystem::path& destination);

//! move_into_place, then removes the temporary name whatever the result.
[[nodiscard]] std::expected<PlaceResult, StoreError> finish_into_place(const std::filesystem::path& temp,
                                                                       const std::filesystem::path& destination);

//! Copies every media file that the copy's media rows reach (from beside
//! `source_tree`) into the media folder beside `destination` under a new
//! "media/<uuid>.<ext>" name and rewrites the rows, in savepoint
//! portable_media. Each file is noted in `journal` (the copy's staging
//! entry) before it is made. Gives the files created; on failure removes
//! them, rolls the rows back and returns the error.
[[nodiscard]] std::expected<std::vector<std::filesystem::path>, StoreError> make_media_portable(
    TreeDocument& copy, const std::filesystem::path& source_tree, const std::filesystem::path& destination,
    bool allow_absolute, StagingEntry& journal);

//! Who else can reach the file of the document being copied.
enum class CopiedFile : std::uint8_t {
  Shared,   //!< a tree a person opened: its path may lead elsewhere by now
  Private,  //!< a scratch document in a folder of this process alone
};

//! Writes a copy of the open tree to `destination`, which must be neither the
//! tree (`current_path` or the document's file) nor anything that exists.
//! The copy has an empty undo history and its own media folder. On failure
//! nothing is left at the destination and no temporary file remains. The
//! copy of a `Private` file is made on a connection of its own while the
//! document is checked.
[[nodiscard]] std::expected<void, StoreError> save_copy(TreeDocument& doc, const std::filesystem::path& current_path,
                                                        const std::filesystem::path& destination, bool allow_absolute,
                                                        CopiedFile copied = CopiedFile::Shared);

}  // namespace qvl::store
