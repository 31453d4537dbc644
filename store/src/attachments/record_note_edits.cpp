// Record notes: read and the "Edit note" workspace edit. The upsert leaves
// a note whose values are already the given ones untouched (updated_at
// included), so repeating an edit records no step.
#include "qvl/store/attachments/record_note_edits.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// A NULL ?4 or ?5 means "not given": a new note then gets 0 and 'plain', an existing one keeps
// what it has. In the update part, a bare column name is the stored value and excluded.text the
// new one. Stored private=1 with ?4 NULL compares 1 with COALESCE(NULL, 1), which is no change,
// while ?4=0 compares 1 with 0 and updates the row. IS NOT is used since it also gives a definite
// answer for NULL.
constexpr std::string_view note_upsert =
    "INSERT INTO record_note(target_kind, target_id, text, private, format)\n"
    "VALUES(?1,?2,?3,COALESCE(?4,0),COALESCE(?5,'plain'))\n"
    "ON CONFLICT(target_kind, target_id) DO UPDATE SET\n"
    "text=excluded.text, private=COALESCE(?4, private), format=COALESCE(?5, format),\n"
    "updated_at=datetime('now')\n"
    "WHERE text IS NOT excluded.text OR private IS NOT COALESCE(?4, private)\n"
    "OR format IS NOT COALESCE(?5, format)";

}  // namespace

// Returns the matching literal from the list, not the caller's view, so the result outlives the
// argument. Each kind is also the name of its table, which is why record_note_edit may format the
// result into SQL.
std::expected<std::string_view, StoreError> record_note_kind(std::string_view kind) {
  for (std::string_view known : {"master_source", "citation", "repository", "media_item"})
    if (kind == known) return known;
  return std::unexpected(StoreError::message(fmt::format("Notes cannot be attached to {} records", kind)));
}

// An unsupported kind is an error, while a supported record without a note gives an empty
// optional. One step is enough because a target has at most one note.
std::expected<std::optional<RecordNote>, StoreError> record_note_for(TreeDocument& doc, std::string_view kind,
                                                                     std::int64_t id) {
  QVL_TRY(table, record_note_kind(kind));
  QVL_TRY(statement, doc.cached("SELECT id, target_kind, target_id, text, private, format FROM record_note\n"
                                "WHERE target_kind=?1 AND target_id=?2"));
  QVL_CHECK(statement->bind(table, id));
  QVL_TRY(has_row, statement->step());
  if (!has_row) return std::optional<RecordNote>{};
  Row row = statement->row();
  RecordNote note;
  QVL_TRY(note_id, row.get_i64(0));
  QVL_TRY(target_kind, row.get_text(1));
  QVL_TRY(target_id, row.get_i64(2));
  QVL_TRY(text, row.get_text(3));
  QVL_TRY(is_private, row.get_bool(4));
  QVL_TRY(format, row.get_text(5));
  return RecordNote{note_id, std::move(target_kind), target_id, std::move(text), is_private, std::move(format)};
}

// Sets, changes or removes the one note of a record and returns the note's id, or an empty
// optional once it is removed. Kind, format and existence of the record are all checked before
// run_workspace_edit is called, so a refused request never starts an edit.
std::expected<std::optional<std::int64_t>, StoreError> record_note_edit(TreeDocument& doc, std::string_view kind,
                                                                        std::int64_t id, std::string_view text,
                                                                        std::optional<bool> is_private,
                                                                        std::optional<std::string_view> format) {
  QVL_TRY(table, record_note_kind(kind));
  if (format && *format != "markup" && *format != "plain")
    return std::unexpected(StoreError::message(fmt::format("Unknown note format \u201c{}\u201d", *format)));
  QVL_TRY(exists, prepare_statement(doc, fmt::format("SELECT EXISTS(SELECT 1 FROM {} WHERE id=?1)", table)));
  QVL_CHECK(exists.bind(id));
  QVL_TRY(has_row, exists.step());
  // SELECT EXISTS yields exactly one row, holding 0 or 1. A missing record therefore shows as a
  // false value below, not as a missing row here.
  if (!has_row) return std::unexpected(StoreError::no_rows());
  QVL_TRY(found, exists.row().get_bool(0));
  if (!found) return std::unexpected(StoreError::message("The record no longer exists in this tree"));

  // Selects by target rather than by note id, so the same scope fits a note that is inserted,
  // changed or deleted. It holds copies of table and id.
  auto scope = [table, id](TreeDocument& d) {
    return snapshot_rows(d, "record_note", "target_kind=?1 AND target_id=?2", {table, id});
  };
  return run_workspace_edit(
      doc, "Edit note", scope, [&](TreeDocument& d) -> std::expected<std::optional<std::int64_t>, StoreError> {
        // Blank text means "remove the note"; privacy and format then play no part, and removing a
        // note that does not exist is no error. Trimming serves this test only: " abc " is stored
        // with its spaces.
        if (core::trim_white_space(text).empty()) {
          QVL_CHECK(execute_cached(d, "DELETE FROM record_note WHERE target_kind=?1 AND target_id=?2",
                                   Params{table, id}.span()));
          return std::optional<std::int64_t>{};
        }
        QVL_CHECK(execute_cached(d, note_upsert, Params{table, id, text, is_private, format}.span()));
        // The id is looked up because last_insert_rowid is set by an insert only; after an update,
        // or when the upsert leaves the row alone, it would still hold an older value.
        QVL_TRY(statement, d.cached("SELECT id FROM record_note WHERE target_kind=?1 AND target_id=?2"));
        QVL_CHECK(statement->bind(table, id));
        QVL_TRY(stored, statement->step());
        if (!stored) return std::unexpected(StoreError::no_rows());
        QVL_TRY(note_id, statement->row().get_i64(0));
        return std::optional<std::int64_t>{note_id};
      });
}

void write_json(json::Writer& writer, const RecordNote& note) {
  writer.begin_object();
  writer.member("id", note.id);
  writer.member("target_kind", note.target_kind);
  writer.member("target_id", note.target_id);
  writer.member("text", note.text);
  writer.member("private", note.is_private);
  writer.member("format", note.format);
  writer.end_object();
}

}  // namespace qvl::store
