// Research tasks: the listing order, every filter condition and its
// parameter numbering, the row reader's target rule, and the input checks
// of adding and editing a task with the steps they record and undo.
#include "qvl/store/tools/research_tasks.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using core::TargetKind;
using store::test_support::error_of;
using store::test_support::WorkspaceTree;

// Persons 1 and 2 are the only records in the tree before a test adds its own, so a target naming
// either of them can be found while person 99 or relationship 5 counts as gone.
class ResearchTasks : public WorkspaceTree {
 protected:
  void SetUp() override { exec("INSERT INTO person(id, guid) VALUES(1, 'p1'), (2, 'p2')"); }

  // Reduces a listing to its ids in the order the query returned them, so one comparison checks
  // both the filter and the sort. The failure check is an EXPECT because a fatal assertion cannot
  // be used in a function that returns a value; a failed query therefore yields an empty list
  // along with the recorded failure.
  std::vector<std::int64_t> ids(const TaskFilter& filter) {
    auto tasks = task_rows(doc(), filter);
    EXPECT_TRUE(tasks.has_value()) << error_of(tasks);
    std::vector<std::int64_t> out;
    if (tasks)
      for (const Task& task : *tasks) out.push_back(task.id);
    return out;
  }
};

// The rows are seeded out of listing order so that id order alone cannot pass. Priority 2 holds
// tasks 2 and 4 without a due date, then 3 with '2023'; priority 1 holds 5 without a date, then 1
// with '2024'; task 6 with priority 0 comes last.
TEST_F(ResearchTasks, ListingOrderAndFilters) {
  exec(
      "INSERT INTO task(id, target_kind, target_id, category, priority, due_date, complete, text) VALUES"
      "(1, NULL, NULL, 0, 1, '2024', 0, 'a'),"
      "(2, 'person', 1, 2, 2, NULL, 1, 'b'),"
      "(3, 'person', 2, 2, 2, '2023', 0, 'c'),"
      "(4, 'fact', 1, 0, 2, NULL, 0, 'd'),"
      "(5, NULL, NULL, 1, 1, NULL, 0, 'e'),"
      "(6, 'person', 1, 0, 0, NULL, 0, 'f')");
  struct Case {
    const char* what;
    TaskFilter filter;
    std::vector<std::int64_t> expected;
  };
  // A filter member left out adds no condition. The untargeted member has three states: absent
  // lists both sorts, true keeps rows without a target and false keeps rows with one. In the last
  // case six conditions apply together, and row 3 is the one row that meets them all, so each
  // value has to reach its own placeholder.
  const std::vector<Case> cases = {
      {"everything: priority down, no due date first, then due date, then id", {}, {2, 4, 3, 5, 1, 6}},
      {"kind", {.target_kind = TargetKind::Person}, {2, 3, 6}},
      {"one record", {.target = LinkTarget{TargetKind::Person, 1}}, {2, 6}},
      {"record and untargeted exclude each other",
       {.target = LinkTarget{TargetKind::Person, 1}, .untargeted = true},
       {}},
      {"untargeted", {.untargeted = true}, {5, 1}},
      {"targeted", {.untargeted = false}, {2, 4, 3, 6}},
      {"category", {.category = 2}, {2, 3}},
      {"open ones of priority 2", {.complete = false, .priority = 2}, {4, 3}},
      {"done ones", {.complete = true}, {2}},
      {"all conditions numbered in turn",
       {.target_kind = TargetKind::Person,
        .target = LinkTarget{TargetKind::Person, 2},
        .untargeted = false,
        .category = 2,
        .complete = false,
        .priority = 2},
       {3}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.filter), c.expected) << c.what;
}

