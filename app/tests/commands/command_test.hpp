// The fixture of every command test: a scratch tree open in the window
// "main" of a fresh application state (the test host also has "tree-2"),
// calls through the real command table whose answers the test reads, the
// events those calls sent, and short reads of the tree for checking what a
// call stored and that a refused call left everything as it was.
//
// Asynchronous commands run on the calling thread the way a worker runs
// them, so a call has answered and sent its events when `call` returns;
// `AsyncCommandTest` installs the program's worker pool instead.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "commands/call_test_support.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/async_runner.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/families/couple_edits.hpp"
#include "qvl/store/people/new_person_input.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/testing/expected.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands::testing {

namespace fs = std::filesystem;

//! Every row of every table of a tree file, by table.
using TreeContents = std::map<std::string, std::vector<std::string>>;

//! The "tree-changed" payload naming these windows (already quoted).
inline std::string tree_changed(std::string_view windows) {
  return std::string("{\"windows\":[") + std::string(windows) + "]}";
}

//! The one event a successful change of the tree in "main" sends.
inline const host::RecordedEvent main_tree_changed{"*", "tree-changed", R"({"windows":["main"]})"};

//! A value as the compact JSON text a command answers with.
template <class T>
std::string wire(const T& value) {
  return json::encode_compact(value);
}

//! The error text of a failed result, or "" for a success.
template <class R>
std::string error_of(const R& result) {
  return result ? std::string() : result.error();
}

//! A call's JSON argument object with one text member.
inline std::string text_arg(std::string_view key, const std::string& value) {
  return json::encode_compact(json::Value{{std::string(key), value}});
}

//! One reading of a command argument record: its JSON, and either the
//! record it gives or the start of its error text.
template <class T>
struct ReaderCase {
  const char* json;
  const char* error;  // "" when it reads
  T expected;
};

//! Reads each case's JSON parsed, as the bridge hands an argument on.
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

//! Keeps every usage event it is given.
class RecordingUsageClient : public updates::UsageClient {
 public:
  void send(updates::UsageEvent event) override {
    const std::lock_guard lock(mutex_);
    sent_.push_back(std::move(event));
  }
  //! The events received since the last call.
  std::vector<updates::UsageEvent> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<updates::UsageEvent> sent_;  // guarded by mutex_
};

//! The answers of a call that may still be on its way.
class PendingAnswer {
 public:
  CommandResponder responder() {
    return CommandResponder([state = state_](CommandAnswer given) {
      const std::lock_guard lock(state->mutex);
      state->answers.push_back(std::move(given));
      state->arrived.notify_all();
    });
  }
  //! The first answer as `shown` writes it; a call that takes minutes has
  //! hung. A second answer fails the test.
  std::string wait() {
    std::unique_lock lock(state_->mutex);
    if (!state_->arrived.wait_for(lock, std::chrono::minutes(2), [&] { return !state_->answers.empty(); }))
      return "no answer";
    EXPECT_EQ(state_->answers.size(), 1u) << "a call answers once";
    return shown(state_->answers.front());
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<CommandAnswer> answers;  // guarded by mutex
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    host.add_window("main");
    host.add_window("tree-2");
    open_scratch_tree("main", "Tree");
    set_async_runner(
        [](CommandCall call, CommandHandler handler, const AppHandle& app) { run_async_call(call, handler, app); });
    updates::register_usage_client("A-EU-0000000001", usage_);
    updates::set_consent(true, false);
  }
  ~CommandTest() override {
    updates::set_consent(false, false);
    updates::register_usage_client("", nullptr);
    set_async_runner({});
  }

  //! What a successful change of the tree in "main" sends, as `events`
  //! gives it.
  static std::vector<host::RecordedEvent> changed() { return {main_tree_changed}; }

  //! The refusal of every write to a privatized tree.
  static constexpr std::string_view privatized_text =
      "This tree is privatized. Turn off File \xE2\x86\x92 Privatize File to make changes.";

  // --- trees and files -----------------------------------------------------

  //! The tree file the fixture opens in "main".
  fs::path tree_path() const { return dir / "Tree.qvl"; }

  //! The path of `name` in the test's folder.
  fs::path at(const fs::path& name) const { return dir / name; }

