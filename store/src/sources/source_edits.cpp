// Save, delete and replace of master sources as workspace edits. The
// schema's cascades take a deleted source's template links, legacy
// templated citations and GEDCOM-extras row with it, so the scopes hold
// those rows too: undo must bring back what the cascade removed.
#include "qvl/store/sources/source_edits.hpp"

#include <array>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/note_markup.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/attachments/record_note_edits.hpp"
#include "qvl/store/sources/templates/citation_texts.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

using core::TargetKind;

// Saves, deletes and replaces master sources through run_workspace_edit, pairing each change with
// a scope lambda that collects the rows undo needs. Checks that need no change come first, then
// the edit body alters the dependent rows and the source. Updating and replacing end by
// regenerating citation texts, so the snapshots for both include citation rows. merge_record_notes
// works for whatever record kind it is given and also serves the repository replace. It opens no
// edit of its own, so its caller has to run it inside one whose scope covers the notes of both
// records.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_saved_source(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(snapshot, snapshot_rows(doc, "master_source", "id=?1", {id}));
  QVL_TRY(citations, snapshot_rows(doc, "citation", "master_source_id=?1", {id}));
  merge_snapshot(snapshot, std::move(citations));
  return snapshot;
}

// Citation rows are left out because delete_source_edit refuses to run while one exists. What
// remains is what the cascade takes and what that edit deletes itself.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_deleted_source(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(snapshot, snapshot_rows(doc, "master_source", "id=?1", {id}));
  QVL_TRY(links, snapshot_rows(doc, "source_template_link", "master_source_id=?1", {id}));
  merge_snapshot(snapshot, std::move(links));
  QVL_TRY(legacy, snapshot_rows(doc, "templated_citation", "master_source_id=?1", {id}));
  merge_snapshot(snapshot, std::move(legacy));
  QVL_TRY(extra, snapshot_gedcom_extra(doc, "master_source", id));
  merge_snapshot(snapshot, std::move(extra));
  const LinkTarget target{TargetKind::MasterSource, id};
  QVL_CHECK(snapshot_attachments(snapshot, doc, {&target, 1}, attachment_tables));
  // These two tables name their owner by a kind and id pair, so both can be read with one
  // condition.
  for (std::string_view table : {"record_note", "media_link"}) {
    QVL_TRY(rows, snapshot_rows(doc, table, "target_kind=?1 AND target_id=?2", {"master_source", id}));
    merge_snapshot(snapshot, std::move(rows));
  }
  return snapshot;
}

// Covers both sources, because a replace changes rows on each side: those of gone are moved or
// removed, and the kept source's note and generated citations can be rewritten.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_replaced_sources(TreeDocument& doc, std::int64_t gone,
                                                                                  std::int64_t kept) {
  QVL_TRY(snapshot, snapshot_rows(doc, "master_source", "id IN (?1,?2)", {gone, kept}));
  // Taken for gone alone, since the kept source is not deleted and its extras row stays as it is.
  QVL_TRY(extra, snapshot_gedcom_extra(doc, "master_source", gone));
  merge_snapshot(snapshot, std::move(extra));
  const std::array targets{LinkTarget{TargetKind::MasterSource, gone}, LinkTarget{TargetKind::MasterSource, kept}};
  QVL_CHECK(snapshot_attachments(snapshot, doc, targets, attachment_tables));
  for (std::string_view table : {"citation", "source_template_link", "templated_citation"}) {
    QVL_TRY(rows, snapshot_rows(doc, table, "master_source_id IN (?1,?2)", {gone, kept}));
    merge_snapshot(snapshot, std::move(rows));
  }
  for (std::string_view table : {"media_link", "record_note"}) {
    QVL_TRY(rows, snapshot_rows(doc, table, "target_kind='master_source' AND target_id IN (?1,?2)", {gone, kept}));
    merge_snapshot(snapshot, std::move(rows));
  }
  return snapshot;
}

}  // namespace

