// The update flow against a loopback HTTPS server with a certificate and a
// release signing key made by the test: what the user is told, which
// progress events every window receives, and that only a verified package
// reaches the disk and the (fake) installer.
#include "qvl/app/updates/update_flow.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <fmt/format.h>

#include "commands/command_test.hpp"
#include "qvl/app/commands/async_runner.hpp"
#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/commands/system/update_commands.hpp"
#include "qvl/app/updates/update_progress.hpp"
#include "updates/loopback_https_server.hpp"
#include "updates/release_signing.hpp"

namespace qvl::app::updates {
namespace {

namespace fs = std::filesystem;
using host::RecordedEvent;

// The dialogs as the user saw them, answered by `answer` (true: the first
// button); `during` runs while a dialog is open.
class RecordingDialogs final : public host::DialogService {
 public:
  host::PathAnswer open_file(const host::FileDialogRequest&) override { return std::nullopt; }
  host::PathAnswer save_file(const host::FileDialogRequest&) override { return std::nullopt; }
  host::PathAnswer choose_folder(const host::FileDialogRequest&) override { return std::nullopt; }
  // Records the request before running the hook, so code that runs in the hook already finds this
  // dialog in the list. The answer is read last, so the hook may still change it.
  std::expected<bool, std::string> message(const host::MessageRequest& request) override {
    shown.push_back(request);
    if (during) during();
    return answer;
  }
  std::vector<host::MessageRequest> shown;
  bool answer = true;
  std::function<void()> during;
};

// The fake host with the recording dialogs.
class DialogHost final : public host::Host {
 public:
  // Keeps a reference, so the inner host must outlive this one. Window calls and events are passed
  // on to it, which lets the tests read them from the fake host; dialogs() alone is answered here.
  explicit DialogHost(host::FakeHost& inner) : inner_(inner) {}
  void emit_all(std::string_view e, std::string_view p) override { inner_.emit_all(e, p); }
  void emit_to(std::string_view l, std::string_view e, std::string_view p) override { inner_.emit_to(l, e, p); }
  std::expected<void, std::string> create_window(const host::WindowRequest& r) override {
    return inner_.create_window(r);
  }
  std::vector<std::string> window_labels() override { return inner_.window_labels(); }
  bool has_window(std::string_view l) override { return inner_.has_window(l); }
  std::optional<std::string> window_title(std::string_view l) override { return inner_.window_title(l); }
  bool set_window_title(std::string_view l, std::string_view t) override { return inner_.set_window_title(l, t); }
  std::optional<host::WindowFlags> window_flags(std::string_view l) override { return inner_.window_flags(l); }
  bool focus_window(std::string_view l) override { return inner_.focus_window(l); }
  bool set_maximized(std::string_view l, bool m) override { return inner_.set_maximized(l, m); }
  bool set_minimized(std::string_view l, bool m) override { return inner_.set_minimized(l, m); }
  bool close_window(std::string_view l) override { return inner_.close_window(l); }
  std::expected<void, std::string> open_url(std::string_view u) override { return inner_.open_url(u); }
  std::expected<void, std::string> reveal_path(std::string_view p) override { return inner_.reveal_path(p); }
  host::DialogService& dialogs() override { return dialogs_; }
  RecordingDialogs dialogs_;