  //! Writes a file in the test's folder and gives its path as text.
  std::string write(const fs::path& name, std::string_view bytes) const {
    backup::testing::write_file(at(name), bytes);
    return at(name).string();
  }

  //! Every path below the test's folder, relative and sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      names.push_back(fs::relative(entry.path(), dir.path()).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  //! Creates a tree file `name`.qvl in the test's folder and shows it in
  //! `window`, as opening it would (no events); gives its path.
  fs::path open_scratch_tree(std::string_view window, std::string_view name) {
    const fs::path path = dir / (std::string(name) + ".qvl");
    auto doc = store::create_tree(path.string(), name);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().text());
    if (doc) app::testing::open_in_window(state, window, std::move(*doc), path);
    return path;
  }

  //! Empties the slot of `window`, as closing its tree would.
  void unload_tree(std::string_view window = "main") {
    state.windows.tree_slot_for_label(window)->document.lock()->reset();
    state.windows.tree_slot_for_label(window)->path.lock()->reset();
  }

  //! The path of the tree the main window shows.
  fs::path shown_path() { return copy_window_tree_path(state).value_or(fs::path()); }

  // --- calls ---------------------------------------------------------------

  //! Sends the call from `window` through the command table and gives its
  //! answer, without waiting.
  //! A byte body goes beside the JSON arguments, as the bridge sends it.
  PendingAnswer send(std::string command, std::string json = "{}", std::string window = "main",
                     std::optional<std::vector<std::uint8_t>> bytes = std::nullopt) {
    PendingAnswer pending;
    EXPECT_TRUE(invoke_handler(
        CommandCall{std::move(command), std::move(window), {std::move(json), std::move(bytes)}, pending.responder()},
        app));
    return pending;
  }

  //! Sends the call and gives its one answer as `shown` writes it.
  std::string call(std::string command, std::string json = "{}", std::string window = "main",
                   std::optional<std::vector<std::uint8_t>> bytes = std::nullopt) {
    return send(std::move(command), std::move(json), std::move(window), std::move(bytes)).wait();
  }

  //! The events sent since the last look.
  std::vector<host::RecordedEvent> events() { return host.take_events(); }

  //! The usage events recorded since the last look (sharing is on).
  std::vector<updates::UsageEvent> usage() { return usage_->take(); }

  // --- the tree in "main" ----------------------------------------------------

  //! The open tree of "main"; only between calls, never while one runs.
  store::TreeDocument& doc() { return **state.windows.tree_slot_for_label("main")->document.lock(); }

  //! Runs `use(document)` on the tree of "main" while holding it.
  template <class F>
  decltype(auto) with_tree(F&& use) {
    WindowScope main("main");
    auto tree = lock_open_tree(state);
    EXPECT_TRUE(tree) << (tree ? "" : tree.error());
    return std::forward<F>(use)(tree->document());
  }

  //! Runs statements on the tree; fails the test on error.
  void exec(std::string_view sql) {
    with_tree([&](store::TreeDocument& tree) {
      auto done = tree.execute_batch(sql);
      EXPECT_TRUE(done) << (done ? "" : done.error().text()) << "\n in: " << sql;
    });
  }

  //! Every row of `sql`, columns joined by "|", rows by ";" (NULL as "~").
  std::string rows(std::string_view sql) {
    return with_tree([&](store::TreeDocument& tree) {
      sqlite3_stmt* statement = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(tree.handle(), std::string(sql).c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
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
    });
  }

  //! The one value of a query or expression as text; "<null>" for NULL or
  //! no row.
  std::string text(const std::string& sql) {
    const std::string value = rows("SELECT CAST((" + sql + ") AS TEXT)");
    return value.empty() || value == "~" ? "<null>" : value;
  }

  //! The labels of the history steps, oldest first, joined by ";".
  std::string history() { return rows("SELECT label FROM op_history ORDER BY seq"); }

  //! "kind|label" of the newest step, or "<none>".
  std::string last_step() {
    return text("SELECT COALESCE((SELECT kind || '|' || label FROM op_history ORDER BY seq DESC LIMIT 1),'<none>')");
  }

  //! The number of history steps.
  std::int64_t steps() { return std::stoll(rows("SELECT COUNT(*) FROM op_history")); }

  //! Every row of every table of the tree file: equal contents mean a call
  //! changed nothing.
  TreeContents contents() { return backup::testing::dump_tables(tree_path()); }

  //! contents() without the modified stamp, which every announced change
  //! writes, even one that found nothing to change.
  TreeContents contents_but_the_stamp() {
    TreeContents all = contents();
    std::erase_if(all["qvl_metadata"], [](const std::string& row) { return row.starts_with("modified_at\x1f"); });
    return all;
  }

  //! Turns privatize mode on: every write of the tree is then refused.
  void privatize() {
    ASSERT_TRUE(with_tree([](store::TreeDocument& tree) { return store::switch_privatized(tree, true); }));
  }

  // --- records -------------------------------------------------------------

  //! A person with one preferred name, added in the tree of `window` as
  //! the step "Add person" (through the Add Person form when a birth date
  //! is given); gives the id.
  std::int64_t add_person(std::string given, std::string surname, std::string sex = "U",
                          std::optional<std::string> birth = std::nullopt, std::string_view window = "main") {
    WindowScope scope(window);
    auto tree = lock_open_tree(state);
    EXPECT_TRUE(tree) << (tree ? "" : tree.error());
    if (!tree) return 0;
    std::expected<std::int64_t, store::StoreError> id = 0;
    if (birth) {
      store::NewPersonFields fields;
      fields.given = std::move(given);
      fields.surname = std::move(surname);
      fields.sex = std::move(sex);
      fields.birth_date = std::move(birth);
      auto request = store::build_new_person(fields);
      EXPECT_TRUE(request) << (request ? "" : request.error());
      if (!request) return 0;
      id = store::create_person_standalone(tree->document(), *request);
    } else {
      store::PersonInput input;
      input.names.push_back(core::new_person_name(given, surname));
      input.sex = core::parse_sex_letter(sex);
      id = store::add_person_edit(tree->document(), input);
    }
    EXPECT_TRUE(id) << (id ? "" : id.error().text());
    return id.value_or(0);
  }

  //! A couple of the two persons (second absent: an unknown partner).
  std::int64_t add_couple(std::int64_t first, std::optional<std::int64_t> second, std::string_view status = "") {
    auto id = store::link_spouse_edit(doc(), first, second, status);
    EXPECT_TRUE(id) << (id ? "" : id.error().text());
    return id.value_or(0);
  }

  //! The person added to the couple as a birth child.
  void add_child(std::int64_t relationship_id, std::int64_t child_id) {
    auto done = store::add_child_edit(doc(), relationship_id, child_id, "birth");
    EXPECT_TRUE(done) << (done ? "" : done.error().text());
  }

  // --- body calls ------------------------------------------------------------

  //! Runs a body that must refuse with `text`, and checks that it left the
  //! tree as it was and announced nothing.
  template <class Call>
  void expect_refused(Call&& call, std::string_view text) {
    (void)events();
    const auto before = contents();
    auto answer = std::forward<Call>(call)();
    EXPECT_EQ(answer ? std::string("<success>") : answer.error(), text);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }

  //! Runs a body that must succeed and announce the main tree's change once.
  template <class Call>
  auto expect_announced(Call&& call) {
    (void)events();
    auto answer = std::forward<Call>(call)();
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error());
    EXPECT_EQ(events(), changed());
    return answer;
  }

  // Public, so that table-driven tests can call bodies from plain functions
  // given the fixture.
 public:
  backup::testing::TempDir dir;  //!< the test's folder; holds the tree files
  AppState state;
  host::FakeHost host;  //!< records the events
  AppHandle app{state, host};

 private:
  std::shared_ptr<RecordingUsageClient> usage_ = std::make_shared<RecordingUsageClient>();
};

//! The command fixture with the program's worker pool in place of the
//! inline runner: a call goes to a worker, `send` does not wait for it.
class AsyncCommandTest : public CommandTest {
 protected:
  WorkerPool pool;
  AsyncCommands async{pool};  // ends before the state and the host its tasks use
};

}  // namespace qvl::app::commands::testing
