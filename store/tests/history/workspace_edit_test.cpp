// The workspace frame: steps recorded only for real changes, exact rollback
// of failed bodies and failed snapshots, nesting, and the existence checks.
#include "qvl/store/history/workspace_edit.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/core/record_codes.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

// Runs edits on the repository table through run_workspace_edit. The scope is read before and
// after the body, and a step is recorded when the two readings differ. A body that fails takes its
// changes back, including those of edits nested in it.
class WorkspaceFrame : public WorkspaceTree {
 protected:
  //! Scope: the repository rows named by `id` (read at each evaluation).
  WorkspaceScope repository_scope(std::int64_t& id) {
    // `id` is captured by reference, so the reading after the body sees the value that the body
    // stored. The caller's variable must outlive the returned scope.
    return [&id](TreeDocument& d) { return snapshot_rows(d, "repository", "id=?1", {id}); };
  }

  std::expected<std::int64_t, StoreError> insert_repository(std::string name) {
    // No row has this id, so the first reading of the scope is empty.
    std::int64_t id = -1;
    return run_workspace_edit(
        doc(), "Add archive", repository_scope(id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
          auto done = execute_cached(d, "INSERT INTO repository(name) VALUES(?1)", Params{name}.span());
          if (!done) return std::unexpected(done.error());
          // Points the scope at the new row for the second reading. Without this both readings
          // would be empty and no step would be recorded. It must follow the INSERT directly, as a
          // later insert would change the value.
          id = d.last_insert_rowid();
          return id;
        });
  }
};

// The step goes from no rows to one row, so undo deletes the repository and redo has to bring back
// the same row, id included.
TEST_F(WorkspaceFrame, InsertRecordsOneStepFromEmptyAndUndoRedoReplayIt) {
  auto id = insert_repository("County archive");
  ASSERT_TRUE(id.has_value()) << error_of(id);
  EXPECT_EQ(last_step(), "workspace|Add archive");
  EXPECT_EQ(text("SELECT before_json FROM op_history"), "{\"repository\":[]}");
  EXPECT_EQ(text("SELECT affected FROM op_history"), "[]");
  EXPECT_TRUE(doc().is_autocommit());

  std::string after = state({"repository"});
  undo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM repository"), 0);
  redo();
  EXPECT_EQ(state({"repository"}), after);
}

// Recording a step discards the steps waiting for redo, so an edit without effect must not record
// one. The undo has emptied the table, the UPDATE therefore matches no row, and the counts stay at
// nothing to undo and one step to redo.
TEST_F(WorkspaceFrame, UnchangedScopeRecordsNothingAndKeepsRedo) {
  ASSERT_TRUE(insert_repository("Archive").has_value());
  undo();
  std::int64_t id = 1;
  auto same = run_workspace_edit(doc(), "Nothing", repository_scope(id), [](TreeDocument& d) {
    return execute_cached(d, "UPDATE repository SET name=name WHERE id=1");
  });
  ASSERT_TRUE(same.has_value()) << error_of(same);
  auto counts = history_step_counts(doc());
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(*counts, (std::pair<std::int64_t, std::int64_t>{0, 1}));
}

TEST_F(WorkspaceFrame, FailingBodyLeavesTreeAsBeforeAndReturnsItsError) {
  ASSERT_TRUE(insert_repository("Archive").has_value());
  // op_history is included so that the comparison also shows that the earlier step survives and no
  // new one was added.
  std::string before = state({"repository", "op_history"});
  std::int64_t id = 1;
  auto failed = run_workspace_edit(
      doc(), "Half done", repository_scope(id), [](TreeDocument& d) -> std::expected<void, StoreError> {
        // A real change before the error, so that there is something to roll back.
        auto renamed = d.execute_batch("UPDATE repository SET name='changed' WHERE id=1");
        if (!renamed) return renamed;
        return std::unexpected(StoreError::message("The selected record no longer exists in this tree"));
      });
  EXPECT_EQ(error_of(failed), "The selected record no longer exists in this tree");
  EXPECT_EQ(state({"repository", "op_history"}), before);
  EXPECT_TRUE(doc().is_autocommit());
}

