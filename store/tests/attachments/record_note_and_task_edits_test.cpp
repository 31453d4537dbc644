// Record notes and research tasks as workspace edits: refusals, the steps
// they record (none for repeats), clamps and normal forms, undo and redo.
#include <gtest/gtest.h>

#include "qvl/store/attachments/record_note_edits.hpp"
#include "qvl/store/attachments/task_edits.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

// Runs the note and task edits on a workspace tree and checks both the stored rows and the undo
// history. An edit that changes something records one step, whose label last_step returns, while a
// refusal or a repeat must leave undo_depth as it was. The calls within a test build on each
// other, since undo and redo act on the newest step. Expected errors are compared as full texts.
class RecordNoteEdits : public WorkspaceTree {
 protected:
  // Gives the notes an existing record to hang on. Plain SQL records no step, so the tests start
  // at depth 0.
  void SetUp() override { exec("INSERT INTO repository(id, name) VALUES(1, 'Archive')"); }
};

TEST_F(RecordNoteEdits, RefusalsBeforeAnySavepoint) {
  EXPECT_EQ(error_of(record_note_edit(doc(), "place", 1, "x", std::nullopt, std::nullopt)),
            "Notes cannot be attached to place records");
  EXPECT_EQ(error_of(record_note_edit(doc(), "repository", 1, "x", std::nullopt, "html")),
            "Unknown note format \u201chtml\u201d");
  EXPECT_EQ(error_of(record_note_edit(doc(), "media_item", 9, "x", std::nullopt, std::nullopt)),
            "The record no longer exists in this tree");
  // Reading refuses a kind that takes no record notes, just as editing does.
  EXPECT_EQ(error_of(record_note_for(doc(), "person", 1)), "Notes cannot be attached to person records");
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(RecordNoteEdits, StoreRepeatChangeAndRemove) {
  // The result has two layers: the outer one says whether the edit succeeded, the inner one
  // whether a note exists afterwards. With privacy and format unset, a new note is public and
  // "plain", and its text keeps the outer spaces.
  auto first = record_note_edit(doc(), "repository", 1, " Opening hours ", std::nullopt, std::nullopt);
  ASSERT_TRUE(first.has_value()) << error_of(first);
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ(last_step(), "workspace|Edit note");
  // The image before the first edit is an empty list, because there was no note yet.
  EXPECT_EQ(text("SELECT before_json FROM op_history"), "{\"record_note\":[]}");
  auto note = record_note_for(doc(), "repository", 1);
  ASSERT_TRUE(note && *note);
  EXPECT_EQ((*note)->text, " Opening hours ");
  EXPECT_FALSE((*note)->is_private);
  EXPECT_EQ((*note)->format, "plain");

  // Storing the same text again returns the same id and records no step.
  auto again = record_note_edit(doc(), "repository", 1, " Opening hours ", std::nullopt, std::nullopt);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(undo_depth(), 1);

  ASSERT_TRUE(record_note_edit(doc(), "repository", 1, "**Closed**", true, "markup").has_value());
  // On an existing note, unset means keep: the text changes, while private and markup remain from
  // the edit before.
  ASSERT_TRUE(record_note_edit(doc(), "repository", 1, "Closed", std::nullopt, std::nullopt).has_value());
  EXPECT_EQ(text("SELECT text || '|' || private || '|' || format FROM record_note"), "Closed|1|markup");

  // Text that is only white space removes the note. That is a success with an empty inner value,
  // and it is a step that can be undone.
  auto removed = record_note_edit(doc(), "repository", 1, "  \n", std::nullopt, std::nullopt);
  ASSERT_TRUE(removed.has_value());
  EXPECT_FALSE(removed->has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM record_note"), 0);
  undo();
  EXPECT_EQ(text("SELECT text FROM record_note"), "Closed");
  redo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM record_note"), 0);

  // With no note left, another blank text has nothing to remove and so records nothing.
  const auto depth = undo_depth();
  auto blank_again = record_note_edit(doc(), "repository", 1, "", std::nullopt, std::nullopt);
  ASSERT_TRUE(blank_again.has_value());
  EXPECT_EQ(undo_depth(), depth);
}

class TaskEdits : public WorkspaceTree {};

TEST_F(TaskEdits, InsertKeepsThePriorityAndTrimsTheDueDate) {
  struct Case {
    std::optional<std::int64_t> priority;
    std::optional<std::string_view> due;
    const char* stored;  // "priority|due_date"
  };
  // An unset priority is stored as 1, while 0 and 3 are kept as given. A blank due date becomes
  // NULL, and the no-break space is trimmed like any other space.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "1|<null>"}, {3, " \t", "3|<null>"}, {0, "\u00a0abt 1900 ", "0|abt 1900"}};
  for (const Case& c : cases) {
    auto id = insert_task_edit(doc(), "Add research task", "Find the will", std::nullopt, c.priority, c.due, 0);
    ASSERT_TRUE(id.has_value()) << error_of(id);
    // COALESCE is needed because joining a NULL with || would make the whole text NULL.
    EXPECT_EQ(text("SELECT priority || '|' || COALESCE(due_date, '<null>') FROM task WHERE id=" + std::to_string(*id)),
              c.stored);
  }
  EXPECT_EQ(last_step(), "workspace|Add research task");
  // Undo takes away the third task only, and redo brings it back under its old id 3.
  undo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM task"), 2);
  redo();
  EXPECT_EQ(count("SELECT MAX(id) FROM task"), 3);
  // A priority the screens do not offer is refused, not stored as another.
  for (std::int64_t priority : {std::int64_t{4}, std::int64_t{-1}}) {
    // 4 and -1 are the nearest values outside 0 to 3.
    EXPECT_EQ(error_of(insert_task_edit(doc(), "Add research task", "Find", std::nullopt, priority, std::nullopt, 0)),
              "Task priority must be one of: 0, 1, 2, 3.");
    TaskChange change;
    change.priority = priority;
    // Task 1 exists, so this refusal can only be about the priority.
    EXPECT_EQ(error_of(update_task_edit(doc(), "Edit research task", 1, change)),
              "Task priority must be one of: 0, 1, 2, 3.");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM task"), 3);
}

TEST_F(TaskEdits, UpdateSetsOnlyWhatIsGivenAndTheTargetByItsFlag) {
  exec("INSERT INTO repository(id, name) VALUES(4, 'Archive')");
  auto id =
      insert_task_edit(doc(), "Add research task", "Visit", LinkTarget{core::TargetKind::Repository, 4}, 2, "1901", 5);
  ASSERT_TRUE(id.has_value()) << error_of(id);
  // Joins the row into one text, with "-" for NULL. It has no WHERE, so it relies on there being a
  // single task.
  auto row = [&] {
    return text(
        "SELECT text||'|'||priority||'|'||COALESCE(due_date,'-')||'|'||complete||'|'||category||'|'||"
        "COALESCE(target_kind,'-')||'|'||COALESCE(target_id,'-') FROM task");
  };
  // Text, category and target are not given, so they must stay. The target stays because
  // set_target is left off.
  TaskChange keep_target;
  keep_target.priority = 3;
  // An update stores this tab as it is, whereas an insert turns a blank due date with a tab into
  // NULL.
  keep_target.due_date = "\t";
  keep_target.complete = true;
  ASSERT_TRUE(update_task_edit(doc(), "Edit research task", *id, keep_target).has_value());
  EXPECT_EQ(row(), "Visit|3|\t|1|5|repository|4");

  TaskChange clear_target;
  // With the flag on and no target given, the target is cleared. The flag is what tells "clear it"
  // from "leave it alone".
  clear_target.set_target = true;
  // Spaces alone clear the due date to NULL.
  clear_target.due_date = "  ";
  ASSERT_TRUE(update_task_edit(doc(), "Edit research task", *id, clear_target).has_value());
  EXPECT_EQ(row(), "Visit|3|-|1|5|-|-");

  undo();
  EXPECT_EQ(row(), "Visit|3|\t|1|5|repository|4");
}

TEST_F(TaskEdits, MissingTaskIsRefusedAndDeleteUndoes) {
  TaskChange change;
  change.text = "x";
  // No task has been added yet, so id 3 cannot be found by either call, and neither leaves a step.
  EXPECT_EQ(error_of(update_task_edit(doc(), "Edit research task", 3, change)),
            "The research task no longer exists in this tree");
  EXPECT_EQ(error_of(delete_task_edit(doc(), "Delete research task", 3)),
            "The research task no longer exists in this tree");
  EXPECT_EQ(undo_depth(), 0);

  auto id = insert_task_edit(doc(), "Add research task", "Call", std::nullopt, std::nullopt, std::nullopt, 0);
  ASSERT_TRUE(id.has_value());
  // Keeps the table's state so that undo can be checked against everything in it, not just the row
  // count.
  const std::string before = state({"task"});
  ASSERT_TRUE(delete_task_edit(doc(), "Delete research task", *id).has_value());
  EXPECT_EQ(last_step(), "workspace|Delete research task");
  undo();
  EXPECT_EQ(state({"task"}), before);
}

}  // namespace
}  // namespace qvl::store
