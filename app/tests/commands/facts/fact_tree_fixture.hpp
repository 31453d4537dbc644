// Test support for the command bodies that work on a tree: the "main"
// window holds a fresh tree file, a test host records the events, and a
// few short reads let a test see what a body stored, what step it recorded
// and whether a refused call left the tree as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/people/person.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::testing {

//! The one event a successful change of the "main" tree sends.
inline const host::RecordedEvent main_tree_changed{"*", "tree-changed", R"({"windows":["main"]})"};

//! The compact JSON a command answer is sent as.
template <class T>
std::string wire(const T& value) {
  json::Writer writer;
  writer.value(value);
  return writer.take();
}

class FactTree : public ::testing::Test {
 protected:
  FactTree() {
    auto doc = store::create_tree((dir_ / "Smith.qvl").string(), "Smith");
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
    if (doc) open_in_window(state_, "main", std::move(*doc), dir_ / "Smith.qvl");
    host_.add_window("main");
  }

  //! Runs `read(document)` on the main tree while holding it, whichever
  //! window the test is calling from.
  template <class F>
  decltype(auto) with_tree(F&& read) {
    WindowScope main("main");
    auto tree = lock_open_tree(state_);
    EXPECT_TRUE(tree.has_value());
    return std::forward<F>(read)(tree->document());
  }

  //! Runs a script on the main tree; fails the test on error.
  void exec(const std::string& sql) {
    with_tree([&](store::TreeDocument& doc) {
      auto done = doc.execute_batch(sql);
      ASSERT_TRUE(done.has_value()) << done.error().text() << "\n in: " << sql;
    });
  }

  //! The one value of a parameterless one-column query as text; "<null>"
  //! for NULL or no row, "<error>" when it fails.
  std::string text(const std::string& sql) {
    return with_tree([&](store::TreeDocument& doc) -> std::string {
      auto statement = store::prepare_statement(doc, "SELECT CAST((" + sql + ") AS TEXT)");
      if (!statement || !statement->step().value_or(false)) return "<error>";
      auto value = statement->row().get_optional_text(0);
      if (!value) return "<error>";
      return value->value_or("<null>");
    });
  }

  //! A person with one name; gives the id.
  std::int64_t add_person(std::string_view given, std::string_view surname) {
    return with_tree([&](store::TreeDocument& doc) -> std::int64_t {
      store::PersonInput input;
      input.names.push_back(core::new_person_name(given, surname));
      auto id = store::insert_person(doc, input);
      EXPECT_TRUE(id.has_value());
      return id.value_or(-1);
    });
  }

  //! "kind|label" of the newest step, or "<none>".
  std::string last_step() {
    return text("SELECT COALESCE((SELECT kind || '|' || label FROM op_history ORDER BY seq DESC LIMIT 1),'<none>')");
  }

  //! Every row of the tables a fact, note or event command can touch, the
  //! history included: equal texts mean an unchanged tree.
  std::string tree_state() {
    return with_tree([](store::TreeDocument& doc) {
      nlohmann::json all = nlohmann::json::object();
      for (const char* table : {"person", "person_name", "relationship", "fact", "place", "note", "record_note",
                                "fact_type", "historical_event", "op_history"}) {
        auto rows = store::snapshot_rows(doc, table, "1", {});
        EXPECT_TRUE(rows.has_value()) << table;
        if (rows) store::merge_snapshot(all, std::move(*rows));
      }
      return all.dump();
    });
  }

  //! The events sent since the last call.
  std::vector<host::RecordedEvent> events() { return host_.take_events(); }

  //! Runs a call that must be refused with `text`, and checks that it left
  //! the tree as it was and announced nothing.
  template <class Call>
  void expect_refused(Call&& call, const std::string& text) {
    (void)events();  // only the call's own events count
    const std::string before = tree_state();
    auto answer = std::forward<Call>(call)();
    EXPECT_EQ(answer ? std::string("<success>") : answer.error(), text);
    EXPECT_EQ(tree_state(), before);
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }

  //! Runs a call that must succeed and announce the main tree's change once.
  template <class Call>
  auto expect_announced(Call&& call) {
    (void)events();
    auto answer = std::forward<Call>(call)();
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error());
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{main_tree_changed});
    return answer;
  }

  backup::testing::TempDir dir_;            //!< holds the tree file
  AppState state_;                          //!< "main" shows the tree
  host::FakeHost host_;                     //!< records the events
  commands::AppHandle app_{state_, host_};  //!< what the bodies announce through
};

}  // namespace qvl::app::testing
