// The web host over real HTTP on loopback: the request checks (cookie, Host,
// Origin, window token, size limit), the command bridge with JSON, byte and
// failing answers, large bodies and answers whole and an answer's memory
// left to the next, calls sent together on one connection, events reaching
// only their window, a stuck event reader holding up no one, a reload
// keeping its window, and the last window's close running the close backup.
#include "qvl/app/host/system_fonts.hpp"
#include "qvl/app/host/web_host.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/json/text_buffers.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using commands::CommandAnswer;
using commands::CommandCall;

// Waits, a bounded while, for a condition another thread makes true.
template <class F>
bool eventually(F condition) {
  for (int i = 0; i < 1200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(25ms);
  }
  return condition();
}

class WebHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebHostHandlers handlers;
    handlers.invoke = [this](CommandCall call) { return invoke(std::move(call)); };
    handlers.menu = [this](std::string_view label, std::string_view id) {
      std::lock_guard lock(mutex);
      menus.push_back(std::string(label) + " " + std::string(id));
    };
    handlers.closed = [this](std::string_view label) {
      window_closed(*app, label);
      std::lock_guard lock(mutex);
      closed.emplace_back(label);
    };
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    options.open_browser = false;
    options.close_grace = close_grace;
    host = std::make_unique<WebHost>(options, std::move(handlers));
    app.emplace(commands::AppHandle{state, *host});
    ASSERT_TRUE(host->start());
    main_thread = std::thread([this] { host->main_thread().run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", host->port());
    client->set_tcp_nodelay(true);
    // A busy machine may take longer than the library's 5 s to answer.
    client->set_read_timeout(60s);
    cookie = launch();
  }
  void TearDown() override {
    *release_held = true;
    // A kept connection would hold the host's stop for its idle timeout.
    client->stop();
    host->stop();
    if (main_thread.joinable()) main_thread.join();
  }

  // A few commands of the test's own, so the bridge is seen answering each
  // way; every other name goes to the program's dispatcher.
  bool invoke(CommandCall call) {
    if (call.command == "echo") {
      call.responder.answer(
          CommandAnswer::json("{\"window\":\"" + call.window + "\",\"args\":" + call.arguments.json + "}"));
      return true;
    }
    if (call.command == "refuse") {
      call.responder.answer(CommandAnswer::error("no tree is open"));
      return true;
    }
    if (call.command == "reverse") {
      auto bytes = call.arguments.bytes.value_or(std::vector<std::uint8_t>{});
      std::ranges::reverse(bytes);
      bytes.insert(bytes.begin(), call.arguments.json.begin(), call.arguments.json.end());
      call.responder.answer(CommandAnswer::raw(std::move(bytes)));
      return true;
    }
    if (call.command == "large") {
      // A text of a few megabytes written the way a large result is.
      std::string text = json::text_buffer(large_answer_bytes + 2);
      text += '"';
      constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
      while (text.size() + letters.size() <= large_answer_bytes + 1) text += letters;
      text.append(letters.substr(0, large_answer_bytes + 1 - text.size()));
      text += '"';
      {
        std::lock_guard lock(mutex);
        large_memory.push_back(text.data());
      }
      call.responder.answer(CommandAnswer::json(std::move(text)));
      return true;
    }
    if (call.command == "held") {
      // Answered once the test lets it go, from another thread, so the
      // main thread stays free meanwhile.
      ++held_calls;
      std::thread([release = release_held, responder = std::move(call.responder)]() mutable {
        while (!*release) std::this_thread::sleep_for(5ms);
        responder.answer(CommandAnswer::json("\"released\""));
      }).detach();
      return true;
    }
    if (call.command == "size") {
      ++sized_calls;
      const std::size_t size = call.arguments.bytes ? call.arguments.bytes->size() : call.arguments.json.size();
      call.responder.answer(CommandAnswer::json(std::to_string(size)));
      return true;
    }
    if (call.command == "later") {
      // Answered from another thread, as an asynchronous command is.
      std::thread([responder = std::move(call.responder)]() mutable {
        std::this_thread::sleep_for(20ms);
        responder.answer(CommandAnswer::json("\"done\""));
      }).detach();
      return true;
    }
    return commands::invoke_handler(std::move(call), *app);
  }

  std::string launch() {
    const std::string address = host->launch_address();
    auto result = client->Get(address.substr(address.find("/launch/")).c_str());
    EXPECT_TRUE(result);
    if (!result) return {};
    // Forwarded to the front end by the page itself (see the host).
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->body.find(R"(<meta http-equiv="refresh" content="0;url=/">)"), std::string::npos);
    const std::string set_cookie = result->get_header_value("Set-Cookie");
    EXPECT_NE(set_cookie.find("; HttpOnly; SameSite=Strict; Path=/"), std::string::npos) << set_cookie;
    return set_cookie.substr(0, set_cookie.find(';'));
  }

  httplib::Headers with_cookie(httplib::Headers headers = {}) {
    headers.emplace("Cookie", cookie);
    return headers;
  }

  OpenedWindow open_window(const std::string& body = "{}") {
    auto result = client->Post("/window", with_cookie(), body, "application/json");
    EXPECT_TRUE(result && result->status == 200);
    if (!result) return {};
    auto parsed = nlohmann::json::parse(result->body);
    return {parsed["label"].get<std::string>(), parsed["token"].get<std::string>()};
  }

  httplib::Result call(const OpenedWindow& window, const std::string& command, const std::string& body = "{}") {
    return client->Post(("/ipc/" + command).c_str(), with_cookie({{"Quorvel-Window", window.token}}), body,
                        "application/json");
  }

  // An event stream read on a thread of its own until the test ends it.
  struct Stream {
    std::thread reader;
    std::mutex mutex;
    std::string text;
    std::atomic<bool> stop{false};

    std::string seen() {
      std::lock_guard lock(mutex);
      return text;
    }
    void end() {
      stop = true;
      if (reader.joinable()) reader.join();
    }
    ~Stream() { end(); }
  };

  std::unique_ptr<Stream> open_stream(const OpenedWindow& window) {
    auto stream = std::make_unique<Stream>();
    stream->reader = std::thread([this, token = window.token, raw = stream.get()] {
      httplib::Client reader("127.0.0.1", host->port());
      reader.set_read_timeout(10s);
      reader.Get(("/events?window=" + token).c_str(), with_cookie(), [raw](const char* data, std::size_t length) {
        std::lock_guard lock(raw->mutex);
        raw->text.append(data, length);
        return !raw->stop;
      });
    });
    // Connected once an event sent now arrives.
    EXPECT_TRUE(eventually([&] {
      host->emit_to(window.label, "ping", "null");
      return stream->seen().find("event: ping") != std::string::npos;
    }));
    return stream;
  }

  // A bare connection to the host, for requests no client library sends;
  // -1 when it cannot be made.
  int connect_raw() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(host->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
  }

  std::vector<std::string> closed_windows() {
    std::lock_guard lock(mutex);
    return closed;
  }

  // Short, so the closing tests need not wait out a page's real grace.
  std::chrono::milliseconds close_grace = 300ms;
  WebHostOptions options;  // as a derived fixture sets them, then as started
  std::atomic<int> held_calls{0};
  // Shared with the threads of "held" calls, which may outlive the test.
  std::shared_ptr<std::atomic<bool>> release_held = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int> sized_calls{0};
  AppState state;
  std::unique_ptr<WebHost> host;
  std::optional<commands::AppHandle> app;
  std::thread main_thread;
  std::unique_ptr<httplib::Client> client;
  std::string cookie;
  std::mutex mutex;
  std::vector<std::string> menus;
  std::vector<std::string> closed;
  static constexpr std::size_t large_answer_bytes = std::size_t{3} << 19;
  std::vector<const char*> large_memory;  // where each large answer was written
};

