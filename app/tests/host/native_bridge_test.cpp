// The native host's bridge without a display: a fake web view hands it the
// requests its page would send through the program's scheme, tagged with
// its window, and reads the answers. Requests from elsewhere are refused;
// commands answer as on the web host; a window's calls keep their order; a
// page acts for its own window only; and events become the script the host
// evaluates in the page.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "qvl/app/host/assets.hpp"
#include "qvl/app/host/gtk_host.hpp"
#include "qvl/app/host/main_thread.hpp"
#include "qvl/app/host/native_bridge.hpp"
#include "qvl/app/host/system_fonts.hpp"

namespace qvl::app::host {
namespace {

using namespace std::chrono_literals;
using commands::CommandAnswer;
using commands::CommandCall;

// A request as a page sends it.
SchemeRequest request(std::string method, std::string uri, std::string body = {}) {
  SchemeRequest made;
  made.method = std::move(method);
  made.uri = std::move(uri);
  made.body = std::move(body);
  return made;
}

// Takes the request by value and hands it back, so a table row can set the origin inline. Requests
// built without it keep the origin a new SchemeRequest starts with.
SchemeRequest with_origin(SchemeRequest made, std::string origin) {
  made.origin = std::move(origin);
  return made;
}

// A window's web view as the bridge sees it: its label, and a page that
// sends requests and waits for their answers.
class FakeWebView {
 public:
  FakeWebView(NativeBridge& bridge, MainThread& main_thread, std::string label)
      : bridge_(bridge), main_thread_(main_thread), label_(std::move(label)) {}

  // Blocks the calling thread until the bridge answers. It must not be called on the thread that
  // runs main_thread_, since the posted task could then never run.
  SchemeResponse send(SchemeRequest sent) { return send_later(std::move(sent)).get(); }

  // Hands the request over on the main thread, as the web view does.
  std::future<SchemeResponse> send_later(SchemeRequest sent) {
    // Whatever window the request named is overwritten here, so the bridge sees the label of the
    // view and not a claim of the page.
    sent.window = label_;
    // The answer may come after the posted task has returned, so the promise is shared with the
    // callback. Sharing also keeps the callback copyable, which a captured std::promise would not.
    auto answer = std::make_shared<std::promise<SchemeResponse>>();
    auto future = answer->get_future();
    // The task keeps a pointer to this view, so a test must wait for the future before the view
    // goes out of scope. Tasks are posted in the order of the calls, which the ordering tests rely
    // on.
    main_thread_.post([this, sent = std::move(sent), answer]() mutable {
      // A second answer to the same request would make set_value throw, and a callback dropped
      // without an answer makes the future's get() throw a broken promise.
      bridge_.handle(std::move(sent), [answer](SchemeResponse response) { answer->set_value(std::move(response)); });
    });
    return future;
  }

  // The default body is an empty object because arguments that are no JSON object are refused with
  // 400.
  SchemeResponse call(std::string_view command, std::string body = "{}") {
    return send(request("POST", "quorvel://localhost/ipc/" + std::string(command), std::move(body)));
  }

 private:
  NativeBridge& bridge_;
  MainThread& main_thread_;
  std::string label_;
};

// Compares names exactly, including case, and returns the first match. A missing header gives an
// empty string.
std::string header_of(const SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return {};
}

// Runs a real bridge, main loop and worker pool around probe commands. The main loop has its own
// thread, so the test body can block on answers while the loop carries on.
class NativeBridgeTest : public ::testing::Test {
 protected:
  NativeBridgeTest() {
    WebHostHandlers handlers;
    handlers.invoke = [this](CommandCall call) { return invoke(std::move(call)); };
    // Only read_value is declared a read; the other probe commands count as changes.
    handlers.reads_only = [](std::string_view command) { return command == "read_value"; };
    handlers.menu = [this](std::string_view label, std::string_view id) {
      std::lock_guard lock(mutex_);
      menus_.push_back(std::string(label) + ":" + std::string(id));
    };
    // The bridge is built in the constructor body, once its handlers exist, and before the runner
    // thread starts the loop that will call it.
    bridge_.emplace(
        handlers, [this](std::function<void()> task) { main_thread_.post(std::move(task)); }, pool_);
    runner_ = std::thread([this] { main_thread_.run(); });
  }
  ~NativeBridgeTest() override {
    // The bridge stops while the main loop is still running, then the loop is told to quit, and
    // the join comes last because destroying a joinable std::thread ends the process. One test has
    // already stopped the bridge by then, so stop() must bear a second call.
    bridge_->stop();
    main_thread_.quit();
    runner_.join();
  }

