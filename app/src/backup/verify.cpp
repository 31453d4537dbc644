// Backup verification: the eleven archive tests in their fixed order, the
// classification of ZIP and store failures into "invalid" and "could not
// verify", and the staged tree copy that restore and the deep verification
// share.
#include "qvl/app/backup/verify.hpp"

#include <fmt/core.h>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "qvl/app/backup/digest.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::backup {
namespace fs = std::filesystem;

namespace {

// Checks a backup in two stages. The first parses the manifest and streams each entry it lists
// through a SHA-256 digest; the second extracts tree.db to a temporary file and has the store
// check it as a database. verify_backup_file runs both and deletes the extracted file, while
// backup_info stops after the first. Both stages read the same open archive, and the second
// compares its copy with the size and hash in the manifest entries, so it needs a manifest that
// came out of the first. Failures travel as BackupCheckError and become plain text only in the
// functions that return strings.
constexpr std::uint64_t max_manifest_bytes = 1ULL << 30;

// The part of a database file's first page that says what the file is, and
// the b-tree page header that follows it there: page 1 is the root of the
// schema table, so a database's first page always holds one.
constexpr std::size_t sqlite_header_size = 100;
// The 8 bytes are the length of a leaf page header. An interior page header has four more, a child
// pointer that none of the tests below reads.
constexpr std::size_t first_page_head_size = sqlite_header_size + 8;
// The schema table's root is a leaf while the schema fits on one page and becomes an interior page
// once it outgrows it, so both types are accepted. Index pages cannot stand here.
constexpr std::uint8_t table_interior_page = 0x05;
constexpr std::uint8_t table_leaf_page = 0x0D;
// The explicit length keeps the zero byte that ends the signature; without it the view would stop
// at 15 characters.
constexpr std::string_view sqlite_magic{"SQLite format 3\0", 16};

// Does no bounds check: the caller makes sure that at + width stays within bytes, and a width
// above 4 would shift the leading bytes out. The bytes 0x10 0x00 give 0x10 << 8 | 0x00 = 4096.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

// Whether a database file of `size` bytes can start with `header`: the
// SQLite signature, a page size SQLite writes, the schema table's b-tree
// page header after it, a length of whole pages, and the page count the
// header gives when SQLite kept it current. A header copied in front of
// gigabytes of zeros, which deflate to a few megabytes, fails at the page
// header, before anything is inflated past it.
std::optional<std::string> tree_header_fault(std::span<const std::uint8_t> header, std::uint64_t size) {
  const std::string not_a_database = "entry tree.db is not an SQLite database";
  // The length test has to come first: it covers the signature view and each fixed offset read
  // below, the highest being byte 106.
  if (header.size() < first_page_head_size ||
      std::string_view(reinterpret_cast<const char*>(header.data()), sqlite_magic.size()) != sqlite_magic)
    return not_a_database;
  const std::uint32_t coded_page_size = big_endian(header, 16, 2);
  // Two bytes cannot hold 65536, so SQLite stores that page size as 1.
  const std::uint64_t page_size = coded_page_size == 1 ? 65536 : coded_page_size;
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
  // 992 and is refused.
  if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0) return not_a_database;
  const std::uint8_t page_type = header[sqlite_header_size];
  if (page_type != table_interior_page && page_type != table_leaf_page) return not_a_database;
  // Bytes 5 and 6 of the page header give the offset where the cell content begins. Zero stands
  // for 65536, so it passes only with the largest page size.
  const std::uint32_t cells_start = big_endian(header, sqlite_header_size + 5, 2);
  if ((cells_start == 0 ? 65536 : cells_start) > page_size) return not_a_database;
  const std::uint32_t pages = big_endian(header, 28, 4);
  // The page count at byte 28 counts only if the change counter at byte 24 equals the copy at byte
  // 92. Older SQLite writers leave the count and the copy alone, and a stale count must not
  // condemn a good file.
  const bool pages_current = pages != 0 && big_endian(header, 24, 4) == big_endian(header, 92, 4);
  // With 4096-byte pages and a current count of 25, only a size of 102400 passes. Without a
  // current count, whole pages are enough.
  if (size % page_size != 0 || (pages_current && size != pages * page_size)) return "entry tree.db size mismatch";
  return std::nullopt;
}

