// The directory of any ZIP archive as the migration view shows it before a
// source is chosen: each entry's name, method, CRC-32 and sizes as the
// central directory records them, with notes on what cannot be read. Only
// the end record and the directory are read; no entry data is touched.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace qvl::json {
class Writer;
}

namespace qvl::app::backup {

//! One directory entry.
struct ArchiveEntry {
  std::string name;                     //!< the name as the directory stores it
  std::uint16_t method = 0;             //!< 0 stored, 8 deflate; others are noted
  std::uint32_t crc32 = 0;              //!< the CRC-32 the directory records
  std::uint64_t compressed_size = 0;    //!< stored bytes (the ZIP64 value where there is one)
  std::uint64_t uncompressed_size = 0;  //!< bytes before compression

  bool operator==(const ArchiveEntry&) const = default;
};

//! The directory of one archive.
struct ArchiveInfo {
  std::uint64_t entry_count = 0;      //!< entries in the central directory
  std::vector<ArchiveEntry> entries;  //!< in directory order
  std::vector<std::string> notes;     //!< remarks, in the order found

  bool operator==(const ArchiveInfo&) const = default;
};

//! Writes {name, method, crc32, compressed_size, uncompressed_size}.
void write_json(json::Writer& writer, const ArchiveEntry& entry);
//! Writes {entry_count, entries, notes}.
void write_json(json::Writer& writer, const ArchiveInfo& info);

//! Lists the archive at `path`. Notes "archive contains no entries" for an
//! empty directory and "entry {name} uses unsupported method {m}" for each
//! entry neither stored nor deflated (still listed). Fails with "cannot read
//! {path}: {system text}" when the file cannot be opened or read, else with
//! the ZIP reader's text.
[[nodiscard]] std::expected<ArchiveInfo, std::string> describe_archive(const std::filesystem::path& path);

}  // namespace qvl::app::backup
