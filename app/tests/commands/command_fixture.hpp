// The fixture of the command-body tests: a scratch tree on disk open in the
// window "main", the test host that records events, raw SQL to arrange
// rows and read them back, and the one "tree-changed" event a change of
// "main" sends.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/privatize.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands::testing {

namespace fs = std::filesystem;

class CommandTree : public ::testing::Test {
 protected:
  CommandTree() {
    std::string pattern = (fs::temp_directory_path() / "qvl-commands-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    auto doc = store::create_tree(tree_path().string(), "Scratch");
    EXPECT_TRUE(doc.has_value());
    if (doc) app::testing::open_in_window(state, "main", std::move(*doc), tree_path());
  }
  ~CommandTree() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  //! The folder of the tree file.
  const fs::path& folder() const { return folder_; }
  fs::path tree_path() const { return folder_ / "Scratch.qvl"; }

  //! Runs statements on the open tree; fails the test on error.
  void exec(std::string_view sql) {
    auto held = state.windows.tree_slot_for_label("main")->document.lock();
    auto done = (*held)->execute_batch(sql);
    ASSERT_TRUE(done.has_value()) << done.error().text() << "\n in: " << sql;
  }

  //! Every row of `sql`, columns joined by "|", rows by ";" (NULL as "~").
  std::string rows(std::string_view sql) {
    auto held = state.windows.tree_slot_for_label("main")->document.lock();
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2((*held)->handle(), std::string(sql).c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql;
    std::string out;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      if (!out.empty()) out += ';';
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i) out += '|';
        const unsigned char* text = sqlite3_column_text(statement, i);
        out += text ? reinterpret_cast<const char*>(text) : "~";
      }
    }
    sqlite3_finalize(statement);
    return out;
  }

  //! The labels of the history steps, oldest first.
  std::string history() { return rows("SELECT label FROM op_history ORDER BY seq"); }

  //! The events sent since the last call.
  std::vector<host::RecordedEvent> events() { return host.take_events(); }

  //! What a change of the tree in "main" announces.
  static std::vector<host::RecordedEvent> changed() { return {{"*", "tree-changed", R"({"windows":["main"]})"}}; }

  //! Turns privatize mode on: every write of the tree is then refused.
  void privatize() {
    auto held = state.windows.tree_slot_for_label("main")->document.lock();
    ASSERT_TRUE(store::switch_privatized(**held, true).has_value());
  }

  //! The refusal of every write to a privatized tree.
  static constexpr std::string_view privatized_text =
      "This tree is privatized. Turn off File \xE2\x86\x92 Privatize File to make changes.";

  //! Takes the tree out of "main", as closing it would.
  void close_tree() {
    state.windows.tree_slot_for_label("main")->document.lock()->reset();
    state.windows.tree_slot_for_label("main")->path.lock()->reset();
  }

  // Public, so that the table-driven tests can call bodies from plain
  // functions given the fixture.
 public:
  AppState state;
  host::FakeHost host;
  AppHandle app{state, host};

 private:
  fs::path folder_;
};

//! A command result as its wire text.
template <class T>
std::string wire(const T& value) {
  return json::encode_compact(value);
}

}  // namespace qvl::app::commands::testing