 private:
  host::FakeHost& inner_;
};

// Tab-separated fields that the second signature covers along with the first one's bytes. The
// version field must match the version the manifest announces; the timestamp is 2026-01-01 00:00
// UTC, the same moment as the manifest's pub_date.
constexpr std::string_view comment = "timestamp:1767225600\tfile:quorvel_0.6.0_amd64.deb\tversion:0.6.0";

// Wires the update flow to two local servers and to fakes for the installer and the program's end.
// The environment and the progress record are process-wide, so the constructor sets them and the
// destructor puts them back. A test steers a run by changing served_manifest or the endpoint, the
// dialog answer, or one of the two hooks.
class UpdateFlow : public commands::testing::CommandTest {
 protected:
  UpdateFlow() : certificate(testing::make_test_certificate(dir.path())), server(certificate) {
    package.resize(100'000);
    // A fixed pattern, the same in each run. Since 7 is odd, the low byte takes all 256 values
    // before it repeats, zero among them, so a copy cut short at a zero byte would not compare
    // equal.
    for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>(i * 7);
    // This manifest is fully valid, signature included, so an update would be offered if the
    // client followed a plain-HTTP address. The counter shows whether it asked at all.
    plain.routes().Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      ++plain_requests;
      res.set_content(manifest("0.6.0", signer.sign(package, comment)), "application/json");
    });
    server.routes().Get("/package.deb", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(package, "application/octet-stream");
    });
    server.routes().Get("/missing.deb", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Holds the request until the server stops or 10 seconds pass, well past the client limits of
    // 1.5 seconds for the check and 1 second for a stalled download.
    server.routes().Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      server.hang();
      res.status = 204;
    });
    server.routes().Get("/none", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.routes().Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // The port is read when the request comes in; it is still 0 while the routes are being set.
    server.routes().Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://127.0.0.1:" + std::to_string(plain.port()) + "/latest.json");
    });
    server.routes().Get("/latest.json", [this](const httplib::Request& req, httplib::Response& res) {
      accept_header = req.get_header_value("Accept");
      res.set_content(served_manifest, "application/json");
    });
    // Both servers start before the environment and the manifest are built, because url() needs
    // the port that the bind hands out.
    server.start();
    plain.start();

    UpdateEnvironment environment;
    environment.updater = {server.url("/latest.json"), signer.public_key_setting(), "0.5.0", {}, {}};
    // The manifest request has a limit of its own; the download only gives
    // up when it stalls.
    environment.updater.check_options.ca_file = server.trust_file();
    environment.updater.check_options.total_timeout = std::chrono::milliseconds(1500);
    environment.updater.download_options.ca_file = server.trust_file();
    environment.updater.download_options.stall_timeout = std::chrono::seconds(1);
    // Notes the command in place of running an installer. The hook runs before this returns, so
    // the flow still counts as running while it does.
    environment.launcher = [this](const std::vector<std::string>& arguments) -> std::expected<void, std::string> {
      handed_over = arguments;
      if (during_install) during_install();
      return {};
    };
    environment.end_program = [this] { ++ended; };
    environment.background_wait = std::chrono::milliseconds(0);
    // Runs the task on the calling thread, so a background check is finished when the call that
    // started it returns.
    environment.start_task = [](std::function<void()> task) { task(); };
    set_update_environment(environment);
    served_manifest = manifest("0.6.0", signer.sign(package, comment));
    // No record is left from an earlier test's update.
    store_update_progress(host, std::nullopt);
    host.take_events();
  }
  ~UpdateFlow() override {
    // The launcher and end_program set above capture this fixture; left in place, they would point
    // at a destroyed object.
    set_update_environment(default_update_environment());
    // The last progress record is the process's own: a later test of the
    // same run starts without the one a flow here left.
    store_update_progress(host, std::nullopt);
  }

  // Doubled braces are literal braces to fmt. The address carries the port, so the result is
  // usable only once the server has started.
  std::string manifest(std::string_view version, std::string_view signature, std::string_view path = "/package.deb") {
    return fmt::format(R"({{"version":"{}","notes":"Faster charts.","pub_date":"2026-01-01T00:00:00Z",)"
                       R"("platforms":{{"linux-x86_64-deb":{{"url":"{}","signature":"{}"}}}}}})",
                       version, server.url(path), signature);
  }
  void point_at(std::string_view path) {
    // Works on a copy of the current environment and changes the endpoint alone, so the timeouts,
    // the key and the fakes stay.
    auto environment = update_environment();
    environment.updater.endpoint = server.url(path);
    set_update_environment(environment);
  }
  std::vector<std::string> dialog_texts() {
    std::vector<std::string> texts;
    for (const auto& shown : dialogs.shown) texts.push_back(shown.text);
    return texts;
  }
  // The payloads of the "update-progress" events, in order.
  std::vector<std::string> progress_events() {
    std::vector<std::string> payloads;
    // Taking the events empties the host's list, so a second call returns just what came later,
    // and events of other names are lost. Each event must be addressed to *, which stands for all
    // windows.
    for (const auto& event : host.take_events()) {
      EXPECT_EQ(event.window, "*");
      if (event.event == "update-progress") payloads.push_back(event.payload);
    }
    return payloads;
  }

  testing::ReleaseSigner signer;
  testing::TestCertificate certificate;
  testing::LoopbackHttps server;
  testing::LoopbackServer<httplib::Server> plain;
  std::string package;
  std::string served_manifest;
  std::string accept_header;
  int plain_requests = 0;
  DialogHost dialog_host{host};
  RecordingDialogs& dialogs = dialog_host.dialogs_;
  commands::AppHandle app_with_dialogs{state, dialog_host};
  std::vector<std::string> handed_over;
  std::function<void()> during_install;
  int ended = 0;
};

