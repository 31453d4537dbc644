// The task commands through their bodies: how the three list arguments
// choose the tasks, the answers of the edits, and that refusals change
// nothing and send nothing.
#include "qvl/app/commands/attachments/task_commands.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "commands/command_test.hpp"

namespace qvl::app::commands {
namespace {

using core::TargetKind;

// Lists and edits research tasks in a tree seeded with two persons and four tasks. The list tests
// reduce each answer to a string of ids, which shows both the choice and the order of the tasks.
// The edit test takes one new task through create, update and delete and reads its row between the
// steps. The refusal test runs a table of calls and compares the task rows and the history from
// before and after.
class TaskCommands : public testing::CommandTest {
 protected:
  // The tasks differ in record, priority, due date and completion, so that the list arguments pick
  // out different sets. Task 2 belongs to no record, task 3 is the only completed one and task 4
  // is the only one of the second person.
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid) VALUES(1, 'g1'), (2, 'g2');"
        "INSERT INTO task(id, target_kind, target_id, category, priority, due_date, complete, text) VALUES"
        " (1, 'person', 1, 0, 2, '2024-05', 0, 'census'),"
        " (2, NULL, NULL, 1, 3, NULL, 0, 'free'),"
        " (3, 'person', 1, 0, 2, NULL, 1, 'done'),"
        " (4, 'person', 2, 0, 2, '2024-01', 0, 'other')");
  }
  // The ids are joined without a separator, which stays readable only while they have one digit. A
  // failed call is reported here, because its empty string would otherwise look like a list
  // without tasks.
  std::string ids(std::optional<store::LinkTarget> target, std::optional<bool> show_completed,
                  std::optional<store::tools::TaskFilter> filter) {
    auto tasks = list_tasks(target, show_completed, filter, state);
    EXPECT_TRUE(tasks) << tasks.error();
    std::string out;
    for (const store::Task& task : tasks.value_or(std::vector<store::Task>{})) out += std::to_string(task.id);
    return out;
  }
  const store::LinkTarget ann{TargetKind::Person, 1};
  const store::LinkTarget bob{TargetKind::Person, 2};
};

TEST_F(TaskCommands, ListArgumentsChooseTheTasks) {
  // Each filter sets one field and leaves the others at their defaults, so a case shows the effect
  // of that field alone.
  store::tools::TaskFilter free_only;
  free_only.untargeted = true;
  store::tools::TaskFilter of_bob;
  of_bob.target = bob;
  struct Case {
    const char* name;
    std::optional<store::LinkTarget> target;
    std::optional<bool> show_completed;
    std::optional<store::tools::TaskFilter> filter;
    const char* ids;  // by priority, then due date (none first), then id
  };
  // In "2341" task 2 leads with priority 3; the others share priority 2, so task 3 without a date
  // comes next, then 4 (2024-01) and 1 (2024-05). A filter, even an empty one, takes over from
  // show_completed: with false and an empty filter the completed task 3 is still listed. The
  // separate target counts only as long as the filter names none.
  const Case cases[] = {
      {"no arguments: open tasks of every record and none", {}, {}, {}, "241"},
      {"show completed", {}, true, {}, "2341"},
      {"a target", ann, {}, {}, "1"},
      {"a target, completed too", ann, true, {}, "31"},
      {"empty filter lists completed ones too", {}, false, store::tools::TaskFilter{}, "2341"},
      {"empty filter takes the target", ann, {}, store::tools::TaskFilter{}, "31"},
      {"the filter's target wins", ann, {}, of_bob, "4"},
      {"free-standing only", {}, {}, free_only, "2"},
      {"free-standing and a target exclude each other", ann, {}, free_only, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.target, c.show_completed, c.filter), c.ids) << c.name;
  EXPECT_TRUE(events().empty());
}

TEST_F(TaskCommands, ListAnswersTheTaskRecord) {
  // The second person has a single task, so the whole answer can be compared.
  auto tasks = list_tasks(bob, std::nullopt, std::nullopt, state);
  ASSERT_TRUE(tasks) << tasks.error();
  EXPECT_EQ(testing::wire(*tasks), R"([{"id":4,"target":{"kind":"person","id":2},"category":0,"priority":2,)"
                                   R"("due_date":"2024-01","complete":false,"text":"other"}])");
}

