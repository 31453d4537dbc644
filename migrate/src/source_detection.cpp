// Source recognition: the prefix reader, the fingerprint, the extension
// test, the GEDCOM test and version scan, and the order in which the tests
// decide. The version scan reads only the prefix, so a VERS line beyond the
// first 8,192 bytes is never seen.
#include "qvl/migrate/source_detection.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "qvl/core/file_descriptor.hpp"
#include "qvl/core/regular_file.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/charset.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/zip/zip_reader.hpp"

namespace qvl::migrate {
namespace {

// A ZIP file normally starts with a local header; one without entries starts directly with the end
// record, so both are accepted.
constexpr std::uint32_t local_header_signature = 0x04034b50;
constexpr std::uint32_t end_record_signature = 0x06054b50;
// The length is given because the header includes its closing zero byte, at which a view built
// from the literal alone would stop.
constexpr std::string_view sqlite_header{"SQLite format 3\0", 16};
constexpr char32_t byte_order_mark = 0xFEFF;

// Opens a regular file for reading (see core::open_regular_file): a FIFO
// or device is refused before anything could block on it; a folder gives
// "Is a directory".
[[nodiscard]] std::expected<core::FileDescriptor, MigrateError> open_regular(const std::string& path) {
  auto opened = core::open_regular_file(path);
  if (!opened) {
    const std::error_code& error = opened.error();
    // System errors keep their number so that MigrateError::io can word them; errors of other
    // categories have only their message to pass on.
    if (error.category() == std::system_category()) return std::unexpected(MigrateError::io(error.value()));
    return std::unexpected(MigrateError{MigrateError::Kind::Io, error.message()});
  }
  return std::move(*opened);
}

// The text after its first White_Space run is removed from the front.
std::string_view skip_leading_white_space(std::string_view text) {
  // The offset is found by subtracting pointers, which needs the trimmed view to lie inside text.
  // Blank text returns early, as an empty view need not point there. White space at the end stays.
  std::string_view trimmed = core::trim_white_space(text);
  if (trimmed.empty()) return {};
  return text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

// Removes repeated marks too, not just one. The mark is compared in its UTF-8 form, so the text
// must already be UTF-8.
std::string_view skip_byte_order_marks(std::string_view text) {
  std::string mark;
  core::append_utf8(mark, byte_order_mark);
  while (text.starts_with(mark)) text.remove_prefix(mark.size());
  return text;
}

// Shows at most four bytes, for example "[89, 50, 4E, 47]", and "[]" for an empty file. The cast
// keeps bytes above 7F from being formatted as negative numbers.
std::string first_bytes_list(std::string_view prefix) {
  std::string out = "[";
  for (std::size_t i = 0; i < prefix.size() && i < 4; ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("{:02X}", static_cast<unsigned char>(prefix[i]));
  }
  return out + "]";
}

// Expects the tokens of a VERS line: level, tag, value. A missing or unfamiliar value falls back
// to "5.5"; "7.0.14" gives "7.0", and "5.5.1" is recognized as a prefix.
std::string version_from_value(const std::vector<std::string_view>& tokens) {
  if (tokens.size() < 3) return "5.5";
  std::string_view value = tokens[2];
  if (value.front() == '7') return "7.0";
  if (value.size() < 5) return "5.5";
  if (value.starts_with("5.5.1")) return "5.5.1";
  return "5.5";
}

// Looks only at entry names and unpacks nothing here. An archive holding neither kind of file is
// still returned as an archive, with both flags false, and the caller has to decide on it.
[[nodiscard]] std::expected<SourceKind, MigrateError> archive_kind(const std::string& path, std::string sha256) {
  auto archive = zip::open_zip_archive(path);
  if (!archive)
    return std::unexpected(MigrateError::unsupported("invalid archive: " + zip::fmt_zip_error(archive.error())));
  ArchiveSource source;
  source.entry_count = archive->entries.size();
  for (const auto& entry : archive->entries) {
    source.has_ftm = source.has_ftm || has_extension_in(entry.name, ftm_extensions);
    source.has_gedcom = source.has_gedcom || has_extension_in(entry.name, gedcom_extensions);
  }
  source.sha256 = std::move(sha256);
  return source;
}

}  // namespace

// Each kind writes its own set of members; an archive has an entry count in place of a size. Any
// other alternative becomes "unknown" with no further members.
void write_json(json::Writer& writer, const SourceKind& kind) {
  writer.begin_object();
  if (const auto* gedcom = std::get_if<GedcomSource>(&kind)) {
    writer.member("kind", "gedcom");
    writer.member("version", gedcom->version);
    writer.member("sha256", gedcom->sha256);
    writer.member("size", gedcom->size);
  } else if (const auto* tree = std::get_if<FtmTreeSource>(&kind)) {
    writer.member("kind", "ftm_tree");
    writer.member("sha256", tree->sha256);
    writer.member("size", tree->size);
  } else if (const auto* archive = std::get_if<ArchiveSource>(&kind)) {
    writer.member("kind", "archive");
    writer.member("entry_count", archive->entry_count);
    writer.member("has_ftm", archive->has_ftm);
    writer.member("has_gedcom", archive->has_gedcom);
    writer.member("sha256", archive->sha256);
  } else {
    writer.member("kind", "unknown");
  }
  writer.end_object();
}

// A single read may return less than asked, so the loop goes on until limit or the end of the
// file. A shorter file gives a shorter string, not an error.
std::expected<std::string, MigrateError> read_source_prefix(const std::string& path, std::size_t limit) {
  auto opened = open_regular(path);
  if (!opened) return std::unexpected(opened.error());
  const core::FileDescriptor& fd = *opened;
  std::string bytes(limit, '\0');
  std::size_t filled = 0;
  while (filled < limit) {
    ssize_t got = ::read(fd.get(), bytes.data() + filled, limit - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(MigrateError::io(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

std::expected<std::string, MigrateError> read_source_file(const std::string& path) {
  auto opened = open_regular(path);
  if (!opened) return std::unexpected(opened.error());
  const core::FileDescriptor& fd = *opened;
  std::string bytes;
  struct stat st {};
  // The size is only a hint to save reallocations. The loop below reads to the real end, so a
  // failed fstat or a file that changes size does no harm here.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(MigrateError::io(errno));
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Turns the store's error into a MigrateError of kind Io, so callers in this module deal with one
// error type.
std::expected<std::string, MigrateError> hash_source_file(const std::string& path) {
  auto digest = store::hash_media_file(path);
  if (!digest) return std::unexpected(MigrateError{MigrateError::Kind::Io, digest.error().text});
  return std::move(*digest);
}

// Serves both file paths and names inside an archive. Case is ignored for ASCII letters, and a
// name without an extension matches nothing.
bool has_extension_in(std::string_view path, std::span<const std::string_view> extensions) {
  auto extension = store::media_path_extension(std::filesystem::path(std::string(path)));
  if (!extension) return false;
  for (std::string_view known : extensions)
    if (core::ascii_iequals(*extension, known)) return true;
  return false;
}

// Accepts "0 HEAD" in any case, or a file that starts directly with a record, such as "0 @I1@
// INDI": the first line must then have at least three tokens.
bool looks_like_gedcom(std::string_view text) {
  std::string_view t = skip_leading_white_space(skip_byte_order_marks(text));
  if (t.size() >= 6 && core::ascii_iequals(t.substr(0, 6), "0 HEAD")) return true;
  std::string_view first_line = t.substr(0, t.find('\n'));
  if (first_line.ends_with('\r')) first_line.remove_suffix(1);
  return first_line.starts_with("0 @") && core::split_white_space(first_line).size() >= 3;
}

// Follows the header line by line and returns "5.5" as soon as another level 0 record begins, or
// when the text ends without a version.
std::string gedcom_version_of(std::string_view text) {
  bool in_gedc = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Either character ends a line, so all three line ending styles work; CRLF just yields an
    // extra empty line, skipped below for its lack of tokens. Setting start past the size ends the
    // loop after the last line.
    std::size_t end = text.find_first_of("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    auto tokens = core::split_white_space(line);
    if (tokens.size() < 2 || tokens[0].size() != 1) continue;
    std::string tag = core::ascii_to_upper(tokens[1]);
    switch (tokens[0][0]) {
      case '0':
        if (tag != "HEAD") return "5.5";
        break;
      // Each level 1 line sets this anew, so in "1 SOUR X, 2 VERS 9, 1 GEDC, 2 VERS 5.5.1" the
      // program's own version 9 is passed over and 5.5.1 is taken.
      case '1': in_gedc = tag == "GEDC"; break;
      case '2':
        if (in_gedc && tag == "VERS") return version_from_value(tokens);
        break;
      default: break;
    }
  }
  return "5.5";
}

std::expected<std::uint64_t, MigrateError> source_file_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(MigrateError::io(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

// Meant for showing: repair may change the bytes of a name that is not valid UTF-8, so files must
// be opened with the original path.
std::string display_path(const std::string& path) { return core::repair_utf8(path); }

// Prefix, hash and size are fetched before any test, so a failure in one of them is reported
// whatever the format is.
std::expected<SourceKind, MigrateError> detect_migration_source(const std::string& path) {
  auto prefix = read_source_prefix(path, detection_prefix_bytes);
  if (!prefix) return std::unexpected(prefix.error());
  auto sha256 = hash_source_file(path);
  if (!sha256) return std::unexpected(sha256.error());
  auto size = source_file_size(path);
  if (!size) return std::unexpected(size.error());

  if (prefix->size() >= 4) {
    std::uint32_t signature = 0;
    // Builds the number from the last byte to the first, since ZIP stores it little-endian: bytes
    // 50 4B 03 04 become 0x04034b50 on any host.
    for (int i = 3; i >= 0; --i) signature = (signature << 8) | static_cast<unsigned char>((*prefix)[i]);
    if (signature == local_header_signature || signature == end_record_signature)
      return archive_kind(path, std::move(*sha256));
  }
  std::string text = gedcom::detect_gedcom_charset(*prefix);
  // Content is tested before the extension, so GEDCOM text under an FTM extension is still taken
  // as GEDCOM.
  if (looks_like_gedcom(text)) return GedcomSource{gedcom_version_of(text), std::move(*sha256), *size};
  if (has_extension_in(path, ftm_extensions)) return FtmTreeSource{std::move(*sha256), *size};
  // Comes after the extension test, so an SQLite file with an FTM extension counts as a tree; only
  // other databases get this message.
  if (prefix->starts_with(sqlite_header))
    return std::unexpected(MigrateError::unsupported(
        "SQLite database, not a genealogy exchange file. Open Quorvel .qvl documents with File → Open."));
  return std::unexpected(
      MigrateError::unsupported("unrecognized file format (first bytes: " + first_bytes_list(*prefix) + ")"));
}

}  // namespace qvl::migrate