// Reads no more of the tree entry than its header and the first page's
// b-tree header, so an entry that only claims to be a database is refused
// before it is inflated.
std::expected<void, BackupCheckError> check_tree_entry_header(zip::ZipArchive& archive, std::size_t index) {
  std::vector<std::uint8_t> header;
  bool enough = false;
  auto read = zip::copy_zip_entry(archive, index,
                                  [&](std::span<const std::uint8_t> chunk) -> std::expected<void, zip::ZipError> {
                                    // Chunks may have any size, so the head is gathered across
                                    // calls: chunks of 60 and 500 bytes contribute 60 and then 48.
                                    const std::size_t wanted = first_page_head_size - header.size();
                                    const auto taken = chunk.first(std::min(wanted, chunk.size()));
                                    header.insert(header.end(), taken.begin(), taken.end());
                                    if (header.size() < first_page_head_size) return {};
                                    enough = true;
                                    // Returning an error ends the copy early. This one never
                                    // reaches the user, because enough is set before it.
                                    return std::unexpected(zip::ZipError::corrupt("header read"));
                                  });
  // Only a failure before the head was complete is real. An entry that simply ends early gives no
  // error here and is refused below for its length.
  if (!read && !enough) return std::unexpected(check_error_from_zip(read.error()));
  if (auto fault = tree_header_fault(header, archive.entries[index].uncompressed_size))
    return std::unexpected(BackupCheckError::invalid(std::move(*fault)));
  return {};
}

}  // namespace

BackupCheckError BackupCheckError::invalid(std::string message) {
  return {Kind::Invalid, std::move(message), std::nullopt};
}

BackupCheckError BackupCheckError::unverifiable(std::string message) {
  return {Kind::Unverifiable, std::move(message), std::nullopt};
}

// An Invalid message stands alone as a statement about the backup; the prefix tells the user that
// an Unverifiable one says nothing about its contents.
std::string check_error_text(const BackupCheckError& error) {
  if (error.kind == BackupCheckError::Kind::Invalid) return error.message;
  return "could not verify the backup: " + error.message;
}

// The keys are views into the entry names, so the archive's entries must outlive the index and
// stay unchanged. For a repeated name emplace keeps the first entry, the same one stage_tree_copy
// picks.
std::unordered_map<std::string_view, std::size_t> entry_name_index(const zip::ZipArchive& archive) {
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < archive.entries.size(); ++i) index.emplace(archive.entries[i].name, i);
  return index;
}

BackupCheckError check_error_from_zip(const zip::ZipError& error) {
  if (error.kind == zip::ZipErrorKind::Io)
    return BackupCheckError::unverifiable("cannot read the backup: " + system_error_text(error.io));
  return BackupCheckError::invalid(zip::fmt_zip_error(error));
}

// Errors that do not come from SQL count as Invalid. SQL errors are split by whether the data or
// the surroundings caused them, and kinds not named below end as Unverifiable.
BackupCheckError check_error_from_store(const store::StoreError& error) {
  std::string message = store::format_store_error(error);
  if (!error.is_sql()) return BackupCheckError::invalid(std::move(message));
  const store::SqlError& sql = error.sql_error();
  using K = store::SqlError::Kind;
  switch (sql.kind) {
    // These four mean that a query ran but its result did not have the expected rows, types or
    // ranges, which points at the stored data.
    case K::FromSqlConversionFailure:
    case K::IntegralValueOutOfRange:
    case K::QueryReturnedNoRows:
    case K::InvalidColumnType: return BackupCheckError::invalid(std::move(message));
    case K::SqliteFailure: {
      // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067,
      // and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
      const int primary = sql.code & 0xFF;
      // SQLITE_ERROR is compared with the whole code, so its extended forms fall through to
      // Unverifiable. Codes such as SQLITE_BUSY, SQLITE_IOERR or SQLITE_FULL do too, since they
      // can pass on a later try.
      if (primary == SQLITE_CORRUPT || primary == SQLITE_TOOBIG || primary == SQLITE_CONSTRAINT ||
          primary == SQLITE_MISMATCH || primary == SQLITE_NOTADB || sql.code == SQLITE_ERROR)
        return BackupCheckError::invalid(std::move(message));
      break;
    }
    default: break;
  }
  return BackupCheckError::unverifiable(std::move(message));
}

