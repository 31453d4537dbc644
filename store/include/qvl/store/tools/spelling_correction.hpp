// The spelling correction: one suspected misspelling, found by the scan and
// shown to the user, replaced in the stored text of one field as one
// undoable history step. The user may have edited the record since the
// scan, so the stored text must still hold the same word at the same place;
// otherwise nothing is written and the user is asked to check again.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/tools/spelling_scan.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The refusal when the stored text no longer matches what was checked.
inline constexpr std::string_view stale_spelling_text = "The text changed after it was checked. Check spelling again.";

//! Replaces the UTF-16 units [start, end) of the field's stored text, which
//! must read exactly `word`, by `replacement`, as the history step
//! "Correct spelling of “{word}”". Answers the new text as the scan would
//! gather it (masked for notes). The Message stale_spelling_text when the
//! row is gone, its value NULL, the range outside the text or splitting a
//! surrogate pair, or the word not there; SQLite errors are returned.
[[nodiscard]] std::expected<std::string, StoreError> apply_spelling_change(TreeDocument& doc, SpellField field,
                                                                           std::int64_t id, std::uint32_t start,
                                                                           std::uint32_t end, std::string_view word,
                                                                           std::string_view replacement);

//! Writes `text` into `column` of row `id` of `table` (fixed names of the
//! spell-field table) with updated_at set to now, inside the workspace
//! frame with the history label `label`; a write that changes nothing
//! records no step. SQLite errors are returned after the rollback.
[[nodiscard]] std::expected<void, StoreError> spelling_change_edit(TreeDocument& doc, std::string_view label,
                                                                   std::string_view table, std::string_view column,
                                                                   std::int64_t id, std::string_view text);

}  // namespace qvl::store::tools