// A target needs both its kind and its id: row 1 has the kind 'person' but a NULL id and reads
// back as no target. The same row shows that a due date is free text ('soon') and that a nonzero
// complete value (5) reads as true.
TEST_F(ResearchTasks, RowWithoutTargetIdHasNoTargetAndWritesItsRecord) {
  exec(
      "INSERT INTO task(id, target_kind, target_id, category, priority, due_date, complete, text) VALUES"
      "(1, 'person', NULL, 3, 1, 'soon', 5, 'Look for the will'), (2, 'person', 1, 0, 0, NULL, 0, 'x')");
  auto tasks = task_rows(doc(), {});
  ASSERT_TRUE(tasks.has_value()) << error_of(tasks);
  ASSERT_EQ(tasks->size(), 2u);
  json::Writer writer;
  writer.value(*tasks);
  // The whole text is compared, so the member order and the explicit nulls are part of the
  // expected record. Row 1 precedes row 2 because its priority is higher.
  EXPECT_EQ(writer.text(),
            "[{\"id\":1,\"target\":null,\"category\":3,\"priority\":1,\"due_date\":\"soon\",\"complete\":true,"
            "\"text\":\"Look for the will\"},"
            "{\"id\":2,\"target\":{\"kind\":\"person\",\"id\":1},\"category\":0,\"priority\":0,\"due_date\":null,"
            "\"complete\":false,\"text\":\"x\"}]");
}

