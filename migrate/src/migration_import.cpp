// The import of a migration source into a tree, and the texts of its result.
#include "qvl/migrate/migration_import.hpp"

#include <fmt/format.h>

#include "qvl/json/writer.hpp"
#include "qvl/migrate/migration_preview.hpp"

namespace qvl::migrate {
namespace {

// The closing advice is the text the preview recommends for the same kind of source, so both tell
// the user the same next step.
std::string tree_file_result() {
  return "Family Tree Maker tree file: nothing was imported. Quorvel does not read Family Tree Maker's own file "
         "format. " +
         std::string(ftm_export_advice);
}

std::string backup_result() {
  return "Family Tree Maker backup: nothing was imported. The backup holds the tree in Family Tree Maker's own "
         "file format, which Quorvel does not read. " +
         std::string(ftm_export_advice);
}

constexpr std::string_view archive_import_result =
    "Imported the archive's single GEDCOM entry. Review missing media warnings.";
constexpr std::string_view empty_archive_result = "The archive contains no genealogy records Quorvel can read.";

}  // namespace

void write_json(json::Writer& writer, const MigrationResult& result) {
  writer.begin_object();
  writer.member("source_path", result.source_path);
  writer.member("source_format", result.source_format);
  writer.member("source_sha256", result.source_sha256);
  writer.member("import", result.import);
  writer.member("message", result.message);
  writer.end_object();
}

// Errors appear only as a number: with two entries in stats.errors the line ends in "2 errors",
// and their texts stay in the stats.
std::string import_summary(const GedcomImportStats& stats) {
  return fmt::format("GEDCOM import: {} individuals, {} families, {} sources, {} media, {} notes, {} errors",
                     stats.individuals, stats.families, stats.sources, stats.media, stats.notes, stats.errors.size());
}

// Success does not mean that records were imported. A tree file, a backup or an archive without
// GEDCOM returns a result whose import is unset and whose message says why; create_migrated_tree
// turns that into an error.
std::expected<MigrationResult, MigrateError> execute_migration(store::TreeDocument& tree, const std::string& path,
                                                               OutsideMedia outside) {
  auto kind = detect_migration_source(path);
  if (!kind) return std::unexpected(kind.error());
  // Hashed before the import opens the file again, so the fingerprint describes the source as it
  // was before that read.
  auto sha256 = hash_source_file(path);
  if (!sha256) return std::unexpected(sha256.error());

  MigrationResult result;
  result.source_path = display_path(path);
  result.source_sha256 = std::move(*sha256);

  if (std::holds_alternative<GedcomSource>(*kind)) {
    auto imported = import_gedcom_file(tree, path, outside);
    if (!imported) return std::unexpected(MigrateError::unsupported(imported.error()));
    result.message = import_summary(*imported);
    result.import = std::move(*imported);
  } else if (std::holds_alternative<FtmTreeSource>(*kind)) {
    result.message = tree_file_result();
  } else if (const auto* archive = std::get_if<ArchiveSource>(&*kind)) {
    // GEDCOM is tested first, so an archive that also holds a Family Tree Maker file is still
    // imported.
    if (archive->has_gedcom) {
      // Reads the entry into memory and fails unless the archive has exactly one GEDCOM entry,
      // which is why the message can speak of a single one.
      auto read = preview_gedcom_source(path);
      if (!read) return std::unexpected(read.error());
      // Media packed in the archive are not extracted here, so their
      // references resolve beside the archive or stay missing.
      auto imported = import_gedcom_document(tree, read->document, import_base_folder(path), outside);
      if (!imported) return std::unexpected(MigrateError::store(imported.error()));
      result.import = std::move(*imported);
      result.message = archive_import_result;
    } else if (archive->has_ftm) {
      result.message = backup_result();
    } else {
      result.message = empty_archive_result;
    }
  } else {
    // The preview only warns about an unrecognized source; here it is an error.
    return std::unexpected(MigrateError::unsupported("unrecognized file format; cannot migrate"));
  }
  // Moved last, because archive points into kind and the branches above still read it.
  result.source_format = std::move(*kind);
  return result;
}

}  // namespace qvl::migrate
