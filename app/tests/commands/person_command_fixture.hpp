// What the command body tests share: a scratch tree open in the window
// "main" of a fresh application state, a test host that records events, a
// dump of every table for checking that a refused call changed nothing,
// and small helpers that add persons, couples and facts through the store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/families/couple_edits.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands::testing {

//! The one "tree-changed" event a successful change of "main" sends.
inline const host::RecordedEvent main_tree_changed{"*", "tree-changed", "{\"windows\":[\"main\"]}"};

//! The error text of a failed body, or "" when it succeeded.
template <class T>
std::string error_of(const std::expected<T, std::string>& result) {
  return result ? std::string() : result.error();
}

//! The compact JSON text a value's writer gives.
template <class T>
std::string json_of(const T& value) {
  json::Writer writer;
  writer.value(value);
  return writer.text();
}

//! A state whose window "main" shows a fresh tree, with a host that has
//! that window open.
class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture() {
    auto doc = store::create_tree((dir_ / "Smith.qvl").string(), "Smith");
    EXPECT_TRUE(doc.has_value());
    app::testing::open_in_window(state_, "main", std::move(*doc), dir_ / "Smith.qvl");
    host_.add_window("main");
  }

  //! The open tree of "main"; only between bodies, never while one runs.
  store::TreeDocument& doc() { return **state_.windows.tree_slot_for_label("main")->document.lock(); }

  //! Every row of every restorable table, one line per row; the summary
  //! stamp `updated_at` is left out.
  std::string dump() {
    std::string text;
    for (std::string_view table : store::restore_order()) {
      auto rows = store::rows_as_json(doc(), table, table == "setting" ? "1 ORDER BY name" : "1 ORDER BY id", {});
      EXPECT_TRUE(rows.has_value()) << table;
      if (!rows) continue;
      for (auto& row : *rows) {
        row.erase("updated_at");
        text += std::string(table) + " " + nlohmann::json(row).dump() + "\n";
      }
    }
    return text;
  }

  //! Runs SQL on the open tree.
  void exec(const std::string& sql) { backup::testing::exec(doc(), sql); }

  //! A person with one preferred primary name.
  std::int64_t person(std::string_view given, std::string_view surname, core::Sex sex = core::Sex::Unknown) {
    store::PersonInput input;
    input.names.push_back(core::new_person_name(given, surname));
    input.sex = sex;
    auto id = store::add_person_edit(doc(), input);
    EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().text());
    return id.value_or(0);
  }

  //! A couple of the two persons (second absent: an unknown partner).
  std::int64_t couple(std::int64_t first, std::optional<std::int64_t> second, std::string_view status = "") {
    auto id = store::link_spouse_edit(doc(), first, second, status);
    EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().text());
    return id.value_or(0);
  }

  //! The child added to the couple as a birth child.
  void child(std::int64_t relationship_id, std::int64_t child_id) {
    auto done = store::add_child_edit(doc(), relationship_id, child_id, "birth");
    EXPECT_TRUE(done.has_value()) << (done ? "" : done.error().text());
  }

  //! The events sent so far.
  std::vector<host::RecordedEvent> events() { return host_.take_events(); }

  //! The number of recorded history steps.
  std::int64_t steps() {
    auto rows = store::rows_as_json(doc(), "op_history", "1", {});
    return rows ? static_cast<std::int64_t>(rows->size()) : -1;
  }

  backup::testing::TempDir dir_;
  AppState state_;
  host::FakeHost host_;
  AppHandle app_{state_, host_};
};

}  // namespace qvl::app::commands::testing