// The text is checked first: the second case also has a missing person and a negative category,
// yet the message is about the description. Whitespace such as a tab or newline counts as blank.
TEST_F(ResearchTasks, AddRefusesBadInputBeforeWriting) {
  struct Case {
    std::string text;
    std::optional<LinkTarget> target;
    std::optional<std::int64_t> category;
    std::string message;
    // Placed last with a default so that the cases about other inputs can leave it out.
    std::optional<std::int64_t> priority = std::nullopt;
  };
  const std::string priorities = "Task priority must be one of: 0, 1, 2, 3.";
  const std::vector<Case> cases = {
      {" \t\n", std::nullopt, std::nullopt, "Task description is required"},
      {"", LinkTarget{TargetKind::Person, 99}, -1, "Task description is required"},
      {"Find census", std::nullopt, -1, "Task category must be 0 or greater"},
      {"Find census", LinkTarget{TargetKind::Person, 99}, 0, "The selected record no longer exists in this tree"},
      {"Find census", std::nullopt, 0, priorities, 4},
      {"Find census", std::nullopt, 0, priorities, -1},
      {"Find census", std::nullopt, 0, priorities, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(insert_task(doc(), c.text, c.target, c.priority, std::nullopt, c.category)), c.message)
        << c.text;
  // A refusal must leave neither a row nor an undo step behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM task"), 0);
  EXPECT_EQ(undo_depth(), 0);
}

// A priority from 0 to 3 is stored as given, and a missing one is stored as 1. Text and due date
// lose their surrounding spaces.
TEST_F(ResearchTasks, AddTrimsClampsAndUndoes) {
  struct Case {
    std::optional<std::int64_t> priority;
    std::int64_t stored;
  };
  for (const Case& c : std::vector<Case>{{3, 3}, {0, 0}, {std::nullopt, 1}, {2, 2}}) {
    auto id = insert_task(doc(), "  Find census  ", LinkTarget{TargetKind::Person, 2}, c.priority, " 1901 ", 0);
    ASSERT_TRUE(id.has_value()) << error_of(id);
    EXPECT_EQ(count("SELECT priority FROM task WHERE id=" + std::to_string(*id)), c.stored);
  }
  // In SQL, joining with NULL gives NULL, so this comparison also fails if one of the joined
  // columns was left unset. The first of the four added tasks is read.
  EXPECT_EQ(text("SELECT text || '|' || due_date || '|' || target_kind || target_id || '|' || category FROM task "
                 "ORDER BY id LIMIT 1"),
            "Find census|1901|person2|0");
  EXPECT_EQ(last_step(), "workspace|Add research task");
  const std::string after = state({"task"});
  undo();
  // Each of the four additions is a step of its own, so a single undo leaves three tasks.
  EXPECT_EQ(count("SELECT COUNT(*) FROM task"), 3);
  redo();
  EXPECT_EQ(state({"task"}), after);
}

// An absent member of the update keeps the stored value, which is why clearing needs its own
// signal: a blank string for the due date, and a separate flag for the target.
TEST_F(ResearchTasks, EditAppliesOnlyWhatIsGiven) {
  exec(
      "INSERT INTO task(id, target_kind, target_id, category, priority, due_date, complete, text) VALUES"
      "(1, 'person', 1, 1, 2, '1900', 0, 'Old text')");
  struct Case {
    const char* what;
    TaskUpdate update;
    std::string row;  // text|priority|due_date|complete|category|target
  };
  const std::vector<Case> cases = {
      {"nothing given keeps everything", {}, "Old text|2|1900|0|1|person1"},
      {"text trimmed, priority", {.text = "  New  ", .priority = 3}, "New|3|1900|0|1|person1"},
      {"blank due date clears it", {.due_date = "  "}, "Old text|2|<null>|0|1|person1"},
      {"done, category", {.complete = true, .category = 0}, "Old text|2|1900|1|0|person1"},
      {"clear flag alone untargets", {.clear_target = true}, "Old text|2|1900|0|1|<null>"},
      {"a target wins over the clear flag",
       {.target = LinkTarget{TargetKind::Person, 2}, .clear_target = true},
       "Old text|2|1900|0|1|person2"},
  };
  for (const Case& c : cases) {
    // Each case starts from the same row, so its expected text shows only its own changes and does
    // not depend on the cases before it.
    exec(
        "UPDATE task SET target_kind='person', target_id=1, category=1, priority=2, due_date='1900', complete=0, "
        "text='Old text' WHERE id=1");
    auto done = update_task_row(doc(), 1, c.update);
    ASSERT_TRUE(done.has_value()) << c.what << ": " << error_of(done);
    // The two nullable columns are wrapped in COALESCE because a single NULL would turn the whole
    // joined text into NULL.
    EXPECT_EQ(text("SELECT text || '|' || priority || '|' || COALESCE(due_date, '<null>') || '|' || complete || '|' "
                   "|| category || '|' || COALESCE(target_kind || target_id, '<null>') FROM task WHERE id=1"),
              c.row)
        << c.what;
  }
  EXPECT_EQ(last_step(), "workspace|Edit research task");
  const std::string after = state({"task"});
  undo();
  // The last case moved the target from person 1 to person 2, so undoing that one step has to
  // bring back person 1.
  EXPECT_EQ(text("SELECT COALESCE(target_kind || target_id, '<null>') FROM task"), "person1");
  redo();
  EXPECT_EQ(state({"task"}), after);
}

// The accepted range is 0 to 3. The cases take the nearest value on either side, 4 and -1, and the
// largest 64-bit number, which would go wrong if it were narrowed before the check.
TEST_F(ResearchTasks, EditRefusesAPriorityTheScreensDoNotOffer) {
  exec("INSERT INTO task(id, priority, text) VALUES(1, 2, 'Old text')");
  const std::string before = state({"task"});
  // The braces give the three values one type, which the loop's initializer list needs.
  for (std::int64_t priority : {std::int64_t{4}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(error_of(update_task_row(doc(), 1, {.priority = priority})), "Task priority must be one of: 0, 1, 2, 3.")
        << priority;
  EXPECT_EQ(state({"task"}), before);
  EXPECT_EQ(undo_depth(), 0);
}

// The category has two limits with different messages: -1 is below zero, while 2147483648 is one
// more than the largest signed 32-bit number. Task 42 has a valid update, so only its missing row
// can refuse it.
TEST_F(ResearchTasks, EditRefusals) {
  exec("INSERT INTO task(id, text) VALUES(1, 'Keep')");
  struct Case {
    std::int64_t id;
    TaskUpdate update;
    std::string message;
  };
  const std::vector<Case> cases = {
      {1, {.text = " "}, "Task description is required"},
      {1, {.category = -1}, "Task category must be 0 or greater"},
      {1, {.category = 2147483648}, "Task category must be a whole number from 0 to 2147483647."},
      {1, {.target = LinkTarget{TargetKind::Relationship, 5}}, "The selected record no longer exists in this tree"},
      {42, {.text = "x"}, "The research task no longer exists in this tree"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(update_task_row(doc(), c.id, c.update)), c.message);
  // The table holds a single row, so no id is needed to show that the text survived all the
  // refusals.
  EXPECT_EQ(text("SELECT text FROM task"), "Keep");
  EXPECT_EQ(undo_depth(), 0);
}

}  // namespace
}  // namespace qvl::store::tools
