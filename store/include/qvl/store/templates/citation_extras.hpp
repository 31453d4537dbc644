// Where a citation's extra (guidance, web address, reference note) is kept:
// the per-tree setting "citation-extra:" followed by the citation id, whose
// value is the compact JSON of the extra in its stored form. A citation
// without that row has the empty extra, and the empty extra never has a
// row. Writing runs inside the caller's edit, which snapshots the row, so
// undo and redo restore the extra with the rest of the edit.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "qvl/core/citation_guidance.hpp"
#include "qvl/store/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! The setting name of a citation's extra: "citation-extra:" and the id in
//! decimal.
std::string citation_extra_setting_name(std::int64_t citation_id);

//! The citation's extra. No row, a NULL value and a value that does not
//! read as an extra all give the empty extra, unreported; other SQLite
//! failures are returned.
std::expected<core::CitationExtra, StoreError> load_citation_extra(TreeDocument& doc, std::int64_t citation_id);

//! Stores the citation's extra in its normal form (normalized_citation_extra):
//! writes the row, or deletes it when the extra is then empty. Runs inside
//! the caller's savepoint; SQLite failures are returned.
std::expected<void, StoreError> store_citation_extra(TreeDocument& doc, std::int64_t citation_id,
                                                     const core::CitationExtra& extra);

}  // namespace qvl::store::templates
