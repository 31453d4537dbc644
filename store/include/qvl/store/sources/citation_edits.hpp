// The workspace edits of citations: the checked save (template resolved,
// the citation's own values worked out, reference texts rendered), linking
// and unlinking a record, deleting a citation with everything that hangs
// off it, saving its extra, and pasting a copied citation. Each is one
// history step; the checks run before the frame opens and change nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/core/citation_guidance.hpp"
#include "qvl/core/template_rendering.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/sources/templates/templated_citations.hpp"

namespace qvl::store {

class TreeDocument;

//! Saves the citation `id`, or a new one when `id` is absent; answers its
//! id. With the source's template (`template_id`, when given, must be it)
//! the citation keeps only its per-citation values, its footnote and
//! abbreviated texts are rendered and recorded as generated; without one
//! its values become exactly `values` and its texts stay. `extra`, when
//! given, replaces the stored extra. With `link` set a new citation with a
//! target gets its first link. Fails before any write with "The selected
//! record no longer exists in this tree", "Change the template in Edit
//! Source first", "required field '{}' is empty" or "Template not found";
//! in the edit with "Citation no longer exists" or an SQLite error. History
//! label "Save citation".
[[nodiscard]] std::expected<std::int64_t, StoreError> save_citation_checked(
    TreeDocument& doc, std::optional<std::int64_t> id, const CitationInput& input,
    const std::optional<std::string>& template_id, const core::TemplateValues& values,
    const std::optional<core::CitationExtra>& extra, bool link);

//! Links the citation to `target` with the certainty clamped to 0..3; an
//! existing link only takes the certainty. Fails with "The selected record
//! no longer exists in this tree" (before the frame), with "A citation can
//! be linked to a person, a relationship or a fact, not to this record."
//! for a record of another kind, or an SQLite error (a missing citation).
//! History label "Link citation".
[[nodiscard]] std::expected<void, StoreError> link_citation_edit(TreeDocument& doc, std::int64_t citation_id,
                                                                 const LinkTarget& target, std::int64_t certainty);

//! Removes the citation's link to `target`; a missing link records no step,
//! a missing citation fails with "Citation no longer exists". History label
//! "Unlink citation"; SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> unlink_citation_edit(TreeDocument& doc, std::int64_t citation_id,
                                                                   const LinkTarget& target);

//! Deletes the citation with its links, record note, media links, tasks,
//! web links and its three setting rows; a missing citation changes
//! nothing. History label "Delete citation"; SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> delete_citation_edit(TreeDocument& doc, std::int64_t citation_id);

//! Stores the citation's extra in its normal form as the edit "Edit
//! citation" over its setting row: an extra that normalises to nothing
//! removes the row, and writing the stored extra again records no step.
//! Does not look the citation up (the caller does); SQLite errors are
//! returned.
[[nodiscard]] std::expected<void, StoreError> citation_extra_edit(TreeDocument& doc, std::int64_t citation_id,
                                                                  const core::CitationExtra& extra);

//! Creates a new citation from a copy, with the copy's extra, linked to
//! `target` when one is given (certainty: the given one, else the copy's,
//! clamped to 0..3), and renders its texts again while they are the
//! generated ones; answers the new id. Fails with "The selected record no
//! longer exists in this tree" when the copy's source or the target is
//! missing (before the frame); any failure inside rolls the whole paste
//! back. History label "Paste citation".
[[nodiscard]] std::expected<std::int64_t, StoreError> paste_citation_edit(TreeDocument& doc,
                                                                          const templates::CitationClipboard& clipboard,
                                                                          const std::optional<LinkTarget>& target,
                                                                          std::optional<std::int64_t> certainty);

}  // namespace qvl::store
