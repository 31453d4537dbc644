// The commands that only read, over the real bridge on loopback: they run
// beside the main thread on read-only connections, yet a window's read waits
// for that window's earlier change and sees it; a read answers while a long
// write holds the tree, with the last committed state; and the program
// stops cleanly with reads in flight, the tree intact and its log removed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/commands/settings/tree_commands.hpp"
#include "host/session_cookie.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/startup.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/people/new_person_input.hpp"
#include "qvl/store/people/person_edits.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a real host on a loopback port, with a fixture thread standing in for the program's main
// thread and the tests calling it over HTTP from threads of their own. A call passes through the
// host to the invoke handler, which parks one chosen command at the gate and gives the rest to the
// dispatcher. SetUp fills a tree through the store, installs it in one window and shares it with a
// second, so both read the same file. The tests then hold the main thread or the tree's lock and
// see which calls still answer; whatever is held must be let go before the main thread can be
// joined.
constexpr int person_count = 300;

// A door the test opens: a command held at it waits on the main thread.
class Gate {
 public:
  // Both flags stay set once set, so neither side can miss the other: a late wait_for_arrival
  // returns at once, and a command that comes after open() passes straight through.
  void arrive_and_wait() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void wait_for_arrival() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return arrived_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

class ReadsBesideMainThread : public ::testing::Test {
 protected:
  void SetUp() override {
    WebHostHandlers handlers;
    handlers.invoke = [this](commands::CommandCall call) {
      // The stop comes before the dispatcher is reached, so when wait_for_arrival() returns,
      // nothing of the change has been done yet.
      if (call.command == held_command) gate.arrive_and_wait();
      return commands::invoke_handler(std::move(call), *app);
    };
    handlers.reads_only = &commands::command_reads_only;
    handlers.menu = [](std::string_view, std::string_view) {};
    handlers.closed = [](std::string_view) {};
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    WebHostOptions options;
    options.open_browser = false;
    host = std::make_unique<WebHost>(options, std::move(handlers));
    // The handle needs the finished host, so it is filled after the host is built; it must still
    // come before start(), because the invoke handler dereferences it on the first call.
    app.emplace(commands::AppHandle{state, *host});
    ASSERT_TRUE(host->start());
    main_thread = std::thread([this] { host->main_thread().run(); });

    client = std::make_unique<httplib::Client>("127.0.0.1", host->port());
    cookie = session_cookie(*client, host->launch_address());
    ASSERT_FALSE(cookie.empty());
    main = open_page();
    other = open_page();

    // The people are made through the store and not by create_person_quick, which would park at
    // the gate while it is still shut.
    auto created = store::create_tree(tree.string(), "Readers");
    ASSERT_TRUE(created) << created.error().text();
    for (int i = 0; i < person_count; ++i) {
      store::NewPersonFields fields;
      fields.given = "Given" + std::to_string(i);
      fields.surname = "Surname";
      fields.sex = "F";
      auto request = store::build_new_person(fields);
      ASSERT_TRUE(request);
      auto id = store::create_person_standalone(*created, *request);
      ASSERT_TRUE(id);
      // Kept in order of creation, so ids[7] is the person named Given7.
      ids.push_back(*id);
    }
    {
      // install_open_tree is given no window label; the scope says which window it acts for.
      WindowScope scope(main.label);
      ASSERT_TRUE(commands::install_open_tree(state, *app, std::move(*created), tree));
    }
    state.windows.share_window_tree(main.label, other.label);
  }

  void TearDown() override {
    // A test that ended early may have left the main thread parked at the gate, and the join below
    // would then never return.
    gate.open();
    host->stop();
    // The test that stops the host itself has already joined this thread, and joining it twice
    // would throw.
    if (main_thread.joinable()) main_thread.join();
  }

  OpenedWindow open_page() { return open_page_window(*client, cookie); }

  struct Answer {
    int status = 0;
    nlohmann::json body;
  };