const std::string question =
    "Quorvel 0.6.0 is available. You have 0.5.0.\n\nFaster charts.\n\nQuorvel will restart to finish the update. "
    "Your trees are saved.";

TEST_F(UpdateFlow, NoUpdateAnswered204) {
  point_at("/none");
  commands::check_for_updates(app_with_dialogs);
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{"Quorvel 0.5.0 is the latest version."});
  EXPECT_EQ(dialogs.shown[0].title, "Software Update");
  EXPECT_EQ(dialogs.shown[0].kind, host::MessageKind::Info);

  // The same release as the running one is no update either; a background
  // check says nothing.
  served_manifest = manifest("0.5.0", "x");
  // The signature x is not a valid one and still raises no error, since an equal version ends the
  // check before any download.
  point_at("/latest.json");
  run_update_check(app_with_dialogs, false);
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(accept_header, "application/json");
  EXPECT_FALSE(update_check_running());
}

TEST_F(UpdateFlow, AcceptedUpdateIsVerifiedWrittenPrivatelyAndHandedOver) {
  // Asked for again while the installer is being handed the file: the
  // running flow is revealed, not repeated.
  host.set_minimized("tree-2", true);
  // This second request comes while the first is still inside the launcher, on the same thread, so
  // it must return at once and not wait for the first to end.
  during_install = [this] { run_update_check(app_with_dialogs, true); };
  commands::check_for_updates(app_with_dialogs);

  EXPECT_EQ(dialog_texts(), std::vector<std::string>{question});
  EXPECT_EQ(dialogs.shown[0].ok_label, "Install and Restart");
  EXPECT_EQ(dialogs.shown[0].cancel_label, "Later");
  const auto events = host.take_events();
  std::vector<std::string> progress;
  for (const auto& e : events)
    if (e.event == "update-progress") progress.push_back(e.payload);
  // At least the start, the full size and the installing step. How many events lie between depends
  // on how the data arrives, so the checks go by the two ends of the list.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), R"({"version":"0.6.0","phase":"downloading","received":0,"total":null})");
  EXPECT_EQ(progress[progress.size() - 2],
            R"({"version":"0.6.0","phase":"downloading","received":100000,"total":100000})");
  EXPECT_EQ(progress.back(), R"({"version":"0.6.0","phase":"installing","received":0,"total":null})");
  EXPECT_EQ(events.back(), (RecordedEvent{"*", "update-progress-reveal", progress.back()}));

  ASSERT_EQ(handed_over.size(), 2u);
  EXPECT_EQ(handed_over[0], "xdg-open");
  const fs::path file = handed_over[1];
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), package);
  struct stat folder_info {
  }, file_info{};
  // lstat does not follow links, so the regular-file check below would fail for a symbolic link
  // standing in place of the package.
  ASSERT_EQ(::lstat(file.parent_path().c_str(), &folder_info), 0);
  ASSERT_EQ(::lstat(file.c_str(), &file_info), 0);
  // Mode 0700 on the folder and 0600 on the file keep other ordinary accounts from reading or
  // replacing the package.
  EXPECT_EQ(folder_info.st_mode & 0777, 0700u);
  EXPECT_EQ(file_info.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(file_info.st_mode));
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(host.window_flags("main")->focused);
  fs::remove_all(file.parent_path());
  EXPECT_FALSE(update_check_running());
}

// A refusal leaves no trace: no event, no progress record, no call to the launcher. The request
// made from inside the dialog must not open a second one, which would run the same hook again.
TEST_F(UpdateFlow, LaterChangesNothing) {
  dialogs.answer = false;
  // While the question is open a second request shows nothing more.
  dialogs.during = [this] { run_update_check(app_with_dialogs, true); };
  commands::check_for_updates(app_with_dialogs);
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{question});
  EXPECT_TRUE(host.take_events().empty());
  EXPECT_EQ(last_update_progress(), std::nullopt);
  EXPECT_TRUE(handed_over.empty());
}

