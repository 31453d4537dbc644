// The fixture of the command body tests: a scratch folder, the application
// state, the test host with the windows "main" and "tree-2", and helpers to
// put trees into windows, add persons and read the recorded events.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/json/record.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "qvl/testing/expected.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands::testing {

namespace fs = std::filesystem;

// The "tree-changed" payload naming these windows.
inline std::string tree_changed(std::string_view windows) {
  return std::string("{\"windows\":[") + std::string(windows) + "]}";
}

// One reading of a command argument record: its JSON, and either the
// record it gives or the start of its error text.
template <class T>
struct ReaderCase {
  const char* json;
  const char* error;  // "" when it reads
  T expected;
};

// Reads each case's JSON parsed, as the bridge hands an argument on.
template <class T>
void expect_reads(std::span<const ReaderCase<T>> cases) {
  for (const auto& c : cases) {
    auto read = json::read_value<T>(json::Value::parse(c.json));
    if (*c.error) {
      ASSERT_FALSE(read) << c.json;
      EXPECT_TRUE(read.error().starts_with(c.error)) << c.json << ": " << read.error();
    } else {
      ASSERT_TRUE(read) << c.json << ": " << read.error();
      EXPECT_EQ(*read, c.expected) << c.json;
    }
  }
}

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    host.add_window("main");
    host.add_window("tree-2");
  }

  // Creates a tree file named `name` in the scratch folder and shows it in
  // `window`, as opening it would (no events).
  fs::path open_scratch_tree(std::string_view window, std::string_view name) {
    const fs::path path = dir / (std::string(name) + ".qvl");
    auto doc = store::create_tree(path.string(), name);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().text());
    app::testing::open_in_window(state, window, std::move(*doc), path);
    return path;
  }

  // Adds a person "given surname" to the tree of `window` as one undoable
  // step; gives its id.
  std::int64_t add_person(std::string_view window, std::string given, std::string surname) {
    WindowScope scope(window);
    auto held = lock_open_tree(state);
    EXPECT_TRUE(held);
    store::NewPerson request;
    core::PersonName name;
    name.given = std::move(given);
    name.surname = std::move(surname);
    name.preferred = true;
    request.person.names.push_back(name);
    auto id = store::create_person_standalone(held->document(), request);
    EXPECT_TRUE(id) << (id ? "" : id.error().text());
    return id.value_or(0);
  }

  std::vector<host::RecordedEvent> events() { return host.take_events(); }

  backup::testing::TempDir dir;
  AppState state;
  host::FakeHost host;
  AppHandle app{state, host};
};

}  // namespace qvl::app::commands::testing
