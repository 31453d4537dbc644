// Add, change and delete of research tasks as workspace edits over the one
// task row. The update trims the due date with SQLite's trim() (spaces
// only), unlike the insert, which trims all Unicode white space.
#include "qvl/store/attachments/task_edits.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Shared by update and delete, so both report a vanished task in the same words.
constexpr std::string_view missing_task = "The research task no longer exists in this tree";

// The scope keeps a reference to id, not a copy, so it sees the value at the time it runs.
// insert_task_edit depends on this, as its id is known only after the insert. The referenced
// variable must live as long as the scope is used.
WorkspaceScope task_scope(const std::int64_t& id) {
  return [&id](TreeDocument& d) { return snapshot_rows(d, "task", "id=?1", {id}); };
}

// The task screens offer the priorities 0 to 3; any other number is a
// caller's mistake, refused rather than stored as a priority never chosen.
[[nodiscard]] std::expected<void, StoreError> check_task_priority(std::optional<std::int64_t> priority) {
  // No priority passes the check: an insert then stores 1, an update keeps the stored value.
  if (priority && (*priority < 0 || *priority > 3))
    return std::unexpected(StoreError::message("Task priority must be one of: 0, 1, 2, 3."));
  return {};
}

// Used together with target_id on the same optional, so the kind and id columns are either both
// set or both NULL.
std::optional<std::string_view> kind_text(const std::optional<LinkTarget>& target) {
  if (!target) return std::nullopt;
  return core::target_kind_text(target->kind);
}

std::optional<std::int64_t> target_id(const std::optional<LinkTarget>& target) {
  if (!target) return std::nullopt;
  return target->id;
}

}  // namespace

// Inserts one task and returns its id. The due date and priority are prepared and checked before
// the edit starts, so a bad priority leaves nothing to undo.
std::expected<std::int64_t, StoreError> insert_task_edit(TreeDocument& doc, std::string_view label,
                                                         std::string_view text, std::optional<LinkTarget> target,
                                                         std::optional<std::int64_t> priority,
                                                         std::optional<std::string_view> due_date,
                                                         std::int64_t category) {
  // SQLite numbers rows from 1 upwards, so -1 matches no task and a snapshot taken before the
  // insert is empty.
  std::int64_t id = -1;
  std::optional<std::string_view> due;
  if (due_date) {
    std::string_view trimmed = core::trim_white_space(*due_date);
    // A blank date leaves due empty and is stored as NULL. Otherwise due is a view into the
    // caller's text, which must stay alive until the insert has run.
    if (!trimmed.empty()) due = trimmed;
  }
  QVL_CHECK(check_task_priority(priority));
  std::int64_t stored_priority = priority.value_or(1);
  return run_workspace_edit(
      doc, label, task_scope(id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        QVL_CHECK(
            execute_cached(d,
                           "INSERT INTO task(text, target_kind, target_id, priority, due_date, category) "
                           "VALUES(?1,?2,?3,?4,?5,?6)",
                           Params{text, kind_text(target), target_id(target), stored_priority, due, category}.span()));
        // Writes to the variable the scope refers to, so a snapshot taken after this point covers
        // the new row.
        id = d.last_insert_rowid();
        return id;
      });
}

// Changes only the given members: an absent text, priority, complete or category keeps the stored
// value, which also means that none of them can be set to NULL this way. The same label and scope
// rules apply as for the insert, but the id is known from the start.
std::expected<std::int64_t, StoreError> update_task_edit(TreeDocument& doc, std::string_view label, std::int64_t id,
                                                         const TaskChange& change) {
  QVL_CHECK(check_task_priority(change.priority));
  const std::optional<std::int64_t> priority = change.priority;
  return run_workspace_edit(
      doc, label, task_scope(id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        // The due date has three cases: NULL keeps it, blank text clears it, and " May " is stored
        // as "May". The target needs its own flag ?6, because NULL is a valid new value there:
        // with the flag set and no target the task is detached, and with the flag unset ?7 and ?8
        // are ignored.
        QVL_TRY(changed,
                execute_cached(d,
                               "UPDATE task SET text=COALESCE(?1,text),priority=COALESCE(?2,priority),"
                               "due_date=CASE WHEN ?3 IS NULL THEN due_date WHEN trim(?3)='' THEN NULL "
                               "ELSE trim(?3) END,complete=COALESCE(?4,complete),"
                               "category=COALESCE(?5,category),"
                               "target_kind=CASE WHEN ?6 THEN ?7 ELSE target_kind END,"
                               "target_id=CASE WHEN ?6 THEN ?8 ELSE target_id END,"
                               "updated_at=datetime('now') WHERE id=?9",
                               Params{change.text, priority, change.due_date, change.complete, change.category,
                                      change.set_target, kind_text(change.target), target_id(change.target), id}
                                   .span()));
        // SQLite counts each row that the WHERE matches, even if its values stay the same, so zero
        // can only mean that no task has this id.
        if (changed == 0) return std::unexpected(StoreError::message(std::string(missing_task)));
        return id;
      });
}

// The scope refers to the id parameter, which lives until run_workspace_edit returns.
std::expected<std::int64_t, StoreError> delete_task_edit(TreeDocument& doc, std::string_view label, std::int64_t id) {
  return run_workspace_edit(doc, label, task_scope(id),
                            [id](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
                              // The number of deleted rows tells whether the task was still there,
                              // without a separate query beforehand.
                              QVL_TRY(deleted, execute_cached(d, "DELETE FROM task WHERE id=?1", Params{id}.span()));
                              if (deleted == 0) return std::unexpected(StoreError::message(std::string(missing_task)));
                              return id;
                            });
}

}  // namespace qvl::store
