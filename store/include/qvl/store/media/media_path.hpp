// Stored media file names and where they live on disk.
//
// A media item keeps its file as text in `media_item.file_name`. Portable
// trees name files below the tree's own "media" folder ("media/a/b.jpg");
// older trees may hold absolute paths. These helpers tell the forms apart and
// turn a stored name into the path of an existing file without ever leaving
// the media folder through a symbolic link. The media folder itself may be a
// link (to pictures kept on another disk).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qvl::store {

//! The media file extensions the tree accepts: for absolute media names and
//! for imports, in the order messages list them.
inline constexpr std::array<std::string_view, 20> media_extensions = {
    "jpg", "jpeg", "png", "gif",  "bmp", "webp", "tif", "tiff", "heic", "jp2",
    "pdf", "txt",  "doc", "docx", "rtf", "md",   "mp3", "mp4",  "wav",  "ogg"};

//! How a stored media file name is to be read.
enum class MediaNameClass {
  Portable = 0,  //!< "media/..." below the tree's folder, every part safe
  Absolute = 1,  //!< an absolute POSIX path with a known media extension
  Other = 2,     //!< anything else; never resolved
};

//! Classifies a stored media file name; never fails. A portable name starts
//! with "media/", holds no ":" or "\", and each part after "media/" is
//! non-empty, not "." or "..", does not end in a space or a dot and is not a
//! reserved device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
//! CONOUT$). An absolute name starts with "/", has no reserved device name
//! among its parts and ends in one of the media extensions. A name holding a
//! NUL character is always Other; so is a Windows drive path.
MediaNameClass classify_media_name(std::string_view name);

//! The path of the existing media file that a stored name denotes, or
//! nothing; never fails. A portable name is walked below `folder` part by
//! part without following symbolic links, except for the "media" folder
//! itself, which may be a link to a folder; every part must exist and the last
//! must be a regular file. An absolute name is used only when
//! `allow_absolute` is set and it names an existing regular file that is not
//! a symbolic link. Folders, pipes, sockets and devices never resolve, so no
//! later read can block on them. Other names give nothing.
std::optional<std::filesystem::path> media_file_path(const std::filesystem::path& folder, std::string_view name,
                                                     bool allow_absolute);

//! The size of the regular file that a stored name denotes, below the tree's
//! media folder or by an absolute name, or nothing when it resolves to no
//! such file: what the preview and file commands serve is what the lists
//! show as present.
std::optional<std::uint64_t> media_file_size(const std::filesystem::path& folder, std::string_view name);

}  // namespace qvl::store