TEST_F(UpdateFlow, RefusedDownloadsNeverReachTheInstaller) {
  // A second key pair with its own random key id, so its signature is well formed but belongs to
  // another key.
  testing::ReleaseSigner stranger;
  struct Case {
    std::string manifest;
    std::string error;
  };
  // The rows fail at different stages. The first four concern the signature: other bytes, a
  // foreign key, and a signed comment with the wrong version or none are told apart by their
  // messages. The rows signed x fail in the transfer, so the bad signature does not show in the
  // error. The last row gives its address at the top level, without a platforms part, and is
  // refused for its scheme.
  const std::vector<Case> cases = {
      {manifest("0.6.0", signer.sign("other bytes", comment)), "The signature verification failed"},
      {manifest("0.6.0", stranger.sign(package, comment)),
       "The signature was created with a different key than the one provided"},
      {manifest("0.6.0", signer.sign(package, "timestamp:1767225600\tversion:0.5.9")),
       "The update was signed for version 0.5.9 but the update endpoint announced version 0.6.0. The endpoint "
       "response may have been tampered with to force installing a different release."},
      {manifest("0.6.0", signer.sign(package, "timestamp:1767225600")),
       "The signature's trusted comment does not name a version"},
      {manifest("0.6.0", "x", "/missing.deb"), "Download request failed with status: 404 Not Found"},
      {manifest("0.6.0", "x", "/hang"), "Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds"},
      {R"({"version":"0.6.0","url":"http://127.0.0.1:1/package.deb","signature":"x"})",
       "Protocol \"http\" not supported or disabled in libcurl"},
  };
  for (const auto& c : cases) {
    served_manifest = c.manifest;
    dialogs.shown.clear();
    run_update_check(app_with_dialogs, false);  // an accepted update reports its failure even unasked
    ASSERT_EQ(dialogs.shown.size(), 2u) << c.error;
    EXPECT_EQ(dialogs.shown[1].kind, host::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[1].text, "The update to Quorvel 0.6.0 could not be installed.\n\n" + c.error);
    const auto progress = progress_events();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), R"({"version":"0.6.0","phase":"downloading","received":0,"total":null})");
    EXPECT_EQ(progress.back(), "null") << c.error;
    EXPECT_EQ(last_update_progress(), std::nullopt);
  }
  EXPECT_TRUE(handed_over.empty());
  EXPECT_EQ(ended, 0);
}

TEST_F(UpdateFlow, FailedChecksWarnOnlyWhenAsked) {
  struct Case {
    std::string path;
    std::string error_start;
  };
  const std::vector<Case> cases = {
      {"/broken", "Could not fetch a valid release JSON from the remote"},
      {"/hang", "Operation timed out"},
      {"/to-http", "Protocol \"http\" not supported"},
  };
  for (const auto& c : cases) {
    point_at(c.path);
    dialogs.shown.clear();
    // The unasked check runs first and must stay silent; the same failure is then shown when the
    // user asks.
    run_update_check(app_with_dialogs, false);
    EXPECT_TRUE(dialogs.shown.empty()) << c.path;
    commands::check_for_updates(app_with_dialogs);
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.path;
    EXPECT_EQ(dialogs.shown[0].kind, host::MessageKind::Warning);
    const std::string head = "Quorvel could not check for updates.\n\n";
    EXPECT_TRUE(dialogs.shown[0].text.starts_with(head + c.error_start)) << dialogs.shown[0].text;
  }
  EXPECT_EQ(plain_requests, 0);  // the plain-http address was never asked

  // A plain-http endpoint or download address is refused before any request.
  auto environment = update_environment();
  // The address is live and would answer with a valid manifest, so a count of 0 afterwards shows
  // that the refusal came before any request.
  environment.updater.endpoint = "http://127.0.0.1:" + std::to_string(plain.port()) + "/latest.json";
  set_update_environment(environment);
  dialogs.shown.clear();
  commands::check_for_updates(app_with_dialogs);
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{"Quorvel could not check for updates.\n\nThe configured updater "
                                                     "endpoint must use a secure protocol like `https`."});
  EXPECT_EQ(plain_requests, 0);
}

TEST_F(UpdateFlow, CommandAnswersNullThroughTheDispatcher) {
  point_at("/none");
  // A runner that runs the handler at once, on the calling thread.
  commands::set_async_runner([](commands::CommandCall call, commands::CommandHandler handler,
                                const commands::AppHandle& handle) { handler(call, handle); });
  auto [call, answers] = commands::testing::make_call("check_for_updates");
  EXPECT_TRUE(commands::invoke_handler(std::move(call), app_with_dialogs));
  // The runner is process-wide, so it is put back before the first assertion that could end the
  // test early.
  commands::set_async_runner(nullptr);
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(commands::testing::shown(answers->front()), "null");
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{"Quorvel 0.5.0 is the latest version."});
}

TEST_F(UpdateFlow, BackgroundStartChecksAfterItsWait) {
  // With a wait of 0 and tasks run inline, the whole flow has ended when this returns, so the
  // dialog can be checked at once.
  start_background_update_check(app_with_dialogs);
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{question});
}

}  // namespace
}  // namespace qvl::app::updates
