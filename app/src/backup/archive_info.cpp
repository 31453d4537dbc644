// The listing of a ZIP archive's directory.
#include "qvl/app/backup/archive_info.hpp"

#include <fmt/format.h>

#include "qvl/app/backup/temp_files.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/zip/zip_reader.hpp"

namespace qvl::app::backup {

// Opens a ZIP archive, copies the directory fields of its entries into a plain record and writes
// that record as JSON. Failures to open come back as ready-made text, while oddities in an archive
// that does open become notes, so that it can still be listed.
void write_json(json::Writer& writer, const ArchiveEntry& entry) {
  writer.begin_object();
  writer.member("name", entry.name);
  writer.member("method", entry.method);
  writer.member("crc32", entry.crc32);
  writer.member("compressed_size", entry.compressed_size);
  writer.member("uncompressed_size", entry.uncompressed_size);
  writer.end_object();
}

void write_json(json::Writer& writer, const ArchiveInfo& info) {
  writer.begin_object();
  writer.member("entry_count", info.entry_count);
  writer.member("entries", info.entries);
  writer.member("notes", info.notes);
  writer.end_object();
}

std::expected<ArchiveInfo, std::string> describe_archive(const std::filesystem::path& path) {
  auto archive = zip::open_zip_archive(path);
  if (!archive) {
    // An I/O error carries a system error code but needs the path added to be of use; the other
    // kinds have their own formatter.
    if (archive.error().kind == zip::ZipErrorKind::Io)
      return std::unexpected(fmt::format("cannot read {}: {}", path_text(path), system_error_text(archive.error().io)));
    return std::unexpected(zip::fmt_zip_error(archive.error()));
  }
  ArchiveInfo info;
  info.entry_count = archive->entries.size();
  if (archive->entries.empty()) info.notes.emplace_back("archive contains no entries");
  for (const zip::ZipEntry& entry : archive->entries) {
    info.entries.push_back({entry.name, entry.method, entry.crc32, entry.compressed_size, entry.uncompressed_size});
    // Method 0 is stored and 8 is deflate. An entry with another method, say 12, stays in the list
    // and gets a note.
    if (entry.method != 0 && entry.method != 8)
      info.notes.push_back(fmt::format("entry {} uses unsupported method {}", entry.name, entry.method));
  }
  return info;
}

}  // namespace qvl::app::backup