TEST_F(WebHostTest, RequestsWithoutTheSessionOrFromElsewhereAreRefused) {
  const auto window = open_window();
  const std::string port = std::to_string(host->port());
  const std::string launch_path = host->launch_address().substr(host->launch_address().find("/launch/"));
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"page without cookie", "GET", "/", {}, 403},
      {"launch with a wrong secret", "GET", "/launch/00", {}, 403},
      {"launch address used again", "GET", launch_path, {}, 403},
      {"command without cookie", "POST", "/ipc/echo", {{"Quorvel-Window", window.token}}, 403},
      {"wrong cookie", "GET", "/", {{"Cookie", "quorvel_session=00"}}, 403},
      {"foreign Host", "GET", "/", with_cookie({{"Host", "evil.example:" + port}}), 403},
      {"Host of another port", "GET", "/", with_cookie({{"Host", "127.0.0.1:1"}}), 403},
      {"foreign Origin", "POST", "/ipc/echo",
       with_cookie({{"Origin", "http://evil.example"}, {"Quorvel-Window", window.token}}), 403},
      {"forged window token", "POST", "/ipc/echo", with_cookie({{"Quorvel-Window", std::string(32, 'a')}}), 403},
      {"no window token", "POST", "/ipc/echo", with_cookie(), 403},
      {"events of a forged token", "GET", "/events?window=" + std::string(32, 'b'), with_cookie(), 403},
      {"menu of a forged token", "POST", "/menu", with_cookie({{"Quorvel-Window", "x"}}), 403},
      {"own Origin", "POST", "/ipc/echo",
       with_cookie({{"Origin", "http://127.0.0.1:" + port}, {"Quorvel-Window", window.token}}), 200},
      {"localhost as Host", "GET", "/", with_cookie({{"Host", "localhost:" + port}}), 200},
  };
  for (const auto& c : cases) {
    auto result = std::string_view(c.method) == "GET"
                      ? client->Get(c.path.c_str(), c.headers)
                      : client->Post(c.path.c_str(), c.headers, "{}", "application/json");
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin")) << c.name;
    EXPECT_EQ(result->get_header_value("Content-Security-Policy"), content_security_policy()) << c.name;
  }
}

