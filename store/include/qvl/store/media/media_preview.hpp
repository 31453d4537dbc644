// Reading media files for the front end (preview bytes with their MIME type,
// or the bytes alone) and the presentation of media items: categories and
// image edits (a crop and a quarter-turn rotation). Reads resolve stored
// names through media_file_path and open only regular files, never through
// a symbolic link, a FIFO, a device or a socket.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! The largest file the read commands serve, in bytes (16 MiB).
inline constexpr std::uint64_t media_preview_limit = 16'777'216;

//! A crop (fractions cut from each side) and a rotation in degrees.
struct ImageEdits {
  std::uint16_t rotation = 0;  //!< 0, 90, 180 or 270 when valid
  double left = 0;             //!< fraction of the width cut at the left
  double top = 0;              //!< fraction of the height cut at the top
  double right = 0;            //!< fraction of the width cut at the right
  double bottom = 0;           //!< fraction of the height cut at the bottom

  bool operator==(const ImageEdits&) const = default;
};

//! A media item's categories and image edits.
struct Presentation {
  std::int64_t id = 0;                  //!< the media item
  std::vector<std::string> categories;  //!< category names
  ImageEdits edits;                     //!< crop and rotation

  bool operator==(const Presentation&) const = default;
};

//! What a preview answers.
struct MediaPreview {
  ImageEdits edits;                 //!< the item's stored edits
  std::string mime;                 //!< MIME type by extension
  std::vector<std::uint8_t> bytes;  //!< the whole file
};

//! Writes {"rotation","left","top","right","bottom"}.
void write_json(json::Writer& writer, const ImageEdits& edits);
//! Writes {"id","categories","edits"}.
void write_json(json::Writer& writer, const Presentation& presentation);
//! Writes {"edits","mime","bytes"}, the bytes as an array of integers.
void write_json(json::Writer& writer, const MediaPreview& preview);

//! The MIME type of a previewable path (jpg, jpeg, png, gif, bmp, webp, pdf,
//! txt, md, any case), or nothing.
std::optional<std::string_view> preview_mime_type(const std::filesystem::path& path);

//! True when the path's extension is previewable.
bool is_previewable_file(const std::filesystem::path& path);

//! The path of a stored name's previewable file below the media folder of
//! the tree at `tree_folder` (an absolute name is never served); fails with "File not found", "Preview unavailable for
//! this format", the I/O error's text or "Preview limit is 16 MiB".
[[nodiscard]] std::expected<std::filesystem::path, std::string> resolve_preview_file(
    const std::filesystem::path& tree_folder, std::string_view file_name);

//! The bytes of the previewable file of media item `id`; fails with the
//! database's text ("Query returned no rows" for no item) or a message of
//! resolve_preview_file, or "File not found" when the file is no regular
//! file when opened.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> media_file_bytes(
    TreeDocument& doc, const std::filesystem::path& tree_folder, std::int64_t id);

//! The preview of media item `id`: its edits (all zero when the stored text
//! is not valid), MIME type and bytes; fails as media_file_bytes does.
[[nodiscard]] std::expected<MediaPreview, std::string> media_preview(TreeDocument& doc,
                                                                     const std::filesystem::path& tree_folder,
                                                                     std::int64_t id);

//! Reads stored edits by the ImageEdits reader; all zero when the text does
//! not read.
ImageEdits parse_image_edits(std::string_view text);

//! Fails with "Crop must leave a nonempty image; rotation must be 0, 90, 180
//! or 270 degrees." unless the rotation is a quarter turn and the crop
//! fractions are finite, in [0, 1) and leave a part of each dimension.
[[nodiscard]] std::expected<void, std::string> check_image_edits(const ImageEdits& edits);

//! Every media item's presentation in table order; a JSON column that does
//! not parse gives the empty value. SQLite failures are returned.
[[nodiscard]] std::expected<std::vector<Presentation>, StoreError> media_presentation_rows(TreeDocument& doc);

//! Checks the edits, cleans the categories (trimmed, blanks dropped, sorted
//! by bytes, repeats dropped) and writes both with the step "Edit media
//! categories and image". Fails with the check's message, "Media no longer
//! exists" or an SQLite error.
[[nodiscard]] std::expected<void, StoreError> save_media_presentation(TreeDocument& doc,
                                                                      const Presentation& presentation);

}  // namespace qvl::store
