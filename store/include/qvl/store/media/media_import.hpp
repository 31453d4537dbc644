// Importing a file into a tree's media folder: the checks a file must pass,
// its SHA-256 content digest, the copy under a fresh random name, and the
// "Add media" workspace edit that records the item (or reuses the item
// that already holds the same content) and links it to a record.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/media/media_path.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The largest file an import copies, in bytes (64 MiB).
inline constexpr std::uint64_t media_size_limit = 67'108'864;

//! An import failure: an operating-system I/O error or a message of the
//! import's own rules.
struct MediaError {
  enum class Kind : std::uint8_t { Io, Media };
  Kind kind = Kind::Media;  //!< which of the two
  std::string text;         //!< the I/O error's text, or the message
};

//! "io: " + the I/O text, or "media: " + the message.
std::string media_path_error_text(const MediaError& error);

//! What an import wrote.
struct ImportedMedia {
  std::string file_name;  //!< "media/" + UUID + "." + lower-case extension
  std::string sha256;     //!< 64 lower-case hex digits of the copied bytes
};

//! The permission bits a copy of a media file whose mode is `source_mode`
//! is created with: the source's, within 0644, so a copy is never readable
//! by more people than the file it came from, and never writable by others.
//! The media folders the copies go into are made 0700, private like the
//! tree (core::create_private_folders).
constexpr unsigned media_copy_mode(unsigned source_mode) { return source_mode & 0644U; }

//! The text after the last dot of the path's final piece, or nothing for
//! "..", a piece whose only dot leads, no dot, or text that is not UTF-8.
std::optional<std::string> media_path_extension(const std::filesystem::path& path);

//! Checks the source may be imported: readable ("cannot read {}: {}"), not
//! a folder ("media path is a directory"), at most the size limit ("file is
//! {} MiB; limit is {} MiB"), an accepted extension ("unsupported file type
//! '.{}' (allowed: …)"). Answers the first failing message.
[[nodiscard]] std::expected<void, std::string> check_media_extension(const std::filesystem::path& source);

//! The SHA-256 of a regular file's content as 64 lower-case hex digits, or
//! the I/O error of opening or reading it (a non-regular file is refused).
[[nodiscard]] std::expected<std::string, MediaError> hash_media_file(const std::filesystem::path& path);

//! Checks the source and copies it into `tree_folder`/media under a new
//! random name (mode media_copy_mode of the source's), hashing the bytes as
//! they are written. A source that grew
//! past the limit meanwhile fails with the size message; every failure
//! removes the partial copy.
[[nodiscard]] std::expected<ImportedMedia, MediaError> import_media_file(const std::filesystem::path& source,
                                                                         const std::filesystem::path& tree_folder);

//! The media item an "Add media" edit answers.
struct MediaItem {
  std::int64_t id = 0;                       //!< the item, new or reused
  std::string file_name;                     //!< stored file name
  std::optional<std::string> caption;        //!< caption, when any
  std::string guid;                          //!< content key (the digest)
  bool exists = false;                       //!< the file resolves to a regular file
  std::optional<std::uint64_t> size;         //!< its size, when it could be read
  std::string sha256;                        //!< digest of the imported file
  std::optional<std::int64_t> duplicate_of;  //!< the item that already had this content
  bool portrait = false;                     //!< a portrait was asked for
};

//! Imports `source` into the tree in `tree_folder` and records it as one
//! step "Add media": a new item (with `caption`), or the existing item of
//! equal content (whose copy is then removed), linked to `target` when one
//! is given and its kind admits media links. With `portrait_person` the
//! item also becomes that person's portrait and the step is "Add portrait"
//! (the caller has checked the request, places::portrait_request_person).
//! Fails with "The selected record no longer exists in this tree" before
//! copying, the import's failure as `describe_import_failure` words it, or
//! the store error of the edit (copy removed).
[[nodiscard]] std::expected<MediaItem, std::string> add_media_edit(
    TreeDocument& doc, const std::filesystem::path& tree_folder, const std::filesystem::path& source,
    std::optional<LinkTarget> target, std::optional<std::string_view> caption,
    std::optional<std::int64_t> portrait_person = std::nullopt,
    std::string (*describe_import_failure)(const MediaError&) = media_path_error_text);

}  // namespace qvl::store
