// Note and citation edits with their snapshots and history steps.
#include "qvl/store/sources/note_and_citation_edits.hpp"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Wraps changes to notes and new citations in edits that also record a history step. Adding,
// deleting and creating take their own snapshots and pass them to record_operation inside
// with_genealogy_edit, with an empty object for the side on which the record does not exist.
// Updating a note instead hands a scope and a body to run_workspace_frame. A step names a person
// as affected when the target is one, and otherwise names nobody.
std::vector<std::int64_t> affected_person(const std::optional<LinkTarget>& target) {
  if (target && target->kind == core::TargetKind::Person) return {target->id};
  return {};
}

// The two accepted names are matched exactly, so "Plain" is refused.
bool is_note_format(std::string_view format) { return format == "markup" || format == "plain"; }

StoreError unknown_format(std::string_view format) {
  return StoreError::message("Unknown note format \u201c" + std::string(format) + "\u201d");
}

// The one UPDATE of an edit: writes only when a value really changes, so an
// edit that sends the stored values leaves updated_at alone.
constexpr std::string_view update_note_sql =
    "UPDATE note SET text=?1, private=COALESCE(?2, private), format=COALESCE(?3, format), "
    "category=COALESCE(?4, category), updated_at=datetime('now') WHERE id=?5 AND (text IS NOT ?1 "
    "OR private IS NOT COALESCE(?2, private) OR format IS NOT COALESCE(?3, format) "
    "OR category IS NOT COALESCE(?4, category))";

}  // namespace

std::expected<std::int64_t, StoreError> add_note_edit(TreeDocument& doc, const LinkTarget& target,
                                                      std::string_view category, std::string_view text, bool is_private,
                                                      std::string_view format) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(id, insert_note(d, target.kind, target.id, category, text, is_private, format));
    // Taken after the insert, since the id is not known before it and the step must hold the row
    // as stored.
    QVL_TRY(after, snapshot_rows(d, "note", "id=?1", {id}));
    std::vector<std::int64_t> affected = affected_person(target);
    QVL_CHECK(record_operation(d, "add_note", "Add note", affected, RowSnapshot::object(), after));
    return id;
  });
}

// Checks the input before update_note_edit opens an edit. An absent format passes, because the
// update then keeps the stored one. The text is tested trimmed but passed on as given.
std::expected<void, StoreError> update_note_checked(TreeDocument& doc, std::int64_t note_id, std::string_view text,
                                                    std::optional<bool> is_private,
                                                    std::optional<std::string_view> format,
                                                    std::optional<std::string_view> category) {
  if (core::trim_white_space(text).empty()) return std::unexpected(StoreError::message("Note text is required"));
  if (format && !is_note_format(*format)) return std::unexpected(unknown_format(*format));
  return update_note_edit(doc, "Edit note", note_id, text, is_private, format, category);
}

// Updates without checking text or format, under a label of the caller's choice. An empty optional
// leaves the stored value in place.
std::expected<void, StoreError> update_note_edit(TreeDocument& doc, std::string_view label, std::int64_t note_id,
                                                 std::string_view text, std::optional<bool> is_private,
                                                 std::optional<std::string_view> format,
                                                 std::optional<std::string_view> category) {
  auto scope = [note_id](TreeDocument& d) { return snapshot_rows(d, "note", "id=?1", {note_id}); };
  auto body = [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(changed, execute_sql(d, update_note_sql, {text, is_private, format, category, note_id}));
    // No changed row can mean two things: the note already holds these values, or it does not
    // exist. require_note tells them apart, so resending the stored text succeeds while editing a
    // deleted note fails.
    if (changed > 0) return {};
    return require_note(d, note_id);
  };
  return run_workspace_frame(doc, label, scope, body);
}

// EXISTS yields 1 or 0 and so gives a row in either case, which lets a missing note be told from a
// failed query.
std::expected<void, StoreError> require_note(TreeDocument& doc, std::int64_t note_id) {
  QVL_TRY(exists, query_integer(doc, "SELECT EXISTS(SELECT 1 FROM note WHERE id=?1)", {note_id}));
  if (exists == 0) return std::unexpected(StoreError::message("The note no longer exists in this tree"));
  return {};
}

std::expected<void, StoreError> delete_note_edit(TreeDocument& doc, std::int64_t note_id) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // Must come before the DELETE, as it is the one copy of the row that the step can restore
    // from.
    QVL_TRY(before, snapshot_rows(d, "note", "id=?1", {note_id}));
    QVL_CHECK(execute_sql(d, "DELETE FROM note WHERE id=?1", {note_id}));
    return record_operation(d, "delete_note", "Delete note", {}, before, RowSnapshot::object());
  });
}

std::expected<std::int64_t, StoreError> create_citation_edit(TreeDocument& doc, const CitationInput& input) {
  // The frame keeps a citation whose step could not be recorded from
  // staying behind without a way to undo it.
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    // Writes the citation and, with a target, its link, which is why both tables go into the
    // snapshot below.
    QVL_TRY(id, insert_citation(d, input));
    QVL_TRY(after, snapshot_rows(d, "citation", "id=?1", {id}));
    QVL_TRY(links, snapshot_rows(d, "citation_link", "citation_id=?1", {id}));
    merge_snapshot(after, std::move(links));
    // A citation of a relationship or a fact gives an empty list here; no persons are looked up
    // through those records.
    std::vector<std::int64_t> affected = affected_person(input.target);
    QVL_CHECK(record_operation(d, "create_citation", "Add citation", affected, RowSnapshot::object(), after));
    return id;
  });
}

}  // namespace qvl::store
