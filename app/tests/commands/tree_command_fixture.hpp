// What the tests of the tree commands share: the test application with a
// scratch tree open in the "main" window (the calling window), persons
// added as the Add Person form adds them, the calls run through the real
// command table, and the observations a test checks after a call (its
// answer, the events sent, the tree's history labels).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "commands/call_test_support.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/new_person_input.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands::testing {

// The "tree-changed" event of a change in the main window's tree.
inline const host::RecordedEvent main_tree_changed{"*", "tree-changed", R"({"windows":["main"]})"};

class TreeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.host.add_window("main");
    auto doc = store::create_tree((dir_ / "Tree.qvl").string(), "Tree");
    ASSERT_TRUE(doc) << doc.error().text();
    app::testing::open_in_window(app_.state, "main", std::move(*doc), dir_ / "Tree.qvl");
  }

  // Empties the main window's slot, as closing its tree would.
  void close_tree() { app_.state.windows.tree_slot_for_label("main")->document.lock()->reset(); }

  // The open tree, for arranging and checking; the lock is held while the
  // callback runs.
  template <class F>
  decltype(auto) with_tree(F&& use) {
    auto lock = lock_open_tree(app_.state);
    EXPECT_TRUE(lock) << (lock ? "" : lock.error());
    return std::forward<F>(use)(lock->document());
  }

  // Adds a person through the Add Person request; gives the id.
  std::int64_t add_person(std::string given, std::string surname, std::string sex = "U",
                          std::optional<std::string> birth = std::nullopt) {
    store::NewPersonFields fields;
    fields.given = std::move(given);
    fields.surname = std::move(surname);
    fields.sex = std::move(sex);
    fields.birth_date = std::move(birth);
    auto request = store::build_new_person(fields);
    EXPECT_TRUE(request) << (request ? "" : request.error());
    return with_tree([&](store::TreeDocument& doc) {
      auto id = store::create_person_standalone(doc, *request);
      EXPECT_TRUE(id) << (id ? "" : id.error().text());
      return id ? *id : 0;
    });
  }

  // Runs `sql` on the open tree.
  void exec(const std::string& sql) {
    with_tree([&](store::TreeDocument& doc) {
      auto done = doc.execute_batch(sql);
      EXPECT_TRUE(done) << (done ? "" : done.error().text());
    });
  }

  // The labels of the tree's history steps, oldest first, joined by "|".
  std::string history() {
    return with_tree([](store::TreeDocument& doc) {
      std::string labels;
      auto stmt = store::prepare_statement(doc, "SELECT label FROM op_history ORDER BY seq");
      EXPECT_TRUE(stmt);
      while (stmt && *stmt->step()) {
        if (!labels.empty()) labels += '|';
        labels += *stmt->row().get_text(0);
      }
      return labels;
    });
  }

  // Calls `command` from the main window through the command table; the
  // answer as `shown` gives it.
  std::string call(std::string command, std::string json = "{}",
                   std::optional<std::vector<std::uint8_t>> bytes = std::nullopt) {
    auto [request, answers] = make_call(std::move(command), std::move(json), std::move(bytes));
    EXPECT_TRUE(invoke_handler(std::move(request), app_.app));
    EXPECT_EQ(answers->size(), 1u);
    return answers->empty() ? "no answer" : shown(answers->front());
  }

  // The events sent since the last look.
  std::vector<host::RecordedEvent> events() { return app_.host.take_events(); }

  // Every row of every table of the tree file, for checking that a refused
  // call changed nothing.
  std::map<std::string, std::vector<std::string>> contents() { return backup::testing::dump_tables(dir_ / "Tree.qvl"); }

  backup::testing::TempDir dir_;
  TestApp app_;
  WindowScope scope_{"main"};
};

}  // namespace qvl::app::commands::testing