  // The program's side: a few probe commands.
  bool invoke(CommandCall call) {
    if (call.command == "whoami") {
      call.responder.answer(CommandAnswer::json("\"" + call.window + "\""));
    } else if (call.command == "echo_bytes") {
      // Answers with the raw bytes followed by the text of the JSON arguments, so one body shows
      // that both parts arrived. A call without bytes gives the arguments alone.
      std::vector<std::uint8_t> bytes = call.arguments.bytes.value_or(std::vector<std::uint8_t>{});
      bytes.insert(bytes.end(), call.arguments.json.begin(), call.arguments.json.end());
      call.responder.answer(CommandAnswer::raw(std::move(bytes)));
    } else if (call.command == "fails") {
      call.responder.answer(CommandAnswer::error("Query returned no rows"));
    } else if (call.command == "slow_write") {
      // The sleep comes before the store, so a read that overtook this write would see 0 instead
      // of 1.
      std::this_thread::sleep_for(100ms);
      value_ = 1;
      call.responder.answer(CommandAnswer::json("null"));
    } else if (call.command == "read_value") {
      call.responder.answer(CommandAnswer::json(std::to_string(value_.load())));
    } else if (call.command == "answers_later") {
      // The answer comes from another thread after invoke has returned true. The thread owns the
      // responder and touches no member of the fixture, which it could outlive.
      std::thread([responder = std::move(call.responder)]() mutable {
        std::this_thread::sleep_for(20ms);
        responder.answer(CommandAnswer::json("\"later\""));
      }).detach();
    } else {
      call.responder.answer(CommandAnswer::error("Command " + call.command + " not found"));
      // Both this branch and "fails" answer with an error, but this one returns false. The tests
      // expect 404 here and 422 for "fails".
      return false;
    }
    return true;
  }

  MainThread main_thread_;
  commands::WorkerPool pool_;
  std::optional<NativeBridge> bridge_;
  std::thread runner_;
  // Atomic because the write and the read may run on different threads.
  std::atomic<int> value_{0};
  // Guards menus_, which the menu handler fills on the main thread and the test body reads on its
  // own.
  std::mutex mutex_;
  std::vector<std::string> menus_;
};

TEST_F(NativeBridgeTest, ThePageIsServedWithItsPolicyAndAnyOtherPathShowsItToo) {
  FakeWebView view(*bridge_, main_thread_, "main");
  for (const char* uri :
       {"quorvel://localhost/index.html", "quorvel://localhost/", "quorvel://localhost/no/such?x=1"}) {
    auto page = view.send(request("GET", uri));
    EXPECT_EQ(page.status, 200) << uri;
    EXPECT_EQ(page.content_type, media_type_for("/index.html")) << uri;
    EXPECT_NE(page.body.find("<div id=\"root\">"), std::string::npos) << uri;
    EXPECT_EQ(header_of(page, "Content-Security-Policy"), content_security_policy());
    EXPECT_EQ(header_of(page, "Cache-Control"), "no-store");
  }
}

TEST_F(NativeBridgeTest, AFallbackFontIsServedFromTheSystemByItsNameOnly) {
  FakeWebView view(*bridge_, main_thread_, "main");
  auto font = view.send(request("GET", "quorvel://localhost/system-fonts/NotoSansHebrew-Regular.ttf"));
  EXPECT_EQ(font.status, 200);
  EXPECT_EQ(font.content_type, "font/ttf");
  // Needs the font installed on the machine that runs the test: value() throws when the font could
  // not be read.
  EXPECT_EQ(font.body, read_system_font(*system_font_for("/system-fonts/NotoSansHebrew-Regular.ttf")).value());
  for (const char* uri :
       {"quorvel://localhost/system-fonts/../../etc/passwd", "quorvel://localhost/system-fonts/NoSuch.ttf"}) {
    // Under the font path an unknown name is a 404, unlike other unknown paths, which show the
    // page.
    EXPECT_EQ(view.send(request("GET", uri)).status, 404) << uri;
  }
}

TEST_F(NativeBridgeTest, RequestsFromElsewhereOrOfAnotherKindAreRefused) {
  FakeWebView view(*bridge_, main_thread_, "main");
  struct Case {
    SchemeRequest sent;
    int status;
  };
  // The rows cover a foreign host, a foreign scheme, two foreign origins (browsers send "null" for
  // an opaque one), a method the bridge does not take, and a POST to an unknown path, which gets
  // no page as a GET would.
  const std::vector<Case> cases = {
      {request("POST", "quorvel://elsewhere/ipc/whoami"), 403},
      {request("GET", "http://localhost/index.html"), 403},
      {with_origin(request("POST", "quorvel://localhost/ipc/whoami"), "https://example.org"), 403},
      {with_origin(request("POST", "quorvel://localhost/ipc/whoami"), "null"), 403},
      {request("PUT", "quorvel://localhost/ipc/whoami"), 405},
      {request("POST", "quorvel://localhost/events"), 404},
  };
  for (const auto& [sent, status] : cases) {
    auto answer = view.send(sent);
    EXPECT_EQ(answer.status, status) << sent.method << " " << sent.uri;
  }
  // The same call with the program's own origin passes, so naming an origin is not in itself a
  // reason for refusal.
  auto own = view.send(with_origin(request("POST", "quorvel://localhost/ipc/whoami"), "quorvel://localhost"));
  EXPECT_EQ(own.status, 200);
}

TEST_F(NativeBridgeTest, CommandsAnswerWithJsonBytesOrTheirErrorText) {
  FakeWebView view(*bridge_, main_thread_, "main");
  auto json = view.call("whoami");
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.content_type, "application/json");
  EXPECT_EQ(json.body, "\"main\"");