std::expected<std::int64_t, StoreError> save_source_edit(TreeDocument& doc, std::optional<std::int64_t> id,
                                                         const MasterSourceInput& input) {
  // This is a view into input.title, so the input has to stay unchanged until the edit has run.
  // The update stores the trimmed form: " Parish register " is saved as "Parish register".
  std::string_view title = core::trim_white_space(input.title);
  if (title.empty()) return std::unexpected(StoreError::message("Source title is required"));
  // The scope reads this variable by reference. It holds -1 until the insert below puts the new id
  // in it, so that a later scope call finds the new source.
  std::int64_t scope_id = id.value_or(-1);
  auto scope = [&scope_id](TreeDocument& d) { return snapshot_saved_source(d, scope_id); };
  return run_workspace_edit(doc, "Save source", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    if (!id) {
      QVL_TRY(new_id, insert_master_source(d, input));
      scope_id = new_id;
      return new_id;
    }
    // The position in this array is the placeholder number: title is ?1, comments ?8 and the id
    // ?9. A column added in the middle shifts the numbers after it in the SQL.
    const SqlParam params[] = {title,
                               input.author,
                               input.publisher_name,
                               input.publisher_location,
                               input.publish_date,
                               input.repository_id,
                               input.call_number,
                               input.comments,
                               *id};
    QVL_TRY(changed, execute_cached(d,
                                    "UPDATE master_source SET title=?1,author=?2,publisher_name=?3,"
                                    "publisher_location=?4,publish_date=?5,repository_id=?6,call_number=?7,"
                                    "comments=?8,updated_at=datetime('now') WHERE id=?9",
                                    params));
    // No row changed means the id is not in the table. Returning an error here also stops the
    // regeneration that follows.
    if (changed == 0) return std::unexpected(StoreError::message("Source no longer exists"));
    // Runs after the update because it reads the source's values back from the database; run
    // earlier, it would render the old title or author.
    QVL_CHECK(templates::regenerate_citation_texts(d, *id));
    return *id;
  });
}

// Citations block the delete, and the message gives their number, so 3 citations yield "Source has
// 3 citations." Legacy templated citations are not counted, as they go with the source and are
// held in the snapshot.
std::expected<std::int64_t, StoreError> delete_source_edit(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(count_statement, doc.cached("SELECT COUNT(*) FROM citation WHERE master_source_id=?1"));
  QVL_CHECK(count_statement->bind(id));
  QVL_TRY(counted, count_statement->step());
  if (!counted) return std::unexpected(StoreError::no_rows());
  QVL_TRY(citations, count_statement->row().get_i64(0));
  if (citations > 0)
    return std::unexpected(
        StoreError::message(fmt::format("Source has {} citations. Remove those citations first.", citations)));
  auto scope = [id](TreeDocument& d) { return snapshot_deleted_source(d, id); };
  return run_workspace_edit(
      doc, "Delete source", scope, [id](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        const LinkTarget target{TargetKind::MasterSource, id};
        QVL_CHECK(delete_attachments(d, {&target, 1}, attachment_tables));
        // A plain foreign key cannot follow a kind and id pair, so notes and media links are
        // deleted by their own statements before the source.
        QVL_CHECK(execute_cached(d, "DELETE FROM record_note WHERE target_kind=?1 AND target_id=?2",
                                 Params{"master_source", id}.span()));
        QVL_CHECK(execute_cached(d, "DELETE FROM media_link WHERE target_kind=?1 AND target_id=?2",
                                 Params{"master_source", id}.span()));
        QVL_CHECK(execute_cached(d, "DELETE FROM master_source WHERE id=?1", Params{id}.span()));
        return id;
      });
}