  // A call on a connection of its own, as a page's parallel requests are.
  Answer call(const OpenedWindow& window, const std::string& command, const nlohmann::json& args) {
    httplib::Client own("127.0.0.1", host->port());
    // Bounds a call that is held up for good: it then comes back with status 0 instead of hanging
    // the test.
    own.set_read_timeout(60s);
    auto result = own.Post(("/ipc/" + command).c_str(), {{"Cookie", cookie}, {"Quorvel-Window", window.token}},
                           args.dump(), "application/json");
    if (!result) return {0, nullptr};
    // With exceptions off, a body that is not JSON becomes a discarded value, so the caller can
    // still look at the status.
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
  }

  std::future<Answer> call_later(const OpenedWindow& window, std::string command, nlohmann::json args) {
    // The async policy starts the call at once. A deferred one would not be sent until get(), so
    // the gate would never see it. The window is copied, so the call does not depend on the
    // caller's object.
    return std::async(std::launch::async, [this, window, command = std::move(command), args = std::move(args)] {
      return call(window, command, args);
    });
  }

  static std::vector<std::int64_t> ids_of(const nlohmann::json& persons) {
    std::vector<std::int64_t> found;
    // An answer that is no list gives no ids, so the comparison fails instead of the loop
    // throwing.
    if (persons.is_array())
      for (const auto& person : persons) found.push_back(person["id"].get<std::int64_t>());
    return found;
  }

  // The command the gate holds on the main thread.
  static constexpr std::string_view held_command = "create_person_quick";

