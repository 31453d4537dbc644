// The texts rendered from a source's template: its bibliography entry (or a
// plain one for a source without a usable template), the sorted
// bibliography of the tree, and the regeneration that keeps the footnote
// and abbreviated texts of generated citations current after a source,
// its repository, its template values or its template changed. Texts a
// user has edited are never overwritten.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! One line of the source bibliography.
struct BibliographyEntry {
  std::int64_t source_id = 0;              //!< the master source
  std::optional<std::string> template_id;  //!< none when not made from a template
  std::optional<std::string> category;     //!< the template's category; none when blank
  std::string text;                        //!< the rendered entry

  bool operator==(const BibliographyEntry&) const = default;
};

//! Writes {source_id, template_id, category, text}; absent texts as null.
void write_json(json::Writer& writer, const BibliographyEntry& entry);

//! "Author. Title. Location: Publisher, Date." from the source's value map,
//! leaving out missing parts (each trimmed and stripped of trailing full
//! stops); the empty text when all are missing. A failing read, or a
//! missing source ("Query returned no rows"), is the error.
[[nodiscard]] std::expected<std::string, StoreError> plain_bibliography(TreeDocument& doc,
                                                                        std::int64_t master_source_id);

//! The bibliography entry of one source: its linked template's
//! bibliography format filled from the source's value map, or the plain
//! bibliography when it has no link or the template is gone. A failing
//! read is the error.
[[nodiscard]] std::expected<BibliographyEntry, StoreError> source_bibliography_entry(TreeDocument& doc,
                                                                                     std::int64_t master_source_id);

//! Every source's entry, sorted by lower-cased text, then source id. The
//! first failing entry fails the listing.
[[nodiscard]] std::expected<std::vector<BibliographyEntry>, StoreError> list_source_bibliography(TreeDocument& doc);

//! Renders again the footnote and abbreviated texts of the source's
//! citations (only `citation_id` when given) whose texts are still those
//! recorded in `template_generated` under the source's current template,
//! and records the new texts there. Nothing happens without a linked,
//! existing template. Runs inside the caller's savepoint; the first failure
//! is returned and the caller rolls back.
[[nodiscard]] std::expected<void, StoreError> regenerate_citation_texts(
    TreeDocument& doc, std::int64_t master_source_id, std::optional<std::int64_t> citation_id = std::nullopt);

}  // namespace qvl::store::templates