TEST_F(WebHostTest, AFallbackFontIsServedFromTheSystemByItsNameOnlyAndWithTheSession) {
  auto font = client->Get("/system-fonts/NotoSansHebrew-Regular.ttf", with_cookie());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->status, 200);
  EXPECT_EQ(font->get_header_value("Content-Type"), "font/ttf");
  EXPECT_EQ(font->body, read_system_font(*system_font_for("/system-fonts/NotoSansHebrew-Regular.ttf")).value());
  for (const char* path :
       {"/system-fonts/../../etc/passwd", "/system-fonts/%2e%2e/%2e%2e/etc/passwd", "/system-fonts/NoSuch.ttf"}) {
    auto refused = client->Get(path, with_cookie());
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
  auto without_session = client->Get("/system-fonts/NotoSansHebrew-Regular.ttf");
  ASSERT_TRUE(without_session);
  EXPECT_EQ(without_session->status, 403);
}

TEST_F(WebHostTest, AnOversizedRequestIsRefusedBeforeItsBodyIsSent) {
  // A raw socket: the header promises 400 MiB that never come, so only an
  // answer given before reading the body arrives at all.
  const int fd = connect_raw();
  ASSERT_GE(fd, 0);
  const std::string request = "POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) +
                              "\r\nCookie: " + cookie + "\r\nContent-Length: 419430400\r\n\r\n";
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  char buffer[256] = {};
  const ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  ASSERT_GT(got, 0);
  EXPECT_TRUE(std::string_view(buffer).starts_with("HTTP/1.1 413")) << buffer;
}

TEST_F(WebHostTest, CommandsAnswerWithJsonBytesOrTheirErrorText) {
  const auto main = open_window();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.token.size(), 32u);
  const auto second = open_window();
  EXPECT_EQ(second.label, "tree-1");

  // The window is the token's, whatever the page claims.
  auto echoed = call(second, "echo", R"({"window":"main"})");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->status, 200);
  EXPECT_EQ(echoed->body, R"({"window":"tree-1","args":{"window":"main"}})");
  EXPECT_EQ(echoed->get_header_value("Content-Type"), "application/json");

  auto refused = call(main, "refuse");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  EXPECT_EQ(refused->body, "\"no tree is open\"");

  auto unknown = call(main, "no_such_command");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(unknown->body, "\"Command no_such_command not found\"");

  auto later = call(main, "later");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->status, 200);
  EXPECT_EQ(later->body, "\"done\"");

  const std::string bytes("\x00\x01\xff", 3);
  auto reversed =
      client->Post("/ipc/reverse", with_cookie({{"Quorvel-Window", main.token}, {"Quorvel-Args", R"({"n":1})"}}), bytes,
                   "application/octet-stream");
  ASSERT_TRUE(reversed);
  EXPECT_EQ(reversed->status, 200);
  EXPECT_EQ(reversed->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(reversed->body, std::string(R"({"n":1})") + std::string("\xff\x01\x00", 3));
}

// Arguments that are JSON but no object are a malformed call, refused with
// the command's name; they never run as a call without arguments.
TEST_F(WebHostTest, ArgumentsThatAreNoObjectAreRefusedWithTheCommandsName) {
  const auto main = open_window();
  const std::string refusal = "\"invalid args for command `echo`: the arguments must be a JSON object\"";
  for (const std::string body : {"null", "\"x\"", "123", "[]", " [{}] "}) {
    SCOPED_TRACE(body);
    auto refused = call(main, "echo", body);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->body, refusal);
  }
  auto bytes = client->Post("/ipc/echo", with_cookie({{"Quorvel-Window", main.token}, {"Quorvel-Args", "true"}}),
                            std::string("\x01", 1), "application/octet-stream");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->status, 400);
  EXPECT_EQ(bytes->body, refusal);
  auto none = call(main, "echo", "");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 200);
}