std::expected<Manifest, BackupCheckError> verify_backup_archive(zip::ZipArchive& archive,
                                                                const PartProgress& read_part) {
  const auto index = entry_name_index(archive);
  auto found = index.find("manifest.json");
  if (found == index.end()) return std::unexpected(BackupCheckError::invalid("backup has no manifest.json"));
  // The size in the ZIP directory is tested before the manifest is inflated, because the next step
  // holds all of it in memory.
  if (archive.entries[found->second].uncompressed_size > max_manifest_bytes)
    return std::unexpected(BackupCheckError::invalid("bad manifest: too large"));
  auto bytes = zip::read_zip_entry_bytes(archive, found->second);
  if (!bytes) return std::unexpected(check_error_from_zip(bytes.error()));
  auto manifest = read_backup_manifest(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!manifest) return std::unexpected(BackupCheckError::invalid("bad manifest: " + manifest.error()));

  if (manifest->format != backup_format && manifest->format != earlier_backup_format)
    return std::unexpected(
        BackupCheckError::invalid(fmt::format("not an Quorvel backup (format: {})", manifest->format)));
  if (manifest->version != 1) return std::unexpected(BackupCheckError::invalid("Unsupported backup version"));
  // Counting here lets stage_tree_copy take the first tree.db it meets in the manifest without
  // looking for a second.
  std::size_t trees = 0;
  for (const auto& entry : manifest->entries) trees += entry.name == "tree.db" ? 1 : 0;
  if (trees != 1) return std::unexpected(BackupCheckError::invalid("Backup must declare exactly one tree.db"));
  // All names are tested before the first listed entry is read, so one bad name refuses the backup
  // without any hashing.
  for (const auto& entry : manifest->entries) {
    if (!zip::is_safe_entry_name(entry.name))
      return std::unexpected(BackupCheckError::invalid("Backup contains an unsafe entry path"));
  }

  // Progress runs over the bytes of all listed entries together, so read keeps growing from one
  // entry to the next.
  std::uint64_t listed = 0;
  for (const auto& entry : manifest->entries) listed += entry.size;
  std::uint64_t read = 0;
  for (const auto& entry : manifest->entries) {
    auto at = index.find(entry.name);
    if (at == index.end())
      return std::unexpected(BackupCheckError::invalid(fmt::format("backup is missing entry {}", entry.name)));
    // Comparing the two declared sizes costs nothing and spares inflating an entry that cannot
    // match.
    if (archive.entries[at->second].uncompressed_size != entry.size)
      return std::unexpected(BackupCheckError::invalid(fmt::format("entry {} size mismatch", entry.name)));
    if (entry.name == "tree.db") {
      if (auto checked = check_tree_entry_header(archive, at->second); !checked)
        return std::unexpected(std::move(checked.error()));
    }
    // A fresh digest for each entry, fed with the inflated bytes, since the manifest's hash covers
    // the content and not its compressed form.
    Sha256 digest;
    auto copied = zip::copy_zip_entry(archive, at->second,
                                      [&](std::span<const std::uint8_t> chunk) -> std::expected<void, zip::ZipError> {
                                        digest.update(chunk);
                                        read += chunk.size();
                                        report_bytes(read_part, read, listed);
                                        return {};
                                      });
    if (!copied) return std::unexpected(check_error_from_zip(copied.error()));
    if (digest.finish_hex() != entry.sha256)
      return std::unexpected(BackupCheckError::invalid(fmt::format("entry {} failed integrity check", entry.name)));
  }
  // Reports the end even if the listed entries hold no bytes and no chunk ever arrived. The
  // callback may be empty.
  if (read_part) read_part(1.0);
  return std::move(*manifest);
}

std::expected<zip::ZipArchive, std::string> open_backup_archive(const fs::path& path) {
  auto archive = zip::open_zip_archive(path);
  if (archive) return std::move(*archive);
  if (archive.error().kind == zip::ZipErrorKind::Io)
    return std::unexpected(fmt::format("cannot read {}: {}", path_text(path), system_error_text(archive.error().io)));
  return std::unexpected("invalid backup: " + zip::fmt_zip_error(archive.error()));
}

// Runs without progress and without extracting the tree, so a manifest returned here does not mean
// that the database inside passed the store's check.
std::expected<Manifest, std::string> backup_info(const fs::path& path) {
  auto archive = open_backup_archive(path);
  if (!archive) return std::unexpected(archive.error());
  auto manifest = verify_backup_archive(*archive);
  if (!manifest) return std::unexpected(check_error_text(manifest.error()));
  return std::move(*manifest);
}