  // Declared first: the tree path below is built from it, and it is destroyed last, after the host
  // and the state that use files in it.
  backup::testing::TempDir dir;
  fs::path tree = dir / "Readers.qvl";
  Gate gate;
  AppState state;
  std::unique_ptr<WebHost> host;
  std::optional<commands::AppHandle> app;
  std::thread main_thread;
  std::unique_ptr<httplib::Client> client;
  std::string cookie;
  OpenedWindow main, other;
  std::vector<std::int64_t> ids;
};

TEST_F(ReadsBesideMainThread, AWindowsReadWaitsForItsEarlierChangeWhileOtherWindowsReadOn) {
  auto change = call_later(main, "create_person_quick", {{"given", "Zed"}, {"surname", "Later"}, {"sex", "M"}});
  gate.wait_for_arrival();  // the change now holds the main thread

  // Sent only after the change has arrived, so the order of this window's two calls is not left to
  // chance.
  auto own_read = call_later(main, "list_persons", {{"query", "Zed"}});
  // The other window's reads run although the main thread is held.
  const Answer beside = call(other, "list_persons", {{"query", "Given1"}, {"limit", 500}});
  ASSERT_EQ(beside.status, 200) << beside.body;
  // The limit of 500 is above the 300 people, so this counts the matches and not a page cut short.
  EXPECT_EQ(beside.body.size(), 111u);  // Given1, Given10..19, Given100..199
  const Answer person = call(other, "get_person", {{"id", ids[7]}});
  ASSERT_EQ(person.status, 200) << person.body;
  EXPECT_EQ(person.body["id"], ids[7]);
  EXPECT_EQ(own_read.wait_for(300ms), std::future_status::timeout) << "the read ran before its window's change";

  gate.open();
  const Answer changed = change.get();
  ASSERT_EQ(changed.status, 200) << changed.body;
  const Answer read = own_read.get();
  ASSERT_EQ(read.status, 200) << read.body;
  // The change answers with the bare id of the new person. A read that had run too early would
  // have found no Zed and given an empty list.
  EXPECT_EQ(ids_of(read.body), std::vector<std::int64_t>{changed.body.get<std::int64_t>()});
}

// Checking a backup reads a file that can take long to inflate; it runs
// beside the main thread, so no other window's call waits for it, and it
// waits for no other window's change.
TEST_F(ReadsBesideMainThread, ABackupCheckAnswersWhileAnotherWindowHoldsTheMainThread) {
  const std::string tree_bytes = backup::testing::small_database_bytes();
  const fs::path archive = dir / "check.qvlb";
  backup::testing::write_archive(archive,
                                 {{"tree.db", tree_bytes},
                                  {"manifest.json", backup::write_backup_manifest(backup::testing::manifest_for(
                                                        {backup::testing::entry_for("tree.db", tree_bytes)}))}});
  auto change = call_later(main, "create_person_quick", {{"given", "Zed"}, {"surname", "Later"}, {"sex", "M"}});
  gate.wait_for_arrival();  // the change now holds the main thread

  // If the check needed the main thread, it would run into the 60 s limit and come back with
  // status 0.
  const Answer checked = call(other, "backup_info", {{"path", archive.string()}});
  ASSERT_EQ(checked.status, 200) << checked.body;
  EXPECT_EQ(checked.body["tree_file"], "Smith.qvl");
  // Shows that the change was still held when the check answered; without this the check might
  // simply have run after it.
  EXPECT_EQ(change.wait_for(0ms), std::future_status::timeout);
  gate.open();
  EXPECT_EQ(change.get().status, 200);
}

TEST_F(ReadsBesideMainThread, ReadsAnswerWhileALongWriteHoldsTheTreeAndSeeOnlyWhatIsCommitted) {
  std::promise<void> writing, done_reading;
  // The write is made directly and not as a call, so the host knows of no earlier change in this
  // window for the reads to wait for.
  std::thread writer([&] {
    WindowScope scope(main.label);
    TreeGuard held = lock_window_tree(state.tree);
    // Immediate takes SQLite's write lock at the start, not at the first write.
    auto transaction = store::Transaction::begin(**held, store::BeginMode::Immediate);
    EXPECT_TRUE(transaction);
    EXPECT_TRUE(
        (*held)->execute_batch("INSERT INTO person(guid, display_name) VALUES('uncommitted', 'Uncommitted Writer')"));
    // Must be reached whatever failed above, since the test waits for it without a limit; hence
    // EXPECT and not ASSERT in this thread.
    writing.set_value();
    done_reading.get_future().wait();
    if (transaction) {
      EXPECT_TRUE(transaction->commit());
    }
  });
  writing.get_future().wait();

  const auto started = std::chrono::steady_clock::now();
  const Answer person = call(main, "get_person", {{"id", ids[3]}});
  const Answer listed = call(main, "list_persons", {{"query", ""}, {"limit", 500}});
  const Answer hidden = call(main, "list_persons", {{"query", "Uncommitted"}});
  const auto waited = std::chrono::steady_clock::now() - started;
  // The search and the filter evaluation read beside the write as well;
  // waiting for it, they would not answer before the read timeout.
  const Answer searched = call(main, "search", {{"query", "Uncommitted"}});
  const nlohmann::json given1 = {{"subject", "name"}, {"field", nullptr}, {"condition", "contains"},
                                 {"value", "Given1"}, {"matchAll", true}, {"alternate", false}};
  const Answer filtered =
      call(main, "evaluate_person_filter",
           {{"conditions", nlohmann::json::array({{{"kind", "criteria"}, {"include", true}, {"criterion", given1}}})}});
  // The writer is released and joined before the first ASSERT: a failed one returns from the test,
  // and destroying a thread not yet joined ends the process.
  done_reading.set_value();
  writer.join();

  ASSERT_EQ(person.status, 200) << person.body;
  EXPECT_EQ(person.body["id"], ids[3]);
  ASSERT_EQ(listed.status, 200) << listed.body;
  EXPECT_EQ(listed.body.size(), static_cast<std::size_t>(person_count));
  EXPECT_EQ(hidden.body, nlohmann::json::array()) << "a read saw a write not yet committed";
  ASSERT_EQ(searched.status, 200) << searched.body;
  EXPECT_EQ(searched.body["people"], nlohmann::json::array()) << "the search saw a write not yet committed";
  ASSERT_EQ(filtered.status, 200) << filtered.body;
  EXPECT_EQ(filtered.body["ids"].size(), 111u);  // Given1, Given10..19, Given100..199
  // The writer commits only after these reads are done, so a read waiting for it would last the
  // full 60 s, far above this bound.
  EXPECT_LT(waited, 5s) << "the reads waited for the write";
  const Answer after = call(main, "list_persons", {{"query", "Uncommitted"}});
  EXPECT_EQ(after.body.size(), 1u) << "the committed write is seen by the next read";
}

// Reading a tree with automatic reference numbers hands out the missing
// ones, which a read-only connection cannot write: such reads take the lock.
TEST_F(ReadsBesideMainThread, ATreeThatNumbersItsRecordsIsReadOnItsOwnConnection) {
  // This test creates a person by the held command, so the gate is opened beforehand.
  gate.open();
  const nlohmann::json numbered = {{"enabled", true}, {"format", "prefix"}, {"affix", "P"}};
  const nlohmann::json off = {{"enabled", false}, {"format", "number"}, {"affix", ""}};
  const Answer set =
      call(main, "set_reference_options", {{"options", {{"individual", numbered}, {"relationship", off}}}});
  ASSERT_EQ(set.status, 200) << set.body;
  const Answer created = call(main, "create_person_quick", {{"given", "Ada"}, {"surname", "Later"}, {"sex", "F"}});
  ASSERT_EQ(created.status, 200) << created.body;

  // The first person was there before numbering was switched on, the second was created after it;
  // both must come back with a number.
  for (const std::int64_t id : {ids[7], created.body.get<std::int64_t>()}) {
    const Answer person = call(other, "get_person", {{"id", id}});
    ASSERT_EQ(person.status, 200) << person.body;
    ASSERT_TRUE(person.body["auto_reference"].is_string()) << person.body["auto_reference"];
    EXPECT_TRUE(person.body["auto_reference"].get<std::string>().starts_with("P")) << person.body["auto_reference"];
  }
}

TEST_F(ReadsBesideMainThread, StoppingWithReadsInFlightEndsCleanlyAndLeavesTheTreeWhole) {
  std::atomic<bool> running{true};
  std::atomic<int> answered{0};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 8; ++reader) {
    readers.emplace_back([&, reader] {
      for (int i = 0; running; ++i) {
        // Even turns read one person, odd turns a page of the list. Reader 3 on turn 2 asks the
        // main window for ids[2]; reader 4 asks the other window.
        const Answer answer = i % 2 == 0 ? call(reader % 2 ? main : other, "get_person", {{"id", ids[i % ids.size()]}})
                                         : call(main, "list_persons", {{"query", ""}, {"limit", 50}, {"offset", i}});
        if (answer.status == 200) ++answered;
        // 503 and a refused connection are the answers of a closing program.
        else if (answer.status != 503 && answer.status != 0)
          ADD_FAILURE() << answer.status << " " << answer.body;
      }
    });
  }
  while (answered < 50) std::this_thread::sleep_for(5ms);

  // The readers keep calling through the stop and the close steps, and are told to end only
  // afterwards. The main thread is joined first, so no command runs on it while the close steps
  // work on the state.
  host->stop();
  main_thread.join();
  run_close_steps(state);
  running = false;
  for (auto& reader : readers) reader.join();
  state.windows.unregister_window(other.label);
  state.windows.unregister_window(main.label);

  // SQLite removes the log when the last connection to the file closes, so a leftover one shows
  // that a connection was still open.
  EXPECT_FALSE(fs::exists(tree.string() + "-wal")) << "a reader kept the log beside the closed tree";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(tree.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  // A sound database gives the single row "ok". The text belongs to the statement, so it is
  // compared before the statement is finalized.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

}  // namespace
}  // namespace qvl::app::host