TEST_F(WebHostTest, ALargeAnswerArrivesWholeAndLeavesItsMemoryToTheNext) {
  const auto main = open_window();
  // One kept connection: each answer is sent in full before the next call
  // is read.
  client->set_keep_alive(true);
  while (json::kept_text_bytes() > 0) json::text_buffer(json::kept_text_min_bytes);
  for (int round = 0; round < 2; ++round) {
    auto answered = call(main, "large");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    ASSERT_EQ(answered->body.size(), large_answer_bytes + 2);
    EXPECT_EQ(answered->body.front(), '"');
    EXPECT_EQ(answered->body.back(), '"');
    for (std::size_t i = 0; i < large_answer_bytes; i += 4099)
      ASSERT_EQ(answered->body[i + 1], static_cast<char>('a' + i % 26)) << i;
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(large_memory.size(), 2u);
  EXPECT_EQ(large_memory[1], large_memory[0]);
}

TEST_F(WebHostTest, LargeCallBodiesArriveWholeAndARefusedCallKeepsItsConnectionInStep) {
  const auto main = open_window();
  client->set_keep_alive(true);
  std::string bytes(std::size_t{3} << 19, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  auto reversed = client->Post("/ipc/reverse", with_cookie({{"Quorvel-Window", main.token}, {"Quorvel-Args", "{}"}}),
                               bytes, "application/octet-stream");
  ASSERT_TRUE(reversed);
  EXPECT_EQ(reversed->status, 200);
  std::ranges::reverse(bytes);
  EXPECT_TRUE(reversed->body == "{}" + bytes);

  const std::string args = R"({"text":")" + std::string(std::size_t{1} << 18, 'x') + R"("})";
  // Each refusal comes before the body would be of use; the body is still
  // read, so the next call on the same connection is understood.
  for (const std::string& token : {std::string("not-a-window"), main.token}) {
    auto echoed = client->Post("/ipc/echo", with_cookie({{"Quorvel-Window", token}}), args, "application/json");
    ASSERT_TRUE(echoed);
    if (token == main.token) {
      EXPECT_EQ(echoed->status, 200);
      EXPECT_TRUE(echoed->body == R"({"window":"main","args":)" + args + "}");
    } else {
      EXPECT_EQ(echoed->status, 403);
    }
  }
}

TEST_F(WebHostTest, CallsSentTogetherOnOneConnectionAreEachAnsweredInTurn) {
  const auto main = open_window();
  const int fd = connect_raw();
  ASSERT_GE(fd, 0);
  // Three calls in one write: what one receive takes beyond the first call
  // is the start of the next, and must be kept for it.
  std::string calls;
  for (int n = 1; n <= 3; ++n) {
    const std::string args = "{\"n\":" + std::to_string(n) + "}";
    calls += "POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) + "\r\nCookie: " + cookie +
             "\r\nQuorvel-Window: " + main.token +
             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(args.size()) + "\r\n\r\n" + args;
  }
  ASSERT_EQ(write(fd, calls.data(), calls.size()), static_cast<ssize_t>(calls.size()));
  const std::string last = R"({"window":"main","args":{"n":3}})";
  std::string answers;
  char buffer[4096];
  while (answers.find(last) == std::string::npos) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  const auto first = answers.find(R"({"window":"main","args":{"n":1}})");
  const auto second = answers.find(R"({"window":"main","args":{"n":2}})");
  const auto third = answers.find(last);
  ASSERT_NE(third, std::string::npos) << answers;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
}

TEST_F(WebHostTest, EventsReachOnlyTheWindowsTheyAreFor) {
  const auto main = open_window();
  const auto other = open_window();
  auto main_stream = open_stream(main);
  auto other_stream = open_stream(other);

  host->emit_to(other.label, "menu-command", R"({"window":"tree-1","id":"x"})");
  host->emit_to(main.label, "tree-changed", R"({"windows":["main"]})");
  host->emit_all("windows-changed", "null");
  ASSERT_TRUE(eventually([&] { return main_stream->seen().find("windows-changed") != std::string::npos; }));
  ASSERT_TRUE(eventually([&] { return other_stream->seen().find("windows-changed") != std::string::npos; }));

  const std::string main_seen = main_stream->seen();
  EXPECT_NE(main_seen.find("event: tree-changed\ndata: {\"windows\":[\"main\"]}\n\n"), std::string::npos) << main_seen;
  EXPECT_EQ(main_seen.find("menu-command"), std::string::npos) << main_seen;
  EXPECT_EQ(other_stream->seen().find("tree-changed"), std::string::npos);

  // An in-page menu item reaches the program with the posting window.
  auto posted = client->Post("/menu", with_cookie({{"Quorvel-Window", other.token}}), R"({"id":"view-people"})",
                             "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 204);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return !menus.empty();
  }));
  EXPECT_EQ(menus, std::vector<std::string>{"tree-1 view-people"});
}