// On success the staged file stays in folder and the returned HeldPartial goes to the caller, who
// has to move or remove the file. Each failure after the file was created removes it first.
std::expected<store::HeldPartial, BackupCheckError> stage_tree_copy(zip::ZipArchive& archive,
                                                                    const std::vector<ManifestEntry>& entries,
                                                                    const fs::path& folder, const PartProgress& done) {
  const ManifestEntry* declared = nullptr;
  for (const auto& entry : entries) {
    if (entry.name == "tree.db") {
      declared = &entry;
      break;
    }
  }
  if (declared == nullptr) return std::unexpected(BackupCheckError::invalid("Undeclared tree.db"));
  // One past the last entry stands for "not found".
  std::size_t index = archive.entries.size();
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    if (archive.entries[i].name == "tree.db") {
      index = i;
      break;
    }
  }
  if (index == archive.entries.size()) return std::unexpected(BackupCheckError::invalid("No tree.db"));

  auto staged_failure = [&](std::string_view verb, const std::error_code& error) {
    return BackupCheckError::unverifiable(
        fmt::format("cannot {} a staged copy in {}: {}", verb, path_text(folder), system_error_text(error)));
  };
  auto token = new_temp_token();
  if (!token)
    return std::unexpected(BackupCheckError::unverifiable(
        fmt::format("cannot {} a staged copy in {}: {}", "create", path_text(folder), token.error())));
  // Asked before the file is created, so a full disk is reported at once and leaves nothing to
  // clean up.
  if (auto room = check_free_space(folder, declared->size); !room)
    return std::unexpected(staged_failure("create", room.error()));
  const fs::path staged = folder / (".restore-" + *token + ".tmp");
  auto created = create_staged_file(staged);
  if (!created) return std::unexpected(staged_failure("create", created.error()));
  zip::File* file = &created->file;

  // Closes before removing, because Windows may refuse to delete a file that is still open.
  auto fail = [&](BackupCheckError error) -> std::expected<store::HeldPartial, BackupCheckError> {
    (void)file->close();  // the partial file is removed next; its close error changes nothing
    remove_staged_file(staged);
    return std::unexpected(std::move(error));
  };
  Sha256 digest;
  std::uint64_t written = 0;
  const PartProgress copy_done = progress_part(done, 0, 0.5);
  auto copied = zip::copy_zip_entry(archive, index,
                                    [&](std::span<const std::uint8_t> chunk) -> std::expected<void, zip::ZipError> {
                                      // A failed write is wrapped as an Io error so that it passes
                                      // through the ZIP copy and comes out below as Unverifiable:
                                      // a full disk says nothing about the backup.
                                      if (auto wrote = file->write_all(chunk); !wrote) {
                                        return std::unexpected(zip::ZipError::io_error(wrote.error()));
                                      }
                                      digest.update(chunk);
                                      written += chunk.size();
                                      report_bytes(copy_done, written, declared->size);
                                      return {};
                                    });
  if (!copied) {
    if (copied.error().kind == zip::ZipErrorKind::Io) return fail(staged_failure("write", copied.error().io));
    return fail(BackupCheckError::invalid(zip::fmt_zip_error(copied.error())));
  }
  // Sync and close can report write errors that write_all did not see, so both must succeed before
  // the copy is judged.
  if (auto synced = file->sync(); !synced) return fail(staged_failure("write", synced.error()));
  if (auto closed = file->close(); !closed) return fail(staged_failure("write", closed.error()));
  // The archive is read a second time here, so the hash is compared again: the file may have
  // changed since the first pass.
  if (digest.finish_hex() != declared->sha256) return fail(BackupCheckError::invalid("Backup changed during restore"));
  // The store opens the copy by its path, so this comes after the close. Copying took the first
  // half of the progress, this check takes the second.
  if (auto checked = store::check_tree_file(staged.string(), -1, progress_part(done, 0.5, 1.0)); !checked)
    return fail(check_error_from_store(checked.error()));
  return std::move(created->held);
}

std::expected<Manifest, BackupCheckError> verify_backup_file(zip::File file, const fs::path& temp_folder,
                                                             const PartProgress& done) {
  auto length = file.size();
  if (!length)
    return std::unexpected(
        BackupCheckError::unverifiable("cannot read the backup: " + system_error_text(length.error())));
  auto archive = zip::read_central_directory(std::move(file), *length);
  if (!archive) return std::unexpected(check_error_from_zip(archive.error()));
  auto manifest = verify_backup_archive(*archive, progress_part(done, 0, 1.0 / 3));
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  auto staged = stage_tree_copy(*archive, manifest->entries, temp_folder, progress_part(done, 1.0 / 3, 1.0));
  if (!staged) {
    BackupCheckError error = std::move(staged.error());
    // The archive tests have passed by now, so a caller can still show what the backup holds
    // although the deep check could not finish. An Invalid error carries no manifest.
    if (error.kind == BackupCheckError::Kind::Unverifiable) error.manifest = std::move(*manifest);
    return std::unexpected(std::move(error));
  }
  // Only the result of the check was wanted, so the copy does not outlive this call.
  remove_staged_file(staged->path());
  return std::move(*manifest);
}

}  // namespace qvl::app::backup
