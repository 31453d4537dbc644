// Save, delete and replace of repositories as workspace edits, the twins of
// the source edits. A trigger removes a deleted repository's GEDCOM-extras
// row, so the delete and replace scopes hold it for undo.
#include "qvl/store/sources/repository_edits.hpp"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/sources/source_edits.hpp"
#include "qvl/store/sources/templates/citation_texts.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

using core::TargetKind;

// Saves, deletes and replaces repositories, each inside run_workspace_edit with a scope lambda
// that snapshots the rows the edit may touch. The snapshot helpers start from the repository rows
// and merge rows of other tables into the same JSON value. A table that an edit writes to has to
// be in its snapshot too, or undo could not restore it. That is why the save snapshot takes the
// citations of the repository's sources: an update regenerates their texts. Blank names,
// repositories in use and a replacement by itself are refused before an edit is opened.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_saved_repository(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(snapshot, snapshot_rows(doc, "repository", "id=?1", {id}));
  QVL_TRY(citations, snapshot_rows(doc, "citation",
                                   "master_source_id IN (SELECT id FROM master_source WHERE repository_id=?1)", {id}));
  merge_snapshot(snapshot, std::move(citations));
  return snapshot;
}

// Takes no master_source rows, because delete_repository_edit refuses to run while a source still
// points at the repository. Attachments and notes are here because that edit deletes them with its
// own statements.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_deleted_repository(TreeDocument& doc,
                                                                                    std::int64_t id) {
  QVL_TRY(snapshot, snapshot_rows(doc, "repository", "id=?1", {id}));
  QVL_TRY(extra, snapshot_gedcom_extra(doc, "repository", id));
  merge_snapshot(snapshot, std::move(extra));
  const LinkTarget target{TargetKind::Repository, id};
  QVL_CHECK(snapshot_attachments(snapshot, doc, {&target, 1}, attachment_tables));
  QVL_TRY(notes, snapshot_rows(doc, "record_note", "target_kind=?1 AND target_id=?2", {"repository", id}));
  merge_snapshot(snapshot, std::move(notes));
  return snapshot;
}

// Notes and attachments are taken for both ids, since the merge can rewrite the kept repository's
// note as well as move or remove the other one's. The extras row is taken for gone alone, the one
// repository that is deleted.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_replaced_repositories(TreeDocument& doc,
                                                                                       std::int64_t gone,
                                                                                       std::int64_t kept) {
  QVL_TRY(snapshot, snapshot_rows(doc, "repository", "id IN (?1,?2)", {gone, kept}));
  QVL_TRY(sources, snapshot_rows(doc, "master_source", "repository_id IN (?1,?2)", {gone, kept}));
  merge_snapshot(snapshot, std::move(sources));
  QVL_TRY(notes, snapshot_rows(doc, "record_note", "target_kind='repository' AND target_id IN (?1,?2)", {gone, kept}));
  merge_snapshot(snapshot, std::move(notes));
  QVL_TRY(extra, snapshot_gedcom_extra(doc, "repository", gone));
  merge_snapshot(snapshot, std::move(extra));
  const std::array targets{LinkTarget{TargetKind::Repository, gone}, LinkTarget{TargetKind::Repository, kept}};
  QVL_CHECK(snapshot_attachments(snapshot, doc, targets, attachment_tables));
  return snapshot;
}

}  // namespace