TEST_F(WebHostTest, AReloadKeepsItsWindowAndAPageThatStaysAwayIsClosed) {
  const auto main = open_window();
  const auto other = open_window();
  auto old_stream = open_stream(main);
  auto other_stream = open_stream(other);

  // A reload: the leaving page's beacon, the new page presenting the same
  // token and connecting, then the old stream going.
  auto beacon = client->Post(("/window/close?window=" + main.token).c_str(), with_cookie(), "", "text/plain");
  ASSERT_TRUE(beacon);
  EXPECT_EQ(beacon->status, 204);
  const auto reloaded = open_window(R"({"token":")" + main.token + "\"}");
  EXPECT_EQ(reloaded.label, "main");
  EXPECT_EQ(reloaded.token, main.token);
  auto new_stream = open_stream(reloaded);
  old_stream->end();

  // The other page goes away for good.
  other_stream->end();
  ASSERT_TRUE(eventually([&] { return closed_windows() == std::vector<std::string>{"tree-1"}; }));
  EXPECT_TRUE(host->has_window("main"));
  EXPECT_FALSE(host->has_window("tree-1"));
  EXPECT_EQ(call(other, "echo")->status, 403);
  EXPECT_EQ(call(main, "echo")->status, 200);
}

// A page whose event stream was let go for falling behind connects again
// within its window's grace; the test's readers never do, so the grace
// stands in for that: long enough that the window outlives a reader the
// flood overran on a busy machine.
class WebHostFloodTest : public WebHostTest {
 protected:
  WebHostFloodTest() { close_grace = 60s; }
};

TEST_F(WebHostFloodTest, AReaderThatNeverReadsHoldsUpNoCallAndNoOtherStream) {
  const auto stuck = open_window();
  const auto other = open_window();
  // The stuck page: asks for its events and never reads a byte of them.
  const int fd = connect_raw();
  ASSERT_GE(fd, 0);
  const std::string request = "GET /events?window=" + stuck.token +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) + "\r\nCookie: " + cookie +
                              "\r\n\r\n";
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  auto other_stream = open_stream(other);

  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    const std::string payload = "\"" + std::string(4096, 'x') + "\"";
    for (int i = 0; i < 4000 && flooding; ++i) host->emit_all("tree-changed", payload);
  });
  constexpr int clients = 16;
  constexpr int calls = 40;
  std::atomic<int> answered{0};
  // What the calls that went wrong got, so that a failure says how.
  std::mutex failures_mutex;
  std::vector<std::string> failures;
  std::vector<std::thread> callers;
  for (int c = 0; c < clients; ++c) {
    callers.emplace_back([&, c] {
      httplib::Client caller("127.0.0.1", host->port());
      caller.set_tcp_nodelay(true);
      // A call held up behind the stuck reader would never be answered; a
      // call that is merely slow on a busy machine is not lost.
      caller.set_read_timeout(60s);
      for (int i = 0; i < calls; ++i) {
        const std::string args = "{\"n\":" + std::to_string(c * 1000 + i) + "}";
        auto result =
            caller.Post("/ipc/echo", with_cookie({{"Quorvel-Window", other.token}}), args, "application/json");
        if (result && result->status == 200 && result->body == R"({"window":"tree-1","args":)" + args + "}") {
          ++answered;
          continue;
        }
        const std::lock_guard lock(failures_mutex);
        failures.push_back(result ? std::to_string(result->status) + " " + result->body.substr(0, 120)
                                  : "transport error " + httplib::to_string(result.error()));
      }
    });
  }
  for (auto& caller : callers) caller.join();
  flooding = false;
  flood.join();
  EXPECT_EQ(answered, clients * calls) << "every call answered with its own answer; first failure: "
                                       << (failures.empty() ? std::string("none") : failures.front());
  // A reader that fell a whole queue behind the flood is let go, as a page
  // that reconnects would be; either way the window's events still arrive.
  auto fresh_stream = open_stream(other);
  host->emit_to(other.label, "windows-changed", "null");
  EXPECT_TRUE(eventually([&] { return fresh_stream->seen().find("windows-changed") != std::string::npos; }));
  close(fd);
}

