// The manifest of a backup archive ("manifest.json"): what the archive holds,
// with the SHA-256 digest and length of every entry but itself. It is also
// the JSON result of the backup commands, written by the same writer, so a
// command result equals the text stored in the archive. The reader checks
// shape and types only; what an archive must hold is the verifier's test.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::json {
class Writer;
}

namespace qvl::app::backup {

//! The format name written into new backups.
inline constexpr std::string_view backup_format = "quorvel-backup";
//! The earlier product's format name, still accepted.
inline constexpr std::string_view earlier_backup_format = "vantrelo-backup";

//! One entry of the archive that the manifest lists.
struct ManifestEntry {
  std::string name;        //!< the archive entry's name
  std::string sha256;      //!< digest of the uncompressed bytes, 64 lower-case hex digits
  std::uint64_t size = 0;  //!< uncompressed length in bytes

  bool operator==(const ManifestEntry&) const = default;
};

//! The manifest of one backup archive.
struct Manifest {
  std::string format;                       //!< "quorvel-backup" (or the earlier name)
  std::uint32_t version = 0;                //!< 1
  std::string created_at;                   //!< "unix:" + seconds since 1970
  std::string app_version;                  //!< the writing program's version
  std::string tree_file;                    //!< file name of the tree at backup time
  bool includes_media = false;              //!< media were requested
  std::vector<ManifestEntry> entries;       //!< "tree.db" first, then media in archive order
  std::optional<std::string> tree_id;       //!< the tree's identifier; none when unreadable
  bool auto_backup = false;                 //!< an automatic backup
  std::vector<std::string> media_left_out;  //!< media files of the tree's rows the archive lacks

  bool operator==(const Manifest&) const = default;
};

//! Writes the manifest: members in declaration order, `tree_id` left out
//! when none, `auto_backup` only when true, `media_left_out` only when it
//! names a file.
void write_json(json::Writer& writer, const Manifest& manifest);

//! The manifest as compact JSON, as write_json writes it.
std::string write_backup_manifest(const Manifest& manifest);

//! Writes the member value of `entries`: an array of entry objects with
//! `name`, `sha256` and `size`.
void write_manifest_entries(json::Writer& writer, const std::vector<ManifestEntry>& entries);

//! Reads a manifest from JSON text (object in any member order, or an array
//! by position; unknown members skipped, a member twice refused). Fails with
//! the reader's text ending in " at line {l} column {c}".
[[nodiscard]] std::expected<Manifest, std::string> read_backup_manifest(std::string_view text);

}  // namespace qvl::app::backup