// Folds one source into another and answers the kept id. Both ids are checked before the edit
// opens, and equal ids are refused because the last steps would delete the source meant to
// survive.
std::expected<std::int64_t, StoreError> replace_source_edit(TreeDocument& doc, std::int64_t gone, std::int64_t kept) {
  if (gone == kept) return std::unexpected(StoreError::message("Choose a different source"));
  QVL_CHECK(require_record(doc, "master_source", gone, "Source"));
  QVL_CHECK(require_record(doc, "master_source", kept, "Replacement source"));
  auto scope = [gone, kept](TreeDocument& d) { return snapshot_replaced_sources(d, gone, kept); };
  return run_workspace_edit(
      doc, "Replace source", scope, [gone, kept](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        // Clearing template_generated keeps the moved citations' present texts. The regeneration
        // at the end picks a citation only if that record is valid JSON and matches its texts, so
        // a NULL record is passed over. The kept source's own generated citations still qualify.
        QVL_CHECK(execute_cached(
            d, "UPDATE citation SET master_source_id=?1,template_generated=NULL WHERE master_source_id=?2",
            Params{kept, gone}.span()));
        QVL_CHECK(
            execute_cached(d, "UPDATE media_link SET target_id=?1 WHERE target_kind='master_source' AND target_id=?2",
                           Params{kept, gone}.span()));
        QVL_CHECK(retarget_attachments(d, {TargetKind::MasterSource, gone}, {TargetKind::MasterSource, kept},
                                       attachment_tables));
        QVL_CHECK(merge_record_notes(d, "master_source", gone, kept));
        // Comes after the moves, so that the cascade finds only what was left with gone, such as
        // its template links. Deleting first would put the rows meant for kept at risk.
        QVL_CHECK(execute_cached(d, "DELETE FROM master_source WHERE id=?1", Params{gone}.span()));
        QVL_CHECK(templates::regenerate_citation_texts(d, kept));
        return kept;
      });
}

// Leaves the kept record with the note content of both. There are three outcomes: nothing to do,
// the note row moved over as it is, or the two texts joined in the kept row and the other row
// deleted.
std::expected<void, StoreError> merge_record_notes(TreeDocument& doc, std::string_view kind, std::int64_t gone,
                                                   std::int64_t kept) {
  QVL_TRY(gone_note, record_note_for(doc, kind, gone));
  if (!gone_note) return {};
  QVL_TRY(kept_note, record_note_for(doc, kind, kept));
  if (!kept_note) {
    // With no note on the kept side, changing the owner is enough. The row keeps its id, text and
    // format.
    QVL_CHECK(
        execute_cached(doc, "UPDATE record_note SET target_id=?1 WHERE id=?2", Params{kept, gone_note->id}.span()));
    return {};
  }
  std::string kept_text = kept_note->text;
  std::string gone_text = gone_note->text;
  std::string format = kept_note->format;
  // One row holds one format, so texts in different formats cannot simply be joined. Both are
  // turned into plain text and the result is marked "plain"; when the formats agree, the markup is
  // kept.
  if (kept_note->format != gone_note->format) {
    kept_text = core::note_plain_text(kept_note->text, kept_note->format);
    gone_text = core::note_plain_text(gone_note->text, gone_note->format);
    format = "plain";
  }
  // Kept text comes first: "Box 4" and "Shelf 2" become "Box 4", an empty line, then "Shelf 2". A
  // blank side is dropped so that no stray empty lines appear. Trimming is used for the test
  // alone, and the chosen text keeps its outer spaces.
  std::string merged;
  if (core::trim_white_space(kept_text).empty())
    merged = gone_text;
  else if (core::trim_white_space(gone_text).empty())
    merged = kept_text;
  else
    merged = kept_text + "\n\n" + gone_text;
  QVL_CHECK(execute_cached(doc, "UPDATE record_note SET text=?1, format=?2 WHERE id=?3",
                           Params{merged, format, kept_note->id}.span()));
  // The joined text already holds this note's content, and its owner is about to be deleted by the
  // caller, so the row would otherwise be left without an owner.
  QVL_CHECK(execute_cached(doc, "DELETE FROM record_note WHERE id=?1", Params{gone_note->id}.span()));
  return {};
}

}  // namespace qvl::store