  // The length is given because the zero byte would otherwise end the string after one byte.
  auto byte_call = request("POST", "quorvel://localhost/ipc/echo_bytes", std::string("\x01\x00\x02", 3));
  byte_call.content_type = "application/octet-stream";
  // The body is taken up by the bytes, so the JSON arguments travel in a field of their own.
  byte_call.args = R"({"path":"a"})";
  auto bytes = view.send(byte_call);
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  // Three bytes plus the twelve characters of the arguments make 15.
  EXPECT_EQ(bytes.body, std::string("\x01\x00\x02{\"path\":\"a\"}", 15));

  auto failed = view.call("fails");
  EXPECT_EQ(failed.status, 422);
  EXPECT_EQ(failed.body, "\"Query returned no rows\"");
  auto unknown = view.call("no_such_command");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, "\"Command no_such_command not found\"");
  EXPECT_EQ(view.call("answers_later").body, "\"later\"");
}

// Arguments that are JSON but no object are a malformed call, refused with
// the command's name before any command sees them.
TEST_F(NativeBridgeTest, ArgumentsThatAreNoObjectAreRefusedWithTheCommandsName) {
  FakeWebView view(*bridge_, main_thread_, "main");
  for (const std::string body : {"null", "\"x\"", "123", "[]"}) {
    SCOPED_TRACE(body);
    auto refused = view.send(request("POST", "quorvel://localhost/ipc/whoami", body));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "\"invalid args for command `whoami`: the arguments must be a JSON object\"");
  }
  // With a byte body the object rule applies to args instead of the body.
  auto byte_call = request("POST", "quorvel://localhost/ipc/echo_bytes", std::string("\x01", 1));
  byte_call.content_type = "application/octet-stream";
  byte_call.args = "[]";
  EXPECT_EQ(view.send(byte_call).status, 400);
  EXPECT_EQ(view.call("whoami").status, 200);
}

TEST_F(NativeBridgeTest, APageActsForItsOwnWindowWhateverItSays) {
  FakeWebView main(*bridge_, main_thread_, "main");
  FakeWebView tree(*bridge_, main_thread_, "tree-1");
  // The body claims "main", yet the answer names the window that sent the request.
  auto opened = tree.send(request("POST", "quorvel://localhost/window", "{\"label\":\"main\"}"));
  EXPECT_EQ(opened.body, "{\"label\":\"tree-1\"}");
  EXPECT_EQ(tree.call("whoami").body, "\"tree-1\"");
  EXPECT_EQ(main.call("whoami").body, "\"main\"");

  EXPECT_EQ(tree.send(request("POST", "quorvel://localhost/menu", "{\"id\":\"edit-undo\"}")).status, 204);
  auto bad = tree.send(request("POST", "quorvel://localhost/menu", "{}"));
  EXPECT_EQ(bad.status, 422);
  EXPECT_EQ(bad.body, "\"missing field `id`\"");
  // The menu item ran on the main thread before the next call of its window.
  EXPECT_EQ(tree.call("whoami").status, 200);
  std::lock_guard lock(mutex_);
  // A single entry also shows that the request without an id never reached the menu handler.
  EXPECT_EQ(menus_, std::vector<std::string>{"tree-1:edit-undo"});
}

