// The preview of a migration source: what the file is, its size and
// fingerprint, whether genealogy records can be read from it, how many it
// holds, and warnings and recommendations in plain words. Family Tree Maker
// files are recognised and explained. The file is read as a large file is
// imported, never held whole as a document; the FILE texts of a readable
// source travel beside the preview, for the media an archive unpacks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/migrate_error.hpp"
#include "qvl/migrate/source_detection.hpp"

namespace qvl::json {
class Writer;
}
namespace qvl::zip {
struct ZipArchive;
}

namespace qvl::migrate {

//! The recommendation for every readable GEDCOM source.
inline constexpr std::string_view new_document_advice =
    "Import into a new .qvl document, validate counts, then review duplicates.";
//! How to get GEDCOM out of Family Tree Maker.
inline constexpr std::string_view ftm_export_advice =
    "Open the tree in Family Tree Maker, choose File → Export and pick GEDCOM as the output format, then import the "
    "exported .ged file here.";
//! The several-entries refusal of an archive without exactly one GEDCOM entry.
inline constexpr std::string_view one_gedcom_entry_message =
    "Select/extract one GEDCOM entry; the archive must contain exactly one for automatic migration.";

//! The preview of one source. JSON: the members in this order.
struct MigrationPreview {
  std::string source_path;                   //!< the path as given, in display form
  SourceKind source_format;                  //!< what the source is
  std::uint64_t file_size = 0;               //!< the file's length in bytes
  std::string sha256;                        //!< digest of the whole file (a second read)
  bool readable = false;                     //!< GEDCOM records were read
  std::vector<std::string> warnings;         //!< problems, in the order found
  std::vector<std::string> recommendations;  //!< what to do next
  std::optional<GedcomImportStats> records;  //!< what the GEDCOM holds; none unless readable
};

//! Writes the preview as its JSON object (`records` null when absent).
void write_json(json::Writer& writer, const MigrationPreview& preview);

//! A preview and, when it is readable, the FILE texts of what it read.
struct PreviewWithReferences {
  MigrationPreview preview;                   //!< what the user sees
  std::vector<std::string> media_references;  //!< gedcom_media_references of the source; empty unless readable
};

//! The GEDCOM read from a source, with the reader's problem messages.
struct GedcomSourceRead {
  gedcom::GedcomDocument document;    //!< the parsed file
  std::vector<std::string> problems;  //!< the reader's messages, in order
};

//! Previews the source at `path`. Fails only with detection's error or an
//! `Io` error of its metadata or fingerprint; a recognised source that
//! cannot be read still gives a preview, its failure text among the warnings.
[[nodiscard]] std::expected<PreviewWithReferences, MigrateError> preview_migration(const std::string& path);

//! preview_migration without the FILE texts.
[[nodiscard]] std::expected<MigrationPreview, MigrateError> preview_migration_summary(const std::string& path);

//! Reads the GEDCOM of a source: the file itself, or (when it begins with
//! "PK") the one GEDCOM entry of a ZIP archive. Fails with `Io`, the ZIP
//! reader's text, the several-entries message, or "parse error: {message}"
//! as `Gedcom`.
[[nodiscard]] std::expected<GedcomSourceRead, MigrateError> preview_gedcom_source(const std::string& path);

//! What a document holds, counted as the preview counts it: records,
//! media files (of media records and of objects attached to people,
//! families and their events), notes (shared, of people and families, and
//! events that carry one); `errors` a copy of the document's warnings.
GedcomImportStats count_gedcom_records(const gedcom::GedcomDocument& document);

//! How many distinct FILE texts among `media_references` (of a document,
//! gedcom_media_references) lead to a media file that lies outside
//! `base_folder` and nowhere inside it: the files an import links only
//! when the user agrees.
std::uint64_t count_media_outside_folder(const std::vector<std::string>& media_references,
                                         const std::string& base_folder);

//! "{count} media files lie outside this file's folder" ("1 media file
//! lies ..." for one).
std::string media_outside_warning(std::uint64_t count);

//! The indices of an archive's entries whose names have a GEDCOM extension,
//! in central-directory order.
std::vector<std::size_t> gedcom_entry_indices(const zip::ZipArchive& archive);

}  // namespace qvl::migrate
