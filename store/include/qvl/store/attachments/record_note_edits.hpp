// Record notes: the one note a master source, citation, repository or media
// item may carry (table record_note, apart from the notes of persons,
// relationships and facts). Reading one, and the workspace edit that stores,
// changes or removes it as one history step "Edit note".
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One record_note row.
struct RecordNote {
  std::int64_t id = 0;         //!< row id
  std::string target_kind;     //!< kind of the record (also its table)
  std::int64_t target_id = 0;  //!< id of the record
  std::string text;            //!< the note text
  bool is_private = false;     //!< column `private` not 0
  std::string format;          //!< "plain" or "markup"

  bool operator==(const RecordNote&) const = default;
};

//! The kind itself when it is "master_source", "citation", "repository" or
//! "media_item"; otherwise fails with "Notes cannot be attached to {kind}
//! records".
[[nodiscard]] std::expected<std::string_view, StoreError> record_note_kind(std::string_view kind);

//! The note of the record (kind, id); nothing when it has none. Fails with
//! the kind check's message or the SQLite error.
[[nodiscard]] std::expected<std::optional<RecordNote>, StoreError> record_note_for(TreeDocument& doc,
                                                                                   std::string_view kind,
                                                                                   std::int64_t id);

//! Stores `text` (untrimmed) as the note of (kind, id) and answers its id,
//! or removes the note when `text` is blank and answers nothing. An absent
//! flag or format keeps the stored one (new notes: not private, "plain").
//! Fails before the frame with the kind check's message, "Unknown note
//! format “{}”" or "The record no longer exists in this tree"; SQLite errors
//! roll the edit back. History label "Edit note".
[[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> record_note_edit(
    TreeDocument& doc, std::string_view kind, std::int64_t id, std::string_view text, std::optional<bool> is_private,
    std::optional<std::string_view> format);

//! Writes {"id","target_kind","target_id","text","private","format"}.
void write_json(json::Writer& writer, const RecordNote& note);

}  // namespace qvl::store
