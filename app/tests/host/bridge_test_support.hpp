// The real web host on loopback with the worker pool behind it, for tests
// that drive the asynchronous commands through the bridge as a page does:
// pages (windows) of one browser session, calls on clients of their own,
// each window's event stream read on a thread, in-page menu items, and
// dialogs that can be held open as a person who has not answered yet.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "host/session_cookie.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/menu_events.hpp"
#include "qvl/app/shell/windows.hpp"

namespace qvl::app::host {

namespace bridge_testing {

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
  std::expected<bool, std::string> message(const MessageRequest& request) override {
    {
      std::lock_guard lock(mutex_);
      messages_.push_back(request.title + ": " + request.text);
    }
    return script_.message(request);
  }
  // As the program closes: every waiting dialog, and every later one, is
  // cancelled.
  void cancel_all() override {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    open();
  }
  // Each message shown so far, as "title: text".
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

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
      if (cancelled_) return std::optional<std::string>();
    }
    return answer();
  }

  ScriptedDialogs script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  bool cancelled_ = false;
  int waiting_ = 0;
  std::vector<std::string> messages_;
};

class AsyncBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    WebHostHandlers handlers;
    handlers.invoke = [this](commands::CommandCall call) { return commands::invoke_handler(std::move(call), *app); };
    handlers.menu = [this](std::string_view, std::string_view id) { on_menu_event(*app, id); };
    handlers.closed = [this](std::string_view label) { window_closed(*app, label); };
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    WebHostOptions options;
    options.open_browser = false;
    options.dialogs = dialogs;
    host = std::make_unique<WebHost>(options, std::move(handlers));
    app.emplace(commands::AppHandle{state, *host});
    async.emplace(pool);
    ASSERT_TRUE(host->start());
    main_thread = std::thread([this] { host->main_thread().run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", host->port());
    cookie = session_cookie(*client, host->launch_address());
    ASSERT_FALSE(cookie.empty());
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

  OpenedWindow open_page() { return open_page_window(*client, cookie); }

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

  // Chooses an in-page menu item in the window.
  int choose_menu_item(const OpenedWindow& window, const std::string& id) {
    auto result = client->Post("/menu", {{"Cookie", cookie}, {"Quorvel-Window", window.token}},
                               nlohmann::json{{"id", id}}.dump(), "application/json");
    return result ? result->status : 0;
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
  commands::WorkerPool pool;                     // the async commands' workers
  std::optional<commands::AsyncCommands> async;  // finished before the host stops
  std::thread main_thread;
  std::unique_ptr<httplib::Client> client;
  std::string cookie;
};

}  // namespace bridge_testing

}  // namespace qvl::app::host
