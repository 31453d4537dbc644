// The asynchronous commands over the real bridge on loopback: each answers
// its window with its result, its error text or null for a cancelled
// dialog, and sends its events; a dialog left waiting in one window holds up
// neither another window's commands nor the waiting window's event stream.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/windows.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Scripted answers, except that a dialog asked while the gate is shut waits
// until it opens, as a person who has not answered yet.
class GatedDialogs final : public DialogService {
 public:
  void shut() { set_open(false); }
  void open() { set_open(true); }
  void push(std::string answer) { script_.push(std::move(answer)); }
  // How many dialogs wait at the gate.
  int waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

  PathAnswer open_file(const FileDialogRequest& request) override {
    return pass([&] { return script_.open_file(request); });
  }
  PathAnswer save_file(const FileDialogRequest& request) override {
    return pass([&] { return script_.save_file(request); });
  }
  PathAnswer choose_folder(const FileDialogRequest& request) override {
    return pass([&] { return script_.choose_folder(request); });
  }
  std::expected<bool, std::string> message(const MessageRequest& request) override { return script_.message(request); }

 private:
  void set_open(bool open) {
    {
      std::lock_guard lock(mutex_);
      open_ = open;
    }
    changed_.notify_all();
  }
  template <class Answer>
  PathAnswer pass(Answer answer) {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.wait(lock, [this] { return open_; });
      --waiting_;
    }
    return answer();
  }

  ScriptedDialogs script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int waiting_ = 0;
};

class AsyncBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    WebHostHandlers handlers;
    handlers.invoke = [this](commands::CommandCall call) { return commands::invoke_handler(std::move(call), *app); };
    handlers.menu = [](std::string_view, std::string_view) {};
    handlers.closed = [this](std::string_view label) { window_closed(*app, label); };
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    WebHostOptions options;
    options.open_browser = false;
    options.dialogs = dialogs;
    host = std::make_unique<WebHost>(options, std::move(handlers));
    app.emplace(commands::AppHandle{state, *host});
    async.emplace();
    ASSERT_TRUE(host->start());
    main_thread = std::thread([this] { host->main_thread().run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", host->port());
    const std::string address = host->launch_address();
    auto launched = client->Get(address.substr(address.find("/launch/")).c_str());
    ASSERT_TRUE(launched);
    cookie = launched->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
  }
  void TearDown() override {
    dialogs->open();
    async->finish(std::cerr);
    host->stop();
    if (main_thread.joinable()) main_thread.join();
  }

  struct Answer {
    int status = 0;
    std::string body;
  };

  OpenedWindow open_page() {
    auto result = client->Post("/window", {{"Cookie", cookie}}, "{}", "application/json");
    EXPECT_TRUE(result && result->status == 200);
    if (!result) return {};
    auto parsed = nlohmann::json::parse(result->body);
    return {parsed["label"].get<std::string>(), parsed["token"].get<std::string>()};
  }

  // A call on a client of its own, so calls of several threads never share a
  // connection.
  Answer call(const OpenedWindow& window, const std::string& command,
              const nlohmann::json& args = nlohmann::json::object()) {
    httplib::Client own("127.0.0.1", host->port());
    own.set_read_timeout(120s);
    auto result = own.Post(("/ipc/" + command).c_str(), {{"Cookie", cookie}, {"Quorvel-Window", window.token}},
                           args.dump(), "application/json");
    if (!result) return {0, "no answer"};
    return {result->status, result->body};
  }

  // The events of one window, read on a thread of its own.
  class Stream {
   public:
    Stream(AsyncBridge& test, const OpenedWindow& window) {
      reader_ = std::thread([this, &test, token = window.token] {
        httplib::Client client("127.0.0.1", test.host->port());
        client.set_read_timeout(120s);
        client.Get(("/events?window=" + token).c_str(), {{"Cookie", test.cookie}},
                   [this](const char* data, std::size_t size) {
                     std::lock_guard lock(mutex_);
                     text_.append(data, size);
                     return !stop_;
                   });
      });
      EXPECT_TRUE(eventually([&] {
        test.host->emit_to(window.label, "ping", "null");
        return seen().find("event: ping") != std::string::npos;
      }));
    }
    ~Stream() {
      stop_ = true;
      if (reader_.joinable()) reader_.join();
    }
    std::string seen() {
      std::lock_guard lock(mutex_);
      return text_;
    }
    bool saw(const std::string& event) {
      return eventually([&] { return seen().find("event: " + event) != std::string::npos; });
    }

   private:
    std::thread reader_;
    std::mutex mutex_;
    std::string text_;
    std::atomic<bool> stop_{false};
  };

  template <class F>
  static bool eventually(F condition) {
    for (int i = 0; i < 2400; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(25ms);
    }
    return condition();
  }

  backup::testing::TempDir dir;
  AppState state;
  std::shared_ptr<GatedDialogs> dialogs = std::make_shared<GatedDialogs>();
  std::unique_ptr<WebHost> host;
  std::optional<commands::AppHandle> app;
  std::optional<commands::AsyncCommands> async;  // finished before the host stops
  std::thread main_thread;
  std::unique_ptr<httplib::Client> client;
  std::string cookie;
};