TEST_F(NativeBridgeTest, AReadWaitsForItsWindowsEarlierChange) {
  FakeWebView main(*bridge_, main_thread_, "main");
  auto write = main.send_later(request("POST", "quorvel://localhost/ipc/slow_write"));
  auto read = main.send_later(request("POST", "quorvel://localhost/ipc/read_value"));
  // "0" here would mean the read ran before the write had finished.
  EXPECT_EQ(read.get().body, "1");
  EXPECT_EQ(write.get().status, 200);
}

TEST_F(NativeBridgeTest, CallsStillWaitingWhenTheBridgeStopsAreRefused) {
  FakeWebView main(*bridge_, main_thread_, "main");
  auto write = main.send_later(request("POST", "quorvel://localhost/ipc/slow_write"));
  auto read = main.send_later(request("POST", "quorvel://localhost/ipc/read_value"));
  // Long enough for the write to start its 100 ms sleep, so at the stop the write is running and
  // the read is still waiting. The running write still gets its 200.
  std::this_thread::sleep_for(30ms);
  bridge_->stop();
  auto refused = read.get();
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, "\"Quorvel is closing\"");
  EXPECT_EQ(write.get().status, 200);
}

TEST_F(NativeBridgeTest, CallsWaitOnTheProgramsPoolAndAreRefusedOnceItHasShutDown) {
  FakeWebView main(*bridge_, main_thread_, "main");
  auto write = main.send_later(request("POST", "quorvel://localhost/ipc/slow_write"));
  auto read = main.send_later(request("POST", "quorvel://localhost/ipc/read_value"));
  // The read waits for the write's end on a worker of the program's pool,
  // not on threads of the bridge's own.
  bool seen_on_pool = false;
  // Polls because the waiting read is only visible while the write sleeps. The loop gives up after
  // 200 tries of about 1 ms each.
  for (int i = 0; i < 200 && !seen_on_pool; ++i) {
    for (const auto& name : pool_.pending_tasks()) seen_on_pool = seen_on_pool || name == "window call";
    if (!seen_on_pool) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(seen_on_pool);
  EXPECT_EQ(read.get().body, "1");
  EXPECT_EQ(write.get().status, 200);

  // Both earlier calls have been answered by now, so the shutdown affects only the requests that
  // follow.
  pool_.shutdown();
  for (const auto& refused :
       {main.call("whoami"), main.send(request("POST", "quorvel://localhost/menu", R"({"id":"edit-undo"})"))}) {
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "\"Quorvel is closing\"");
  }
  std::lock_guard lock(mutex_);
  EXPECT_TRUE(menus_.empty());
}

TEST(NativeEventScript, NamesTheEventAsAStringAndPassesThePayloadAsItsValue) {
  EXPECT_EQ(event_script("menu-command", R"({"window":"tree-1","id":"x"})"),
            R"(globalThis.__quorvelEvent?.("menu-command", {"window":"tree-1","id":"x"});)");
  // An empty payload becomes null, which keeps the script valid.
  EXPECT_EQ(event_script("windows-changed", ""), R"(globalThis.__quorvelEvent?.("windows-changed", null);)");
  EXPECT_EQ(event_script("a\"b</script>", "null"), R"(globalThis.__quorvelEvent?.("a\"b</script>", null);)");
}

// Without a display the program starts the web host instead (its browser
// tests run so).
TEST(NativeHost, WithoutADisplayThereIsNoDesktop) {
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the pointer from getenv.
  const std::string kept = display ? display : "";
  unsetenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string kept_wayland = wayland ? wayland : "";
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(display_available());
  // DISPLAY is still unset, so the Wayland variable alone must be enough.
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_TRUE(display_available());
  unsetenv("WAYLAND_DISPLAY");
  // The environment belongs to the whole process, so later tests need the old values back.
  if (!kept.empty()) setenv("DISPLAY", kept.c_str(), 1);
  if (!kept_wayland.empty()) setenv("WAYLAND_DISPLAY", kept_wayland.c_str(), 1);
}

}  // namespace
}  // namespace qvl::app::host