TEST_F(WebHostTest, TheLastWindowsCloseRunsTheCloseBackup) {
  backup::testing::TempDir dir;
  const fs::path tree = dir / "Smith" / "Smith.qvl";
  fs::create_directories(tree.parent_path());
  app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "appdata"; });
  app::testing::open_in_window(state, "main", backup::testing::make_tree(tree), tree);

  const auto main = open_window();
  ASSERT_EQ(main.label, "main");
  auto stream = open_stream(main);
  ASSERT_TRUE(client->Post(("/window/close?window=" + main.token).c_str(), with_cookie(), "", "text/plain"));
  stream->end();
  ASSERT_TRUE(eventually([&] { return closed_windows() == std::vector<std::string>{"main"}; }));
  EXPECT_TRUE(host->window_labels().empty());
  EXPECT_EQ(backup::testing::folder_names(tree.parent_path() / "backups").size(), 1u);
  EXPECT_TRUE(state.windows.registered_window_labels().empty());
}

// Connections that send their request head a byte at a time, as a
// slow-loris attack does, hold no worker: the page's calls are answered
// beside more of them than the host has workers.
TEST_F(WebHostTest, HalfOpenConnectionsHoldUpNoCall) {
  const auto main = open_window();
  // The slowest of 40 calls, each on a connection of its own.
  auto slowest_call = [&] {
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 40; ++i) {
      httplib::Client fresh("127.0.0.1", host->port());
      // Far above any answer's time: a call held up never gets one.
      fresh.set_read_timeout(10s);
      const auto asked = std::chrono::steady_clock::now();
      auto answered = fresh.Post("/ipc/echo", with_cookie({{"Quorvel-Window", main.token}}), "{}", "application/json");
      slowest = std::max(slowest, std::chrono::steady_clock::now() - asked);
      EXPECT_TRUE(answered) << "call " << i << ": " << httplib::to_string(answered.error());
      if (!answered) break;
      EXPECT_EQ(answered->status, 200);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(slowest);
  };
  const auto floor = slowest_call();

  // Two descriptors a connection, client and host side, in this process.
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  constexpr int half_open = 400;
  std::vector<int> slow;
  const std::string begun = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) + "\r\n";
  for (int i = 0; i < half_open; ++i) {
    const int fd = connect_raw();
    ASSERT_GE(fd, 0) << i;
    ASSERT_EQ(send(fd, begun.data(), begun.size(), MSG_NOSIGNAL), static_cast<ssize_t>(begun.size()));
    slow.push_back(fd);
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      for (const int fd : slow) (void)send(fd, "X", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(200ms);
    }
  });
  const auto beside = slowest_call();
  trickling = false;
  trickle.join();
  for (const int fd : slow) close(fd);
  std::cout << "slowest of 40 calls beside " << half_open << " half-open connections: " << beside.count()
            << " ms; alone (floor): " << floor.count() << " ms\n";
}

// A head has a short while to arrive; a test cannot wait out the real one.
class WebHostHeadLimitTest : public WebHostTest {
 protected:
  WebHostHeadLimitTest() { options.head_time_limit = 300ms; }
};

