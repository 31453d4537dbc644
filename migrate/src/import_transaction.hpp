// The parts of the import's front door that a merge shares: reading and
// parsing the file, the import pass, and the checked run of a body inside
// one write transaction with the bulk-write settings. Private to the
// import's sources.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "import_bulk_indexes.hpp"
#include "import_context.hpp"
#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/gedcom_import.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate::detail {

//! The document of the file at `path`; fails with "cannot read {path}:
//! {reason}" (also for anything but a regular file, and for a file larger
//! than 4 GiB or than the machine's memory, before reading it), "{path} is
//! a folder, not a file" or "parse error: {message}".
[[nodiscard]] std::expected<gedcom::GedcomDocument, std::string> read_gedcom_file(const std::string& path);

//! The import pass: every record of the document becomes new rows, on a
//! new tree without the indexes it does not read until its bulk is in
//! (`build`). Runs inside the caller's transaction; on failure the caller
//! rolls back.
[[nodiscard]] std::expected<ImportTally, std::string> import_gedcom_records(store::TreeDocument& doc,
                                                                            const gedcom::GedcomDocument& document,
                                                                            const std::string& base_folder,
                                                                            OutsideMedia outside,
                                                                            IndexBuild build = IndexBuild::AfterRows);

//! The same pass over a document whose persons and families come from
//! `grouped`.
[[nodiscard]] std::expected<ImportTally, std::string> import_gedcom_records(
    store::TreeDocument& doc, const gedcom::GedcomDocument& document, const GroupedRecords& grouped,
    const std::string& base_folder, OutsideMedia outside, IndexBuild build = IndexBuild::AfterRows);

//! What runs inside the import transaction; it calls the pass.
using ImportBody = std::function<std::expected<ImportTally, std::string>()>;

//! Checks the cross-references, then runs `body` inside BEGIN IMMEDIATE ...
//! COMMIT with the page cache raised (the sync setting stays), and answers the
//! statistics with the reader's warnings last. Any failure rolls back and
//! is answered as its text.
[[nodiscard]] std::expected<GedcomImportStats, std::string> run_checked_import(store::TreeDocument& doc,
                                                                               const gedcom::GedcomDocument& document,
                                                                               const ImportBody& body);

//! The same for a document whose persons and families are not held in it:
//! their identifiers are checked with the rest.
[[nodiscard]] std::expected<GedcomImportStats, std::string> run_checked_import(store::TreeDocument& doc,
                                                                               const gedcom::GedcomDocument& document,
                                                                               const GroupedRecords& grouped,
                                                                               const ImportBody& body);

}  // namespace qvl::migrate::detail