TEST_F(WorkspaceFrame, SnapshotQueryFailingAtRunTimeFailsTheEditAndRollsBack) {
  exec("INSERT INTO repository(name) VALUES('Archive')");
  // abs() of the smallest integer overflows while the statement runs.
  WorkspaceScope broken = [](TreeDocument& d) {
    // The statement prepares without trouble and fails only when stepped. That failure must reach
    // the caller and not pass for an empty snapshot, which is what a missing table gives.
    return snapshot_rows(d, "repository", "abs(-9223372036854775807-1) > 0", {});
  };
  auto failed = run_workspace_edit(
      doc(), "Rename", broken, [](TreeDocument& d) { return d.execute_batch("UPDATE repository SET name='changed'"); });
  EXPECT_EQ(error_of(failed), "integer overflow");
  EXPECT_EQ(text("SELECT name FROM repository"), "Archive");
  // The row above was inserted by plain SQL, which records no step, so zero means that the failed
  // edit added none.
  EXPECT_EQ(undo_depth(), 0);
}

// The inner edit succeeds and its step is visible inside the outer body, but both stay provisional
// until the outer edit succeeds.
TEST_F(WorkspaceFrame, FailingOuterEditTakesBackTheInnerEditAndItsStep) {
  // The outer scope matches no row, so the one step counted in the body can only be the inner
  // edit's.
  std::int64_t none = -1;
  auto failed = run_workspace_edit(doc(), "Outer", repository_scope(none),
                                   [this](TreeDocument&) -> std::expected<void, StoreError> {
                                     auto inner = insert_repository("Inner");
                                     if (!inner) return std::unexpected(inner.error());
                                     EXPECT_EQ(undo_depth(), 1);
                                     return std::unexpected(StoreError::message("stop"));
                                   });
  EXPECT_EQ(error_of(failed), "stop");
  EXPECT_EQ(count("SELECT COUNT(*) FROM repository"), 0);
  EXPECT_EQ(undo_depth(), 0);
  EXPECT_TRUE(doc().is_autocommit());
}

TEST_F(WorkspaceFrame, SnapshotOfAMissingTableIsEmptyAndLaterPartsReplaceEarlierOnes) {
  auto missing = snapshot_rows(doc(), "no_such_table", "1", {});
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->dump(), "{\"no_such_table\":[]}");

  exec("INSERT INTO repository(name) VALUES('A'),('B')");
  auto first = snapshot_rows(doc(), "repository", "id=1", {});
  auto second = snapshot_rows(doc(), "repository", "id=2", {});
  ASSERT_TRUE(first && second);
  // Merging works by table: the second list replaces the first and is not appended to it. A scope
  // that needs several sets of rows from one table must therefore read them with a single query.
  merge_snapshot(*first, std::move(*second));
  ASSERT_EQ((*first)["repository"].size(), 1u);
  EXPECT_EQ((*first)["repository"][0]["name"], "B");
}

TEST_F(WorkspaceFrame, TargetExistsQueriesTheTableOfEachKind) {
  using core::TargetKind;
  // The tree is empty, so each kind must report a missing record. A wrong table name for a kind
  // would not give this text but a database error.
  for (TargetKind kind : {TargetKind::Person, TargetKind::Relationship, TargetKind::Fact, TargetKind::MasterSource,
                          TargetKind::Citation, TargetKind::Repository, TargetKind::MediaItem, TargetKind::Place}) {
    SCOPED_TRACE(std::string(core::target_kind_text(kind)));
    EXPECT_EQ(error_of(target_exists(doc(), {kind, 42})), "The selected record no longer exists in this tree");
  }
  exec(
      "INSERT INTO repository(id, name) VALUES(7, 'A'); INSERT INTO media_item(id, file_name, guid) VALUES(3, "
      "'media/a.jpg', 'g')");
  EXPECT_TRUE(target_exists(doc(), {core::TargetKind::Repository, 7}).has_value());
  EXPECT_TRUE(target_exists(doc(), {core::TargetKind::MediaItem, 3}).has_value());
  // Row 7 exists as a repository, yet a target without a kind has no table to look in and counts
  // as missing.
  EXPECT_EQ(error_of(target_exists(doc(), {core::TargetKind::NoKind, 7})),
            "The selected record no longer exists in this tree");
}

// The label, not the table name, opens the message, so the caller decides how the record is
// called.
TEST_F(WorkspaceFrame, RequireRecordNamesTheLabel) {
  exec("INSERT INTO master_source(id, title) VALUES(5, 'Register')");
  EXPECT_TRUE(require_record(doc(), "master_source", 5, "Source").has_value());
  EXPECT_EQ(error_of(require_record(doc(), "master_source", 6, "Replacement source")),
            "Replacement source no longer exists");
}

}  // namespace
}  // namespace qvl::store