std::expected<std::int64_t, StoreError> save_repository_edit(TreeDocument& doc, std::optional<std::int64_t> id,
                                                             const Repository& repository) {
  // Trimming serves this test alone. A name of three spaces is refused, while " City Archive "
  // passes and is stored with its spaces.
  if (core::trim_white_space(repository.name).empty())
    return std::unexpected(StoreError::message("Repository name is required"));
  // A new repository has no id yet, so the scope starts at the placeholder -1. The lambda holds
  // scope_id by reference, so a scope call made after the insert selects the row that was just
  // created; a copy would stay at -1.
  std::int64_t scope_id = id.value_or(-1);
  auto scope = [&scope_id](TreeDocument& d) { return snapshot_saved_repository(d, scope_id); };
  return run_workspace_edit(
      doc, "Save repository", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        const auto& r = repository;
        if (!id) {
          // This list binds contact, address, phone, while the update below binds address, phone,
          // contact. Values and placeholders have to be changed together in each statement.
          QVL_CHECK(
              execute_cached(d, "INSERT INTO repository(name, contact, address, phone, email) VALUES(?1,?2,?3,?4,?5)",
                             Params{r.name, r.contact, r.address, r.phone, r.email}.span()));
          // Has to be read right after the insert, because a later insert on the same connection
          // would change the answer.
          scope_id = d.last_insert_rowid();
          return scope_id;
        }
        // An update that finds no row would otherwise answer success for an
        // edit that was dropped; the source edit refuses the same case.
        QVL_TRY(changed,
                execute_cached(d, "UPDATE repository SET name=?1,address=?2,phone=?3,contact=?4,email=?5 WHERE id=?6",
                               Params{r.name, r.address, r.phone, r.contact, r.email, *id}.span()));
        if (changed == 0) return std::unexpected(StoreError::message("Repository no longer exists"));
        // Citation texts may draw on the repository's details, so they are regenerated after the
        // update has stored the new ones. The insert path returned earlier and does not need this,
        // as no source can yet refer to a new id.
        QVL_TRY(sources, list_master_source_rows(d));
        for (const MasterSource& source : sources)
          if (source.repository_id == *id) QVL_CHECK(templates::regenerate_citation_texts(d, source.id));
        return *id;
      });
}

// The use count is read before the edit is opened, so a refusal leaves nothing to undo. With two
// sources attached the count is 2 and the call ends with the message; with 0 it goes on to delete.
std::expected<std::int64_t, StoreError> delete_repository_edit(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(statement, doc.cached("SELECT COUNT(*) FROM master_source WHERE repository_id=?1"));
  QVL_CHECK(statement->bind(id));
  QVL_TRY(counted, statement->step());
  if (!counted) return std::unexpected(StoreError::no_rows());
  QVL_TRY(users, statement->row().get_i64(0));
  if (users > 0) return std::unexpected(StoreError::message("Repository is used by a source; detach it there first"));
  auto scope = [id](TreeDocument& d) { return snapshot_deleted_repository(d, id); };
  return run_workspace_edit(
      doc, "Delete repository", scope, [id](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        const LinkTarget target{TargetKind::Repository, id};
        // Attachments and notes refer to the repository by kind and id, so they are removed here
        // explicitly, before the row they belong to.
        QVL_CHECK(delete_attachments(d, {&target, 1}, attachment_tables));
        QVL_CHECK(execute_cached(d, "DELETE FROM record_note WHERE target_kind=?1 AND target_id=?2",
                                 Params{"repository", id}.span()));
        QVL_CHECK(execute_cached(d, "DELETE FROM repository WHERE id=?1", Params{id}.span()));
        return id;
      });
}

// Moves what refers to gone over to kept, then deletes gone and answers the kept id. Both records
// are checked first, so sources are not pointed at a repository that does not exist.
std::expected<std::int64_t, StoreError> replace_repository_edit(TreeDocument& doc, std::int64_t gone,
                                                                std::int64_t kept) {
  // With both ids equal to 4, the steps below would point the sources from 4 to 4 and then delete
  // repository 4 itself.
  if (gone == kept) return std::unexpected(StoreError::message("Choose a different repository"));
  QVL_CHECK(require_record(doc, "repository", gone, "Repository"));
  QVL_CHECK(require_record(doc, "repository", kept, "Replacement repository"));
  auto scope = [gone, kept](TreeDocument& d) { return snapshot_replaced_repositories(d, gone, kept); };
  return run_workspace_edit(
      doc, "Replace repository", scope, [gone, kept](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        // With gone 7 and kept 3, each source holding repository 7 now holds 3. This comes before
        // the delete so that no source still refers to the row being removed.
        QVL_CHECK(execute_cached(d, "UPDATE master_source SET repository_id=?1 WHERE repository_id=?2",
                                 Params{kept, gone}.span()));
        QVL_CHECK(
            retarget_attachments(d, {TargetKind::Repository, gone}, {TargetKind::Repository, kept}, attachment_tables));
        // Shared with the source replace; the kind text selects which notes are merged. It runs
        // inside this edit, so its changes fall under the same snapshot.
        QVL_CHECK(merge_record_notes(d, "repository", gone, kept));
        QVL_CHECK(execute_cached(d, "DELETE FROM repository WHERE id=?1", Params{gone}.span()));
        return kept;
      });
}

}  // namespace qvl::store
