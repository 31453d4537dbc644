// The command road: every command of the manifest is in the table and
// reaches its handler, unknown names are answered "not found", the calling
// window is remembered and scoped for the call only, every call has exactly
// one answer, and asynchronous calls go to the installed runner.
#include "qvl/app/commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/call_test_support.hpp"
#include "commands/probe/probe_commands.hpp"
#include "qvl/app/commands/async_runner.hpp"
#include "qvl/app/commands/command_table.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/json/reader.hpp"

namespace qvl::app::commands {
namespace {

using testing::make_call;
using testing::shown;
using testing::TestApp;

json::Value read_manifest() {
  std::ifstream in(std::string(QVL_SOURCE_DIR) + "/app/commands/manifest.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto manifest = json::parse(text);
  EXPECT_TRUE(manifest) << manifest.error();
  return manifest ? *manifest : json::Value();
}

TEST(CommandTable, HoldsTheManifestsCommandsInOrder) {
  const json::Value manifest = read_manifest();
  const auto table = command_table();
  ASSERT_EQ(table.size(), manifest["commands"].size());
  ASSERT_EQ(table.size(), 232u);
  const std::map<std::string, CommandKind> kinds{
      {"inline", CommandKind::Inline}, {"sync", CommandKind::Sync}, {"async", CommandKind::Async}};
  std::size_t inline_commands = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& row = manifest["commands"][i];
    EXPECT_EQ(table[i].name, row["name"].get<std::string>());
    EXPECT_EQ(table[i].kind, kinds.at(row["kind"].get<std::string>())) << table[i].name;
    EXPECT_EQ(table[i].handler != nullptr, row["built"].get<bool>()) << table[i].name;
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    if (table[i].kind == CommandKind::Inline) ++inline_commands;
  }
  EXPECT_EQ(inline_commands, 13u);
}

// Every name reaches its command: the answer is the command's own (its
// argument check, its body's refusal, or "not available yet"), never "not
// found", and there is exactly one. The commands still waiting for their
// bodies are listed.
TEST(CommandTable, EveryNameDispatches) {
  TestApp app;
  app.host.add_window("main");
  std::vector<std::string> waiting;
  for (const auto& entry : command_table()) {
    SCOPED_TRACE(std::string(entry.name));
    auto [call, answers] = make_call(std::string(entry.name));
    EXPECT_TRUE(invoke_handler(std::move(call), app.app));
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_NE(answers->front().body, "Command " + std::string(entry.name) + " not found");
    if (entry.handler == nullptr) {
      EXPECT_EQ(shown(answers->front()), "error: " + std::string(entry.name) + " is not available yet");
      waiting.emplace_back(entry.name);
    }
  }
  std::ostringstream list;
  for (const auto& name : waiting) list << ' ' << name;
  std::cout << "[ waiting  ] " << waiting.size() << " commands without a body:" << list.str() << '\n';
}

TEST(Dispatcher, UnknownNamesAreNotFound) {
  const std::vector<std::string> names = {"Undo",
                                          "UNDO",
                                          " undo",
                                          "undo ",
                                          "und",
                                          "",
                                          "undo\n",
                                          "list_windows_",
                                          "abcde",
                                          "abcdefg",
                                          std::string(28, 'a'),
                                          "add_child_to_relationshipx",
                                          std::string("undo\0", 5)};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    TestApp app;
    auto [call, answers] = make_call(name);
    EXPECT_FALSE(invoke_handler(std::move(call), app.app));
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(shown(answers->front()), "error: Command " + name + " not found");
  }
}

// The call's window is the thread's window for the call and the last active
// one after it; the thread's own scope is back afterwards, whatever the
// command did.
TEST(Dispatcher, ScopesTheCallingWindowForTheCallOnly) {
  TestApp app;
  const WindowScope outer("tree-9");
  for (const char* command : {"probe_window", "probe_fail", "no_such_command"}) {
    SCOPED_TRACE(command);
    auto [call, answers] = make_call(command, "{}", std::nullopt, "tree-3");
    invoke_handler(std::move(call), app.app, probe::command_table());
    ASSERT_EQ(answers->size(), 1u);
    if (std::string_view(command) == "probe_window") {
      EXPECT_EQ(shown(answers->front()), R"({"scope":"tree-3","window":"tree-3"})");
    }
    EXPECT_EQ(window_scope_label(), "tree-9");
  }
  leave_window_scope(std::nullopt);
  EXPECT_EQ(app.state.windows.current_window_label(), "tree-3");
  (void)enter_window_scope("tree-9");  // the outer scope puts back what it found
}

TEST(Dispatcher, AsynchronousCallsGoToTheRunner) {
  TestApp app;
  {
    auto [call, answers] = make_call("probe_async", R"({"id":21})");
    EXPECT_TRUE(invoke_handler(std::move(call), app.app, probe::command_table()));
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(shown(answers->front()), "error: probe_async is not available yet");
  }

  std::vector<std::thread> workers;
  set_async_runner([&workers](CommandCall call, CommandHandler handler, const AppHandle& handle) {
    workers.emplace_back([call = std::move(call), handler, handle]() mutable {
      const WindowScope scope(call.window);
      handler(call, handle);
    });
  });
  auto [call, answers] = make_call("probe_async", R"({"id":21})");
  EXPECT_TRUE(invoke_handler(std::move(call), app.app, probe::command_table()));
  for (auto& worker : workers) worker.join();
  set_async_runner(nullptr);
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(shown(answers->front()), "42");
}

// A body that throws fails its own call only: the call is answered with the
// failure, the program goes on, and the tree lock the body held is poisoned
// for the calls after it.
TEST(Dispatcher, AnswersACallWhoseBodyThrows) {
  static constexpr CommandEntry table[] = {
      {"probe_read_throws", CommandKind::Sync,
       [](CommandCall&, const AppHandle&) { throw std::runtime_error("disk on fire"); }, true},
      {"probe_throws", CommandKind::Sync,
       [](CommandCall&, const AppHandle&) { throw std::runtime_error("disk on fire"); }},
      {"probe_throws_holding_the_tree", CommandKind::Sync,
       [](CommandCall&, const AppHandle& app) {
         const auto held = lock_window_tree(app.state.tree);
         throw 7;
       }},
  };
  TestApp app;
  for (const auto& [command, answer] : std::vector<std::pair<std::string, std::string>>{
           {"probe_read_throws", "error: probe_read_throws failed: disk on fire"},
           {"probe_throws", "error: probe_throws failed: disk on fire"},
           {"probe_throws_holding_the_tree", "error: probe_throws_holding_the_tree failed"},
       }) {
    auto [call, answers] = make_call(command);
    EXPECT_TRUE(invoke_handler(std::move(call), app.app, table));
    ASSERT_EQ(answers->size(), 1u) << command;
    EXPECT_EQ(shown(answers->front()), answer);
  }
  EXPECT_TRUE(lock_window_tree(app.state.tree).poisoned());
}

TEST(CommandResponder, AnswersADroppedCallOnce) {
  auto [call, answers] = make_call("probe_nothing");
  { CommandCall dropped = std::move(call); }
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(shown(answers->front()), "error: the command ended without an answer");
}

}  // namespace
}  // namespace qvl::app::commands
