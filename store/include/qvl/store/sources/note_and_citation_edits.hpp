// The undoable note edits of persons, couples and facts (add, edit, delete)
// and the creation of a citation with its link to a record. Adding and
// deleting a note and adding a citation record steps of their own kinds in
// the genealogy edit frame; editing a note is a workspace edit that records
// a step only when the row really changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;
struct CitationInput;

//! Adds a note to the record as step add_note "Add note" (the target's id
//! as affected person when it is a person); gives the new id. Fails with
//! "Unknown note format “{}”" for a format other than "markup" or "plain",
//! or with the database's error (a kind notes cannot point at included);
//! nothing stays on failure.
[[nodiscard]] std::expected<std::int64_t, StoreError> add_note_edit(TreeDocument& doc, const LinkTarget& target,
                                                                    std::string_view category, std::string_view text,
                                                                    bool is_private, std::string_view format);

//! Checks an edit of a note and saves it with the label "Edit note": a blank
//! text fails with "Note text is required", a given format other than
//! "markup" or "plain" with "Unknown note format “{}”"; else as
//! update_note_edit.
[[nodiscard]] std::expected<void, StoreError> update_note_checked(TreeDocument& doc, std::int64_t note_id,
                                                                  std::string_view text, std::optional<bool> is_private,
                                                                  std::optional<std::string_view> format,
                                                                  std::optional<std::string_view> category);

//! Saves the note's text and the given flag, format and category (an absent
//! one keeps the stored value) as a workspace step `label`; an edit that
//! changes nothing writes nothing and records no step. Fails with "The note
//! no longer exists in this tree" when there is no such note.
[[nodiscard]] std::expected<void, StoreError> update_note_edit(TreeDocument& doc, std::string_view label,
                                                               std::int64_t note_id, std::string_view text,
                                                               std::optional<bool> is_private,
                                                               std::optional<std::string_view> format,
                                                               std::optional<std::string_view> category);

//! Succeeds when the note exists; fails with "The note no longer exists in
//! this tree" when it does not, or with the query's error.
[[nodiscard]] std::expected<void, StoreError> require_note(TreeDocument& doc, std::int64_t note_id);

//! Deletes the note as step delete_note "Delete note"; a note that does not
//! exist still records the step (with nothing to restore).
[[nodiscard]] std::expected<void, StoreError> delete_note_edit(TreeDocument& doc, std::int64_t note_id);

//! Creates the citation and, when the input names a target, its link
//! (certainty clamped to 0..3), as step create_citation "Add citation" (the
//! target's id as affected person when it is a person); gives the new id.
//! On failure nothing of it stays.
[[nodiscard]] std::expected<std::int64_t, StoreError> create_citation_edit(TreeDocument& doc,
                                                                           const CitationInput& input);

}  // namespace qvl::store
