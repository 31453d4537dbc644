// Importing a recognised migration source into a given tree: a GEDCOM file,
// or the single GEDCOM entry of a ZIP archive, goes through the GEDCOM
// import; a Family Tree Maker file or an archive without genealogy records
// is not an error but a result that says nothing was imported and why.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/migrate_error.hpp"
#include "qvl/migrate/source_detection.hpp"

namespace qvl::json {
class Writer;
}
namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! The outcome of one migration. JSON: the members in this order.
struct MigrationResult {
  std::string source_path;                  //!< the source path in display form
  SourceKind source_format;                 //!< what the source was
  std::string source_sha256;                //!< digest of the source
  std::optional<GedcomImportStats> import;  //!< the import's statistics; none when nothing was imported
  std::string message;                      //!< one-line summary for the user
};

//! Writes the result as its JSON object (`import` null when absent).
void write_json(json::Writer& writer, const MigrationResult& result);

//! "GEDCOM import: {} individuals, {} families, {} sources, {} media, {}
//! notes, {} errors".
std::string import_summary(const GedcomImportStats& stats);

//! Recognises the source at `path`, fingerprints it and imports it into
//! `tree` (one transaction: a failed import leaves the tree as it was).
//! Fails with
//! detection's and the fingerprint's errors, "unrecognized file format;
//! cannot migrate" for an unknown source, the import's text (as
//! UnsupportedFormat for a GEDCOM file, as Store for an archive), or the
//! failure of reading an archive's GEDCOM entry. Media files outside the
//! source's folder are linked only with `outside` Followed.
[[nodiscard]] std::expected<MigrationResult, MigrateError> execute_migration(
    store::TreeDocument& tree, const std::string& path, OutsideMedia outside = OutsideMedia::Refused);

}  // namespace qvl::migrate
