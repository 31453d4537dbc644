// Verification decides whether a ZIP archive is a valid backup and gives its
// manifest. Every road that relies on a backup goes through it: creation
// tests its own archive before publishing, restore and `backup_info` test
// the file they are given, and the listing of automatic backups runs the
// deep form, which also extracts the tree database and tests it as a tree
// document. Nothing read from the archive is trusted: names, sizes and
// digests are all tested against the manifest before use.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvl/app/backup/backup_progress.hpp"
#include "qvl/app/backup/manifest.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/zip/zip_reader.hpp"

namespace qvl::store {
class StoreError;
}

namespace qvl::app::backup {

//! A failed verification.
struct BackupCheckError {
  enum class Kind {
    Invalid,       //!< the archive is no valid backup
    Unverifiable,  //!< the archive or a copy of it could not be read or written
  };
  Kind kind = Kind::Invalid;         //!< which failure
  std::string message;               //!< the failure's message
  std::optional<Manifest> manifest;  //!< Unverifiable: the manifest when already read and tested

  //! An Invalid failure with its message.
  static BackupCheckError invalid(std::string message);
  //! An Unverifiable failure with its message and no manifest.
  static BackupCheckError unverifiable(std::string message);
};

//! The display text: an Invalid message as it is, an Unverifiable one as
//! "could not verify the backup: {}".
std::string check_error_text(const BackupCheckError& error);

//! The first position of each entry name in `archive.entries`.
std::unordered_map<std::string_view, std::size_t> entry_name_index(const zip::ZipArchive& archive);

//! Tests an open archive against its manifest (manifest present and at most
//! 1 GiB, readable, format, version, one "tree.db", safe names, then every
//! listed entry's presence, size, data and digest) and gives the manifest.
//! `read_part`, when given, hears the part of the listed bytes read so far.
[[nodiscard]] std::expected<Manifest, BackupCheckError> verify_backup_archive(zip::ZipArchive& archive,
                                                                              const PartProgress& read_part = {});

//! An `Io` failure becomes Unverifiable "cannot read the backup: {}"; every
//! other ZIP failure Invalid with its display text.
BackupCheckError check_error_from_zip(const zip::ZipError& error);

//! A store failure that says the data is bad (store messages, shape errors,
//! SQLite's CORRUPT, TOOBIG, CONSTRAINT, MISMATCH, NOTADB and plain ERROR)
//! becomes Invalid; everything else Unverifiable.
BackupCheckError check_error_from_store(const store::StoreError& error);

//! Opens the archive at `path`: "cannot read {}: {}" when the file cannot be
//! read, "invalid backup: {}" when it is no readable ZIP archive.
[[nodiscard]] std::expected<zip::ZipArchive, std::string> open_backup_archive(const std::filesystem::path& path);

//! Opens and verifies the backup at `path` without opening its database;
//! the manifest, or the text of the first failure.
[[nodiscard]] std::expected<Manifest, std::string> backup_info(const std::filesystem::path& path);

//! Copies the archive's first "tree.db" to ".restore-<token>.tmp" in
//! `folder`, tests its digest against the manifest and checks it as a tree
//! document. Gives the staged file, held while the handle lives, which the
//! caller removes with remove_staged_file; on failure nothing is left
//! behind. `done`, when given, hears the part done: the copy is the first
//! half, the check the second.
[[nodiscard]] std::expected<store::HeldPartial, BackupCheckError> stage_tree_copy(
    zip::ZipArchive& archive, const std::vector<ManifestEntry>& entries, const std::filesystem::path& folder,
    const PartProgress& done = {});

//! The deep verification of an open backup file: directory, archive and a
//! staged tree copy in `temp_folder` (removed again). Consumes the file.
//! `done`, when given, hears the part done: a third for the archive, two
//! for the staged copy.
[[nodiscard]] std::expected<Manifest, BackupCheckError> verify_backup_file(
    zip::File file, const std::filesystem::path& temp_folder = system_temp_folder(), const PartProgress& done = {});

}  // namespace qvl::app::backup
