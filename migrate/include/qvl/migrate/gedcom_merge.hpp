// Merging a GEDCOM file into a tree that may already hold data. The import
// pass adds every record of the file as new rows and never matches, changes
// or removes a row the tree held: a person of the file is a new person even
// when the tree has one of the same name, and a family of the file only
// ever links persons of the file. What the tree's own lookups find again
// is shared: places by their name, custom fact types by their name, and
// source templates equal to a stored one. The whole merge is one undoable
// history step of kind "import", labelled "Merge " and the file's name,
// whose snapshots hold every row the merge added or changed; the steps that
// edits inside the pass recorded on their own are removed. On any error
// the tree and its history are left exactly as they were.
#pragma once

#include <expected>
#include <string>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/gedcom_import.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! The history label of a merge of the file at `path`: "Merge " followed by
//! the path's last component, or by the whole path when it has none.
std::string merge_history_label(const std::string& path);

//! Reads, parses and merges the file at `path` as one history step. Fails
//! as import_gedcom_file does, or with the failing history step's text;
//! the tree and its history are then unchanged. A merge that changed no
//! row records no step. Media files outside the file's folder are linked
//! only with `outside` Followed.
[[nodiscard]] std::expected<GedcomImportStats, std::string> merge_gedcom_file(
    store::TreeDocument& doc, const std::string& path, OutsideMedia outside = OutsideMedia::Refused);

//! Merges an already read document as one step labelled `label`; relative
//! media files resolve against `base_folder` (those outside it linked only
//! with `outside` Followed). Fails as merge_gedcom_file after its parsing
//! step.
[[nodiscard]] std::expected<GedcomImportStats, std::string> merge_gedcom_document(
    store::TreeDocument& doc, const gedcom::GedcomDocument& document, const std::string& base_folder,
    const std::string& label, OutsideMedia outside = OutsideMedia::Refused);

}  // namespace qvl::migrate
