// The commands that serve a media item's file to the page: the preview
// (MIME type, image edits and bytes as JSON) and the bare bytes as a
// binary answer. Only regular files below the tree's media folder are
// read, up to 16 MiB; the stored name is never trusted to stay inside it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/commands/raw_bytes.hpp"
#include "qvl/store/media/media_preview.hpp"

namespace qvl::app::commands {

//! The preview of media item `id`; fails with "File not found", "Preview
//! unavailable for this format", "Preview limit is 16 MiB", the file
//! system's text or the database's ("Query returned no rows").
[[nodiscard]] std::expected<store::MediaPreview, std::string> media_preview(std::int64_t id, AppState& state);

//! The bytes of media item `id`'s file, failing as media_preview does.
[[nodiscard]] std::expected<RawBytes, std::string> media_file(std::int64_t id, AppState& state);

}  // namespace qvl::app::commands
