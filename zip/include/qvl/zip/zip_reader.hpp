// The ZIP reader: backup archives, migration sources and `archive_info` all
// read archives through it. An archive comes from an untrusted file, so the
// central directory is read and tested once against the file's length when it
// is opened, and entry data is then streamed on demand in chunks of at most
// 64 KiB with its sizes, data range and CRC-32 tested on the way. Supported:
// the end record, ZIP64 end record and locator, central and local headers,
// the ZIP64 extra field, and the methods stored (0) and deflate (8). No
// encryption, no multi-disk archives; the archive comment is never read.
//
// Bounds that hold for any input: the tail searched is at most 65,558 bytes;
// the directory must lie inside the file before the end record; at most one
// entry per 46 directory bytes; all entries together may claim no more data
// than the file holds; deflate may expand at most 1,032 to 1; an entry held in
// memory is at most 1 GiB.
#pragma once

#include "qvl/zip/file.hpp"
#include "qvl/zip/zip_error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::zip {

//! One central-directory record as the reader keeps it. Flags, versions,
//! times, attributes and comments are not interpreted.
struct ZipEntry {
  std::string name;                       //!< UTF-8; invalid sequences replaced by U+FFFD
  std::uint64_t compressed_size = 0;      //!< the 32-bit field or its ZIP64 value
  std::uint64_t uncompressed_size = 0;    //!< likewise
  std::uint64_t local_header_offset = 0;  //!< likewise
  std::uint32_t crc32 = 0;                //!< declared CRC-32 of the uncompressed data
  std::uint16_t method = 0;               //!< compression method as stored
};

//! An open archive: its tested entry list and the file it reads from. Used by
//! one thread at a time; reads name their offsets, so operations share no
//! file position.
struct ZipArchive {
  std::vector<ZipEntry> entries;   //!< central-directory order; duplicate names stay separate
  File file;                       //!< the archive file, closed with the archive
  std::uint64_t archive_size = 0;  //!< the file's length when it was opened; every bound uses it
};

//! Receives an entry's data chunk by chunk; a returned error ends the copy
//! with that error.
using EntrySink = std::function<std::expected<void, ZipError>(std::span<const std::uint8_t>)>;

//! The largest entry read_zip_entry_bytes loads (1 GiB).
inline constexpr std::uint64_t max_entry_bytes_in_memory = 1ULL << 30;

//! Opens the archive at `path` and reads its central directory. Fails with
//! `Io` when the file cannot be opened or measured, and with the directory
//! pass's errors otherwise; the file is closed on failure.
[[nodiscard]] std::expected<ZipArchive, ZipError> open_zip_archive(const std::filesystem::path& path);

//! The same over a file that is already open, which the archive takes over
//! (backup creation verifies the archive it has just written this way).
[[nodiscard]] std::expected<ZipArchive, ZipError> open_zip_archive_file(File file);

//! Reads and tests the whole central directory of `file`, whose length is
//! `archive_size`, and returns the archive. Fails with `NotZip`, `Corrupt`,
//! `TooLarge` or `Io`; the file is closed on failure.
[[nodiscard]] std::expected<ZipArchive, ZipError> read_central_directory(File file, std::uint64_t archive_size);

//! Delivers the uncompressed bytes of entry `index`, in order, to `sink` and
//! returns their count. Sizes and method are tested before any data is read;
//! data beyond the declared size never reaches the sink; the CRC-32 is tested
//! at the end. On failure the sink may have received part of the data; the
//! archive stays usable.
[[nodiscard]] std::expected<std::uint64_t, ZipError> copy_zip_entry(ZipArchive& archive, std::size_t index,
                                                                    const EntrySink& sink);

//! Entry `index` read into memory. Fails with `TooLarge` for an entry over
//! max_entry_bytes_in_memory or when memory runs out, else as copy_zip_entry.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, ZipError> read_zip_entry_bytes(ZipArchive& archive,
                                                                                      std::size_t index);

//! Writes entry `index` to a file under `folder` (backslashes in the name
//! taken as "/", missing folders created, an existing file truncated), forces
//! it to disk and returns its path. Fails with `UnsafeName` when
//! is_safe_entry_name refuses the name; after a failed copy the file is
//! removed again (folders made for it stay).
[[nodiscard]] std::expected<std::filesystem::path, ZipError> extract_zip_entry(ZipArchive& archive, std::size_t index,
                                                                               const std::filesystem::path& folder);

//! Whether a name may be written to disk under a folder: not empty, not
//! starting with "/" or "\", no drive letter (":" second), no ".." component
//! between "/" or "\" separators, no NUL.
bool is_safe_entry_name(std::string_view name);

}  // namespace qvl::zip