TEST_F(TaskCommands, CreateUpdateDeleteAnnounce) {
  auto id = create_task("  look up  ", ann, 3, std::string("  "), std::nullopt, state, app);
  ASSERT_TRUE(id) << id.error();
  // The text is trimmed, the blank due date is stored as no value, shown as ~, and the category
  // that was not given becomes 0.
  EXPECT_EQ(rows("SELECT priority, due_date, category, text FROM task WHERE id=" + std::to_string(*id)),
            "3|~|0|look up");
  // The two true arguments mark the task as complete and detach it from its record, as the row
  // read below shows.
  ASSERT_TRUE(
      update_task(*id, std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, true, state, app));
  EXPECT_EQ(rows("SELECT target_kind, complete FROM task WHERE id=" + std::to_string(*id)), "~|1");
  ASSERT_TRUE(delete_task(*id, state, app));
  EXPECT_EQ(history(), "Add research task;Edit research task;Delete research task");
  // Each of the three commands sent one event.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>(3, changed()[0])));
}

TEST_F(TaskCommands, RefusalsChangeNothingAndSendNothing) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the fixture is handed in as
    // a parameter.
    std::expected<void, std::string> (*call)(TaskCommands&);
    const char* error;
  };
  const Case cases[] = {
      {"blank text",
       [](TaskCommands& t) -> std::expected<void, std::string> {
         // create_task answers with an id, which the common signature has no place for, so only
         // the error is passed on. The return type is written out because the two return
         // statements have different types.
         auto r = create_task(" ", std::nullopt, std::nullopt, std::nullopt, std::nullopt, t.state, t.app);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       "Task description is required"},
      {"negative category",
       [](TaskCommands& t) -> std::expected<void, std::string> {
         auto r = create_task("x", std::nullopt, std::nullopt, std::nullopt, -1, t.state, t.app);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       "Task category must be 0 or greater"},
      {"category beyond any list's",
       [](TaskCommands& t) -> std::expected<void, std::string> {
         // The largest 64-bit number lies far above the limit of 2147483647. It gets another
         // message than a negative category, so the two ends of the range are told apart.
         auto r = create_task("x", std::nullopt, std::nullopt, std::nullopt, std::numeric_limits<std::int64_t>::max(),
                              t.state, t.app);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       "Task category must be a whole number from 0 to 2147483647."},
      {"priority the screens do not offer",
       [](TaskCommands& t) -> std::expected<void, std::string> {
         // Priorities are a fixed set of four values, so the message lists them and does not give
         // a range.
         auto r = create_task("x", std::nullopt, std::numeric_limits<std::int64_t>::min(), std::nullopt, std::nullopt,
                              t.state, t.app);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       "Task priority must be one of: 0, 1, 2, 3."},
      {"deleted record",
       [](TaskCommands& t) -> std::expected<void, std::string> {
         // Only persons 1 and 2 were seeded, so 9 stands for a record that is gone.
         auto r = create_task("x", store::LinkTarget{TargetKind::Person, 9}, std::nullopt, std::nullopt, std::nullopt,
                              t.state, t.app);
         if (!r) return std::unexpected(r.error());
         return {};
       },
       "The selected record no longer exists in this tree"},
      {"update of a missing task",
       [](TaskCommands& t) {
         // update_task already returns the common type, so its answer is passed on as it is.
         return update_task(99, std::string("x"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt, t.state, t.app);
       },
       "The research task no longer exists in this tree"},
      {"delete of a missing task", [](TaskCommands& t) { return delete_task(99, t.state, t.app); },
       "The research task no longer exists in this tree"},
  };
  // The seeded tasks are part of the snapshot, so a refused call that altered one of them would
  // show up as well as one that added a row.
  const std::string before = rows("SELECT * FROM task") + history();
  for (const Case& c : cases) {
    auto refused = c.call(*this);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error(), c.error) << c.name;
  }
  EXPECT_EQ(rows("SELECT * FROM task") + history(), before);
  EXPECT_TRUE(events().empty());

  // Unloading comes last, because the refusals above have to meet an open tree to reach their own
  // messages.
  unload_tree();
  auto no_tree = list_tasks(std::nullopt, std::nullopt, std::nullopt, state);
  ASSERT_FALSE(no_tree);
  EXPECT_EQ(no_tree.error(), "no tree is open");
}

}  // namespace
}  // namespace qvl::app::commands
