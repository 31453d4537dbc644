// Notes of persons, couples and facts.
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/attachments/notes_of_kind.hpp"
#include "qvl/json/writer.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Refuses an unknown format before anything is written, then inserts the row and returns its id.
// Neither the existence of the target nor the category is checked here.
std::expected<std::int64_t, StoreError> insert_note(TreeDocument& doc, core::TargetKind kind, std::int64_t target_id,
                                                    std::string_view category, std::string_view text, bool is_private,
                                                    std::string_view format) {
  if (format != "markup" && format != "plain")
    return std::unexpected(StoreError::message("Unknown note format \u201c" + std::string(format) + "\u201d"));
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO note(target_kind, target_id, category, text, private, format) "
                        "VALUES(?1,?2,?3,?4,?5,?6)",
                        {core::target_kind_text(kind), target_id, category, text, is_private, format}));
  // Must directly follow the insert: another insert on the same connection would replace the
  // value.
  return doc.last_insert_rowid();
}

namespace {

// note_from_row reads these columns by position, so both must change together. The trailing space
// separates the table name from the WHERE that the callers append.
constexpr std::string_view kNoteColumns =
    "SELECT id, target_kind, target_id, category, text, private, format FROM note ";

// Turns one row of kNoteColumns into a Note. A NULL text becomes an empty string; a NULL in
// another column is not provided for, as those are read with the plain getters.
[[nodiscard]] std::expected<Note, StoreError> note_from_row(const Row& row) {
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(kind_text, row.get_text(1));
  QVL_TRY(owner, row.get_i64(2));
  QVL_TRY(category, row.get_text(3));
  QVL_TRY(text, row.get_optional_text(4));
  QVL_TRY(is_private, row.get_bool(5));
  QVL_TRY(format, row.get_text(6));
  core::TargetKind parsed = core::parse_target_kind(kind_text);
  // A stored kind text that does not parse is read as person, so the note stays in the list
  // instead of failing the whole read.
  if (parsed == core::TargetKind::NoKind) parsed = core::TargetKind::Person;
  return Note{id, {parsed, owner}, std::move(category), text.value_or(""), is_private, std::move(format)};
}

}  // namespace

// Ordering by id keeps the list stable from one read to the next.
std::expected<std::vector<Note>, StoreError> notes_of_target(TreeDocument& doc, core::TargetKind kind,
                                                             std::int64_t target_id) {
  return collect_rows<Note>(doc, std::string(kNoteColumns) + "WHERE target_kind=?1 AND target_id=?2 ORDER BY id",
                            {core::target_kind_text(kind), target_id}, note_from_row);
}

// Reads the notes of all records of one kind in a single pass, which spares a query per record.
// The result is keyed by target id, and each list is in id order because the rows arrive that way.
// A record without notes has no key, so look ids up with find rather than at.
std::expected<std::unordered_map<std::int64_t, std::vector<Note>>, StoreError> notes_of_kind(TreeDocument& doc,
                                                                                             core::TargetKind kind) {
  std::unordered_map<std::int64_t, std::vector<Note>> notes;
  QVL_CHECK(for_each_row(
      doc, std::string(kNoteColumns) + "WHERE target_kind=?1 ORDER BY target_id, id", {core::target_kind_text(kind)},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(note, note_from_row(row));
        // The key is read before the note's contents are moved: std::move is only a cast, and the
        // move itself happens inside push_back, after the list has been looked up.
        notes[note.target.id].push_back(std::move(note));
        return {};
      },
      StatementSource::Plain));
  return notes;
}

void write_json(json::Writer& writer, const Note& note) {
  writer.begin_object();
  writer.member("id", note.id);
  writer.member("target", note.target);
  writer.member("category", note.category);
  writer.member("text", note.text);
  writer.member("private", note.is_private);
  writer.member("format", note.format);
  writer.end_object();
}

}  // namespace qvl::store
