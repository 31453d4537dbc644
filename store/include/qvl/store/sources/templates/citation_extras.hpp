// Where a citation's extra (guidance, web address, reference note) is kept:
// the per-tree setting "citation-extra:" followed by the citation id, whose
// value is the compact JSON of the extra in its stored form. A citation
// without that row has the empty extra, and the empty extra never has a
// row. Writing runs inside the caller's edit, which snapshots the row, so
// undo and redo restore the extra with the rest of the edit.
//
// Also here: the template values of one citation, which the citation lists
// show beside the extra.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/core/citation_guidance.hpp"
#include "qvl/core/template_rendering.hpp"
#include "qvl/store/db/store_error.hpp"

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
[[nodiscard]] std::expected<core::CitationExtra, StoreError> load_citation_extra(TreeDocument& doc,
                                                                                 std::int64_t citation_id);

//! Stores the citation's extra in its normal form (normalized_citation_extra):
//! writes the row, or deletes it when the extra is then empty. Runs inside
//! the caller's savepoint; SQLite failures are returned.
[[nodiscard]] std::expected<void, StoreError> store_citation_extra(TreeDocument& doc, std::int64_t citation_id,
                                                                   const core::CitationExtra& extra);

//! The template of a citation's source and the citation's own field values.
struct CitationTemplateValues {
  std::string template_id;      //!< the template identifier linked to the source
  core::TemplateValues values;  //!< the citation's own values, not the source's shared ones

  bool operator==(const CitationTemplateValues&) const = default;
};

//! The template values of citation `citation_id`: nothing when its source
//! has no template (whatever the citation's own column holds); a column
//! that is not a JSON object gives an empty map. A missing citation is
//! "Query returned no rows"; other SQLite failures are returned.
[[nodiscard]] std::expected<std::optional<CitationTemplateValues>, StoreError> citation_template_values(
    TreeDocument& doc, std::int64_t citation_id);

}  // namespace qvl::store::templates
