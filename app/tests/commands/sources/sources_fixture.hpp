// A window "main" showing a scratch tree, a test host that records the
// events, and what the tests of the source and citation commands check
// with them: the announcements sent, a print of the rows those commands
// can touch, and small ways to add records.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands::testing {

// A source input with only a title.
inline store::MasterSourceInput titled(std::string title) {
  store::MasterSourceInput input;
  input.title = std::move(title);
  return input;
}

// A citation input of a source, with a page and a comment when given.
inline store::CitationInput cite(std::int64_t source, std::optional<std::string> page = std::nullopt,
                                 std::optional<std::string> comment = std::nullopt) {
  store::CitationInput input;
  input.master_source_id = source;
  input.page_number = std::move(page);
  input.comment = std::move(comment);
  return input;
}

// The error of a result, or "" for a success.
template <class R>
std::string error_of(const R& result) {
  return result ? std::string() : result.error();
}

class SourcesCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto doc = store::create_tree((dir_ / "Smith.qvl").string(), "Smith");
    ASSERT_TRUE(doc) << store::format_store_error(doc.error());
    app::testing::open_in_window(state, "main", std::move(*doc), dir_ / "Smith.qvl");
    host.add_window("main");
  }

  // Runs `work` on the open tree of "main", outside any command.
  template <class Work>
  decltype(auto) on_tree(Work&& work) {
    auto tree = lock_open_tree(state);
    EXPECT_TRUE(tree);
    return std::forward<Work>(work)(tree->document());
  }

  // The events sent since the last call.
  std::vector<host::RecordedEvent> events() { return host.take_events(); }

  // One "tree-changed" naming "main", as a successful change sends it.
  static std::vector<host::RecordedEvent> changed() { return {{"*", "tree-changed", R"({"windows":["main"]})"}}; }

  // Every row the source and citation commands may touch, and the history.
  std::string print() {
    return on_tree([](store::TreeDocument& doc) {
      nlohmann::json all = nlohmann::json::object();
      for (const char* table :
           {"master_source", "repository", "citation", "citation_link", "setting", "source_template",
            "source_template_field", "source_template_link", "auto_reference", "op_history"}) {
        auto rows = store::snapshot_rows(doc, table, "1", {});
        EXPECT_TRUE(rows) << table;
        if (rows) store::merge_snapshot(all, std::move(*rows));
      }
      return all.dump();
    });
  }

  std::int64_t add_source(const std::string& title) {
    return on_tree([&](store::TreeDocument& doc) {
      auto id = store::insert_master_source(doc, titled(title));
      EXPECT_TRUE(id);
      return id.value_or(0);
    });
  }

  std::int64_t add_citation(store::CitationInput input) {
    return on_tree([&](store::TreeDocument& doc) {
      auto id = store::insert_citation(doc, input);
      EXPECT_TRUE(id);
      return id.value_or(0);
    });
  }

  std::int64_t add_person(const std::string& given, const std::string& surname) {
    return on_tree([&](store::TreeDocument& doc) {
      core::PersonName name;
      name.given = given;
      name.surname = surname;
      name.preferred = true;
      auto id = store::insert_person(doc, {{name}, core::Sex::Female, false});
      EXPECT_TRUE(id);
      EXPECT_TRUE(store::refresh_person_summary(doc, id.value_or(0)));
      return id.value_or(0);
    });
  }

  backup::testing::TempDir dir_;
  AppState state;
  host::FakeHost host;
  AppHandle app{state, host};
  WindowScope scope{"main"};
};

}  // namespace qvl::app::commands::testing
