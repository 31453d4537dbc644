// Importing a GEDCOM file into the open tree: the file is read and parsed,
// its cross-references are checked, and every record becomes new rows inside
// one write transaction. What the tables cannot hold is kept in settings and
// media links so that an export writes it back. A failed import leaves the
// tree exactly as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/outside_media.hpp"

namespace qvl::json {
class Writer;
}
namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! What one import did.
struct GedcomImportStats {
  std::uint64_t individuals = 0;    //!< INDI records imported
  std::uint64_t families = 0;       //!< relationships made from FAM records
  std::uint64_t sources = 0;        //!< SOUR records imported
  std::uint64_t media = 0;          //!< media items created
  std::uint64_t notes = 0;          //!< notes and record notes written
  std::vector<std::string> errors;  //!< report lines of the pass, then the reader's warnings
};

//! Writes the statistics as a JSON object: individuals, families, sources,
//! media, notes, errors.
void write_json(json::Writer& writer, const GedcomImportStats& stats);

//! Reads, parses and imports the file at `path` (no history step). Fails
//! with "cannot read {path}: {reason}", "parse error: {message}", the
//! duplicate cross-reference message, or the first store failure; the tree
//! is then unchanged. Media files outside the file's folder are linked
//! only with `outside` Followed.
[[nodiscard]] std::expected<GedcomImportStats, std::string> import_gedcom_file(
    store::TreeDocument& doc, const std::string& path, OutsideMedia outside = OutsideMedia::Refused);

//! Imports an already read document; relative media files resolve against
//! `base_folder`, and those outside it are linked only with `outside`
//! Followed. Fails as import_gedcom_file after its parsing step.
[[nodiscard]] std::expected<GedcomImportStats, std::string> import_gedcom_document(
    store::TreeDocument& doc, const gedcom::GedcomDocument& document, const std::string& base_folder,
    OutsideMedia outside = OutsideMedia::Refused);

//! Two records of one kind that share an identifier.
struct DuplicateXref {
  std::string kind;  //!< "INDI", "FAM", "SOUR", "REPO", "NOTE", "OBJE" or "custom"
  std::string xref;  //!< the identifier, without its "@" signs
};

//! The first identifier two records of one kind share, in the order the
//! import checks them; nothing when every record's identifier is its own.
std::optional<DuplicateXref> first_duplicate_xref(const gedcom::GedcomDocument& document);

//! The check made before anything is written: two records of one kind
//! sharing an identifier give "Duplicate GEDCOM cross-reference @{id}@: the
//! file has two {kind} records with this identifier".
[[nodiscard]] std::expected<void, std::string> check_gedcom_xrefs(const gedcom::GedcomDocument& document);

//! The nature word of a PEDI value: adopted, foster, sealed, step, guardian,
//! unknown, else "birth".
std::string pedigree_nature(std::string_view pedi);

//! The folder relative media paths of a file at `path` resolve against: its
//! parent path, empty for a bare file name, "." for an empty path or a root.
std::string import_base_folder(const std::string& path);

}  // namespace qvl::migrate