TEST_F(WebHostHeadLimitTest, AHeadThatTakesTooLongOrGrowsTooLargeIsRefused) {
  // A byte every 50 ms: the connection is closed once its head's time is up.
  const int trickling = connect_raw();
  ASSERT_GE(trickling, 0);
  const std::string begun = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) + "\r\n";
  ASSERT_EQ(send(trickling, begun.data(), begun.size(), MSG_NOSIGNAL), static_cast<ssize_t>(begun.size()));
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    std::this_thread::sleep_for(50ms);
    pollfd entry{trickling, POLLIN, 0};
    char byte = 0;
    closed = send(trickling, "X", 1, MSG_NOSIGNAL) < 0 || (poll(&entry, 1, 0) > 0 && recv(trickling, &byte, 1, 0) <= 0);
  }
  close(trickling);
  EXPECT_TRUE(closed) << "a head that never ends keeps its connection";

  // A head that passes the largest size, sent whole: answered 431.
  const int large = connect_raw();
  ASSERT_GE(large, 0);
  std::string head = begun + "X-Large: ";
  head.resize(max_head_bytes, 'a');
  ASSERT_EQ(send(large, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  char answer[64] = {};
  ASSERT_GT(recv(large, answer, sizeof answer - 1, 0), 0);
  close(large);
  EXPECT_TRUE(std::string_view(answer).starts_with("HTTP/1.1 431")) << answer;

  // A head sent in time is served as ever.
  auto page = client->Get("/", with_cookie());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

// A call whose head is whole but whose body trickles in waits beside the
// workers, under the head's time limit: 300 of them from the session's own
// client hold up no other call, and each is closed once its time is up.
TEST_F(WebHostHeadLimitTest, SlowCallBodiesHoldUpNoCallAndRunOutOfTime) {
  const auto main = open_window();
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  const std::string head = "POST /ipc/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) +
                           "\r\nCookie: " + cookie + "\r\nQuorvel-Window: " + main.token +
                           "\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{";
  std::vector<int> slow;
  for (int i = 0; i < 300; ++i) {
    const int fd = connect_raw();
    ASSERT_GE(fd, 0) << i;
    ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    slow.push_back(fd);
  }
  for (int i = 0; i < 4; ++i) {
    httplib::Client fresh("127.0.0.1", host->port());
    fresh.set_read_timeout(10s);
    auto answered = fresh.Post("/ipc/echo", with_cookie({{"Quorvel-Window", main.token}}), "{}", "application/json");
    ASSERT_TRUE(answered) << "call " << i << ": " << httplib::to_string(answered.error());
    EXPECT_EQ(answered->status, 200);
  }
  // The bodies never end: every connection is closed, none answered.
  for (const int fd : slow) {
    pollfd entry{fd, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 10'000), 1);
    char byte = 0;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    close(fd);
  }
  // A body too large to wait for beside the workers, sent a byte at a
  // time, gives its worker back once its time is up (a second for its MiB).
  const int large = connect_raw();
  ASSERT_GE(large, 0);
  std::string large_head = head;
  large_head.replace(large_head.find("Content-Length: 64"), 18, "Content-Length: 1048576");
  ASSERT_EQ(send(large, large_head.data(), large_head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(large_head.size()));
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    pollfd entry{large, POLLIN, 0};
    ended = send(large, "1", 1, MSG_NOSIGNAL) < 0 || poll(&entry, 1, 50) > 0;
  }
  close(large);
  EXPECT_TRUE(ended) << "a trickling large body keeps its worker";
}

// Small limits, so the tests need not send hundreds of megabytes.
class WebHostSmallLimitsTest : public WebHostTest {
 protected:
  WebHostSmallLimitsTest() {
    options.max_request_bytes = std::size_t{1} << 20;
    options.max_request_bytes_held = std::size_t{3} << 19;
  }

  // What a raw connection answers to `request` followed by `chunks`
  // pieces of 64 KiB in chunked framing, sent while the answer is read.
  std::string answer_to_chunked(const std::string& request, int chunks) {
    const int fd = connect_raw();
    EXPECT_GE(fd, 0);
    if (fd < 0) return {};
    std::thread writer([&] {
      if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return;
      const std::string chunk = "10000\r\n" + std::string(std::size_t{1} << 16, 'x') + "\r\n";
      for (int i = 0; i < chunks; ++i)
        if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) return;
      (void)send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    });
    std::string answer;
    char buffer[4096];
    for (ssize_t got = 0; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
    writer.join();
    close(fd);
    return answer;
  }

  std::string head(const std::string& method, const std::string& path, const std::string& token) {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host->port()) +
           "\r\nCookie: " + cookie + "\r\nQuorvel-Window: " + token +
           "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  }
};

TEST_F(WebHostSmallLimitsTest, ABodyIsCappedWhileItIsReadWhateverItsFraming) {
  const auto main = open_window();
  // A chunked call twice the largest: 413 and closed once the cap is
  // passed (the read ends only when the host closes), the command never run.
  const std::string refused = answer_to_chunked(head("POST", "/ipc/size", main.token), 32);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 413")) << refused.substr(0, 200);
  EXPECT_EQ(sized_calls, 0);
  // A chunked body within the cap arrives whole.
  const std::string taken = answer_to_chunked(head("POST", "/ipc/size", main.token), 8);
  EXPECT_TRUE(taken.starts_with("HTTP/1.1 200")) << taken.substr(0, 200);
  EXPECT_NE(taken.find("\r\n\r\n524288"), std::string::npos) << taken.substr(0, 400);
  // The requests that are not calls take a few bytes only; a method with no
  // route is refused before its body, which httplib would read whole.
  EXPECT_TRUE(answer_to_chunked(head("POST", "/menu", main.token), 2).starts_with("HTTP/1.1 413"));
  EXPECT_TRUE(answer_to_chunked(head("POST", "/window", main.token), 2).starts_with("HTTP/1.1 413"));
  EXPECT_TRUE(answer_to_chunked(head("PUT", "/ipc/size", main.token), 2).starts_with("HTTP/1.1 405"));
}

TEST_F(WebHostSmallLimitsTest, CallBodiesBeyondTheTotalHeldWaitForTheirTurn) {
  const auto main = open_window();
  const auto other = open_window();
  const std::string body(std::size_t{800} << 10, 'b');
  auto post = [&](const OpenedWindow& window, const std::string& command) {
    httplib::Client own("127.0.0.1", host->port());
    own.set_read_timeout(60s);
    auto result = own.Post(("/ipc/" + command).c_str(), with_cookie({{"Quorvel-Window", window.token}}), body,
                           "application/octet-stream");
    return result ? result->status : 0;
  };
  std::atomic<int> first_status{0};
  std::thread first([&] { first_status = post(main, "held"); });
  ASSERT_TRUE(eventually([&] { return held_calls == 1; }));
  std::atomic<int> second_status{0};
  std::thread second([&] { second_status = post(other, "size"); });
  // Both bodies together are more than the host holds: the second is not
  // read, nor its command run, while the first call holds its body.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(sized_calls, 0);
  *release_held = true;
  first.join();
  second.join();
  EXPECT_EQ(first_status, 200);
  EXPECT_EQ(second_status, 200);
  EXPECT_EQ(sized_calls, 1);
}

TEST_F(WebHostTest, TheLaunchPageIsTheUsersAloneAndGoesWithTheHost) {
  auto page = host->write_launch_page();
  ASSERT_TRUE(page) << page.error();
  struct stat file {};
  ASSERT_EQ(lstat(page->c_str(), &file), 0);
  EXPECT_TRUE(S_ISREG(file.st_mode));
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  struct stat folder {};
  ASSERT_EQ(stat(page->parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 077, 0u) << page->parent_path();
  std::ifstream in(*page);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("content=\"0;url=" + host->launch_address() + "\""), std::string::npos) << text;
  host->stop();
  EXPECT_FALSE(fs::exists(*page));
}

TEST(WebHostPort, ThePortIsKeptFromRunToRunAndANewOneTakenOnlyWhenItIsHeld) {
  backup::testing::TempDir dir;
  const fs::path remembered = dir / "appdata" / std::string(web_host_port_file);
  auto start = [&] {
    WebHostOptions options;
    options.open_browser = false;
    options.port_file = remembered;
    auto host = std::make_unique<WebHost>(options, WebHostHandlers{});
    EXPECT_TRUE(host->start());
    return host;
  };
  auto read_port = [&] {
    std::ifstream in(remembered);
    int port = 0;
    in >> port;
    return port;
  };
  auto first = start();
  const std::uint16_t port = first->port();
  EXPECT_EQ(read_port(), port);
  first.reset();
  auto second = start();
  EXPECT_EQ(second->port(), port);
  // Held by the running host: the next start takes another and keeps that.
  auto third = start();
  EXPECT_NE(third->port(), port);
  EXPECT_EQ(read_port(), third->port());
}

// The remembered port is an app-data file: private, in folders made
// private, whatever the umask.
TEST(WebHostPort, TheRememberedPortAndTheFoldersMadeForItArePrivateUnderAnyUmask) {
  backup::testing::TempDir dir;
  const fs::path remembered = dir / "share" / "appdata" / std::string(web_host_port_file);
  WebHostOptions options;
  options.open_browser = false;
  options.port_file = remembered;
  const mode_t umask_before = ::umask(0);
  auto host = std::make_unique<WebHost>(options, WebHostHandlers{});
  const auto started = host->start();
  ::umask(umask_before);
  ASSERT_TRUE(started) << started.error();
  auto mode_of = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  EXPECT_EQ(mode_of(dir / "share"), 0700u);
  EXPECT_EQ(mode_of(dir / "share" / "appdata"), 0700u);
  EXPECT_EQ(mode_of(remembered), 0600u);
}

}  // namespace
}  // namespace qvl::app::host
