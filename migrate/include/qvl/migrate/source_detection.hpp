// Recognising the file a migration starts from: a GEDCOM file (with its
// GEDCOM version), a ZIP archive (which may hold a GEDCOM file or be a
// Family Tree Maker backup), or a Family Tree Maker tree file, which is
// recognised by its extension and never read. Anything else is refused; an
// SQLite database gets a refusal of its own, since a document of this
// program is one. Recognition also fingerprints the file, so that later
// steps can prove it did not change between preview and import. Nothing
// here writes.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvl/migrate/migrate_error.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::migrate {

//! Bytes detection reads from the start of a source.
inline constexpr std::size_t detection_prefix_bytes = 8192;

//! A GEDCOM file.
struct GedcomSource {
  std::string version;     //!< "5.5", "5.5.1" or "7.0"
  std::string sha256;      //!< digest of the whole file, 64 lower-case hex digits
  std::uint64_t size = 0;  //!< the file's length in bytes
  bool operator==(const GedcomSource&) const = default;
};

//! A Family Tree Maker tree file, known by its extension.
struct FtmTreeSource {
  std::string sha256;      //!< digest of the whole file
  std::uint64_t size = 0;  //!< the file's length in bytes
  bool operator==(const FtmTreeSource&) const = default;
};

//! A ZIP archive.
struct ArchiveSource {
  std::uint64_t entry_count = 0;  //!< central-directory entries, duplicate names each counted
  bool has_ftm = false;           //!< some entry name has the extension ftm
  bool has_gedcom = false;        //!< some entry name has the extension ged or gedcom
  std::string sha256;             //!< digest of the whole file
  bool operator==(const ArchiveSource&) const = default;
};

//! A source of no known kind; detection never gives it (it fails instead).
struct UnknownSource {
  bool operator==(const UnknownSource&) const = default;
};

//! What a source file is. JSON: one object, "kind" first ("gedcom",
//! "ftm_tree", "archive", "unknown"), then the variant's members in order.
using SourceKind = std::variant<GedcomSource, FtmTreeSource, ArchiveSource, UnknownSource>;

//! Writes the source kind as its JSON object.
void write_json(json::Writer& writer, const SourceKind& kind);

//! The extensions of GEDCOM files and of Family Tree Maker tree files.
inline constexpr std::string_view gedcom_extensions[] = {"ged", "gedcom"};
inline constexpr std::string_view ftm_extensions[] = {"ftm"};

//! Recognises the file at `path` (prefix, fingerprint, size, then the ZIP,
//! GEDCOM, Family Tree Maker and SQLite tests in that order). Fails with
//! `Io` when the file cannot be read, "invalid archive: {zip error}" for a
//! ZIP signature without a readable archive, the SQLite refusal, or
//! "unrecognized file format (first bytes: [..])".
[[nodiscard]] std::expected<SourceKind, MigrateError> detect_migration_source(const std::string& path);

//! The SHA-256 of the whole file as 64 lower-case hex digits; `Io` when it
//! cannot be opened or read, or is no regular file.
[[nodiscard]] std::expected<std::string, MigrateError> hash_source_file(const std::string& path);

//! At most `limit` bytes from the start of the file (all of a shorter file);
//! `Io` when it cannot be opened or read, or is no regular file.
[[nodiscard]] std::expected<std::string, MigrateError> read_source_prefix(const std::string& path, std::size_t limit);

//! The whole file's bytes; `Io` when it cannot be opened or read, or is no
//! regular file.
[[nodiscard]] std::expected<std::string, MigrateError> read_source_file(const std::string& path);

//! Whether the extension of the last path component equals one of the list,
//! ignoring ASCII case. ".profile", "..", "name" and "" have none.
bool has_extension_in(std::string_view path, std::span<const std::string_view> extensions);

//! The GEDCOM version that the header of a decoded text declares: "7.0",
//! "5.5.1", or "5.5" when it declares neither or no header is found.
std::string gedcom_version_of(std::string_view text);

//! Whether decoded text starts like a GEDCOM file: "0 HEAD" in any case, or
//! a first line "0 @..." of at least three words (after byte-order marks and
//! leading white space).
bool looks_like_gedcom(std::string_view text);

//! The file's length from its metadata; `Io` when it cannot be read.
[[nodiscard]] std::expected<std::uint64_t, MigrateError> source_file_size(const std::string& path);

//! The path as the user sees it: its bytes, ill-formed UTF-8 replaced.
std::string display_path(const std::string& path);

}  // namespace qvl::migrate