TEST_F(AsyncBridge, EachCommandAnswersItsWindowAndSendsItsEvents) {
  const auto main = open_page();
  Stream events(*this, main);
  const fs::path tree = dir / "Berg" / "Berg.qvl";
  ASSERT_EQ(call(main, "new_tree", {{"path", tree.string()}}).status, 200);

  dialogs->push("cancel");
  EXPECT_EQ(call(main, "choose_path", {{"kind", "gedcom"}, {"save", false}}).body, "null");
  dialogs->push((dir / "photos").string());
  EXPECT_EQ(call(main, "choose_folder").body, nlohmann::json((dir / "photos").string()).dump());
  dialogs->push("cancel");
  EXPECT_EQ(call(main, "choose_tree_path", {{"save", true}, {"defaultName", "Copy"}}).body, "null");
  const Answer unknown = call(main, "choose_path", {{"kind", "svg"}, {"save", false}});
  EXPECT_EQ(unknown.status, 422);
  EXPECT_EQ(unknown.body, R"("Unknown file category")");

  const fs::path photo = dir / "ann.png";
  std::ofstream(photo) << "PNG";
  const Answer added = call(main, "media_add", {{"sourcePath", photo.string()}, {"caption", "Ann"}});
  ASSERT_EQ(added.status, 200) << added.body;
  EXPECT_EQ(nlohmann::json::parse(added.body)["caption"], "Ann");
  EXPECT_TRUE(events.saw("tree-changed"));
  const Answer listed = call(main, "media_for", {{"target", {{"kind", "person"}, {"id", 1}}}});
  EXPECT_EQ(listed.body, "[]");

  const fs::path copy = dir / "Copy" / "Copy.qvl";
  const Answer saved = call(main, "save_tree_as", {{"destPath", copy.string()}});
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(nlohmann::json::parse(saved.body)["path"], copy.string());

  const Answer browsed = call(main, "tree_browser");
  ASSERT_EQ(browsed.status, 200) << browsed.body;
  EXPECT_EQ(nlohmann::json::parse(browsed.body)["entries"][0]["path"], copy.string());

  const Answer opened = call(main, "open_window", {{"sameTree", true}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  EXPECT_TRUE(nlohmann::json::parse(opened.body).get<std::string>().starts_with("tree-"));
  EXPECT_TRUE(events.saw("windows-changed"));

  const Answer faulty = call(main, "save_tree_as", {{"destPath", 7}});
  EXPECT_EQ(faulty.status, 422);
  EXPECT_EQ(nlohmann::json::parse(faulty.body),
            "invalid args `destPath` for command `save_tree_as`: invalid type: integer `7`, expected a string");
}

TEST_F(AsyncBridge, AWaitingDialogHoldsUpNoOtherWindow) {
  const auto waiting = open_page();
  const auto other = open_page();
  Stream waiting_events(*this, waiting);
  ASSERT_EQ(call(other, "new_tree", {{"path", (dir / "Other.qvl").string()}}).status, 200);

  dialogs->shut();
  std::vector<std::future<Answer>> dialogs_open;
  for (int i = 0; i < 8; ++i) {
    dialogs->push("cancel");
    dialogs_open.push_back(std::async(std::launch::async, [&] { return call(waiting, "choose_folder"); }));
  }
  ASSERT_TRUE(eventually([&] { return dialogs->waiting() == 8; }));

  // The other window's synchronous and asynchronous commands go on.
  const Answer info = call(other, "tree_info");
  EXPECT_EQ(info.status, 200) << info.body;
  EXPECT_EQ(nlohmann::json::parse(info.body)["path"], (dir / "Other.qvl").string());
  EXPECT_EQ(call(other, "media_for", {{"target", {{"kind", "person"}, {"id", 1}}}}).body, "[]");
  // The waiting window still hears its events.
  host->emit_to(waiting.label, "menu-command", R"("file-open")");
  EXPECT_TRUE(waiting_events.saw("menu-command"));

  dialogs->open();
  for (auto& answer : dialogs_open) EXPECT_EQ(answer.get().body, "null");
}

}  // namespace
}  // namespace qvl::app::host
