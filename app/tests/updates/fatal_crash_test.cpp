// Fatal errors of a real process reaching the crash-report client: a child
// (this test program, started again to run one hidden case) crashes in
// each way the program can, with crash reports agreed to and a local
// collector; then what arrived there, and what waits for the next start,
// is checked. A fatal signal's report is sent by the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/async/async_commands.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/updates/crash_reports.hpp"
#include "qvl/app/updates/fatal_signals.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "updates/loopback_https_server.hpp"

extern char** environ;

namespace qvl::app::updates {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view key = "0123456789abcdef0123456789abcdef";

// The envelopes a crash-report service would receive.
class CrashCollector {
 public:
  explicit CrashCollector(const fs::path& folder)
      : certificate_(testing::make_test_certificate(folder)), server_(certificate_) {
    server_.routes().Post("/api/42/envelope/", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      bodies_.push_back(req.body);
      res.status = 200;
    });
    server_.start();
  }
  // The events received so far.
  std::vector<Json> events() {
    std::lock_guard lock(mutex_);
    std::vector<Json> parsed;
    for (const auto& body : bodies_) {
      const auto second = body.find('\n', body.find('\n') + 1);
      parsed.push_back(Json::parse(body.substr(second + 1)));
    }
    return parsed;
  }
  std::string address() const {
    return "https://" + std::string(key) + "@127.0.0.1:" + std::to_string(server_.port()) + "/42";
  }
  std::string trust_file() const { return server_.trust_file(); }

 private:
  testing::TestCertificate certificate_;
  testing::LoopbackHttps server_;
  std::mutex mutex_;
  std::vector<std::string> bodies_;
};

HttpsOptions options_trusting(const std::string& trust_file) {
  HttpsOptions options;
  options.ca_file = trust_file;
  options.total_timeout = std::chrono::seconds(10);
  return options;
}

// A body that breaks, as a command's body can.
void throwing_handler(commands::CommandCall&, const commands::AppHandle&) {
  throw std::out_of_range("index out of bounds: /home/ann/Smith.qvl");
}

// The hidden case the child runs: it sets the client up as the program
// does and then fails the way QVL_CRASH_MODE names.
TEST(CrashingChild, DISABLED_Fails) {
  const char* mode = std::getenv("QVL_CRASH_MODE");
  ASSERT_NE(mode, nullptr);
  auto guard = init_crash_reporting(std::getenv("QVL_CRASH_ADDRESS"), "/home/ann",
                                    options_trusting(std::getenv("QVL_CRASH_TRUST")),
                                    fs::path(std::getenv("QVL_CRASH_PENDING")));
  set_consent(false, std::string_view(std::getenv("QVL_CRASH_CONSENT")) == "on");
  const std::string_view how(mode);
  if (how == "command") {
    AppState state;
    host::FakeHost host;
    commands::AppHandle app{state, host};
    std::string answer;
    commands::CommandCall call{
        "import_gedcom", "main", {}, commands::CommandResponder([&](commands::CommandAnswer a) { answer = a.body; })};
    commands::run_async_call(call, throwing_handler, app);
    flush_crash_reports(std::chrono::seconds(10));
    // The program goes on; the call got its answer.
    std::exit(answer == "import_gedcom failed: index out of bounds: /home/ann/Smith.qvl" ? 0 : 3);
  }
  if (how == "terminate") std::thread([] { throw std::runtime_error("index out of bounds: /home/ann/x.ged"); }).join();
  if (how == "segv") raise(SIGSEGV);
  if (how == "abort") std::abort();
}

class FatalErrors : public ::testing::Test {
 protected:
  void TearDown() override { set_consent(false, false); }

  // Runs the hidden case in a child; its exit status, or 128 + the signal.
  int run_child(const std::string& mode, bool consent) {
    std::vector<std::string> env{"QVL_CRASH_MODE=" + mode, "QVL_CRASH_ADDRESS=" + collector.address(),
                                 "QVL_CRASH_TRUST=" + collector.trust_file(), "QVL_CRASH_PENDING=" + pending.string(),
                                 std::string("QVL_CRASH_CONSENT=") + (consent ? "on" : "off")};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      // The child runs its one case whole, not a shard of it; the sanitizers
      // must not take the signals the case raises.
      if (text.starts_with("GTEST_") || text.starts_with("QVL_CRASH_") || text.starts_with("ASAN_OPTIONS=")) continue;
      env.emplace_back(text);
    }
    env.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_abort=0:detect_leaks=0");
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=CrashingChild.DISABLED_Fails";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::size_t pending_files() const {
    if (!fs::exists(pending)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(pending), fs::directory_iterator()));
  }

  // The next start: sends what the child left, then lets the client go.
  void next_start(bool consent) {
    auto guard =
        init_crash_reporting(collector.address(), "/home/ann", options_trusting(collector.trust_file()), pending);
    set_consent(false, consent);
    send_pending_crash_reports();
    flush_crash_reports(std::chrono::seconds(30));
  }

  backup::testing::TempDir dir;
  CrashCollector collector{dir.path()};
  fs::path pending = dir / "pending";
};

// The one exception of a panic report, checked for what every report
// carries: the scrubbed text and the program's own frames.
Json checked_exception(const Json& event, const std::string& value) {
  EXPECT_EQ(event["level"], "fatal");
  const Json exception = event["exception"]["values"].at(0);
  EXPECT_EQ(exception["type"], "panic");
  EXPECT_EQ(exception["value"], value);
  const Json frames = exception["stacktrace"]["frames"];
  EXPECT_GT(frames.size(), 2u);
  EXPECT_TRUE(std::ranges::any_of(frames, [](const Json& frame) { return frame.value("in_app", false); }))
      << frames.dump();
  for (const Json& frame : frames) EXPECT_TRUE(frame.contains("instruction_addr")) << frame.dump();
  EXPECT_EQ(event.dump().find("/home/ann"), std::string::npos);
  return exception;
}

TEST_F(FatalErrors, AnExceptionLeavingACommandIsReportedAndTheProgramGoesOn) {
  EXPECT_EQ(run_child("command", true), 0);
  const auto events = collector.events();
  ASSERT_EQ(events.size(), 1u);
  checked_exception(events[0], "index out of bounds");
  EXPECT_EQ(pending_files(), 0u);
}

TEST_F(FatalErrors, TerminateIsReportedOnceBeforeTheProcessEnds) {
  EXPECT_EQ(run_child("terminate", true), 128 + SIGABRT);
  const auto events = collector.events();
  ASSERT_EQ(events.size(), 1u);
  checked_exception(events[0], "index out of bounds");
  // The abort that ends a reported terminate leaves nothing for later.
  EXPECT_EQ(pending_files(), 0u);
}

TEST_F(FatalErrors, AFatalSignalIsWrittenDownAndSentByTheNextStart) {
  struct Case {
    std::string mode;
    int signal;
  };
  for (const Case& c : {Case{"segv", SIGSEGV}, Case{"abort", SIGABRT}}) {
    const std::size_t before = collector.events().size();
    EXPECT_EQ(run_child(c.mode, true), 128 + c.signal) << c.mode;
    EXPECT_EQ(collector.events().size(), before) << "nothing can be sent from a signal handler";
    ASSERT_EQ(pending_files(), 1u) << c.mode;
    const auto file = fs::directory_iterator(pending)->path();
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    next_start(true);
    const auto events = collector.events();
    ASSERT_EQ(events.size(), before + 1) << c.mode;
    checked_exception(events.back(), "fatal signal " + signal_name(c.signal));
    EXPECT_EQ(pending_files(), 0u);
    next_start(true);  // sent once only
    EXPECT_EQ(collector.events().size(), before + 1);
  }
}

TEST_F(FatalErrors, WithoutConsentNothingIsWrittenOrSent) {
  EXPECT_EQ(run_child("segv", false), 128 + SIGSEGV);
  EXPECT_EQ(pending_files(), 0u);
  EXPECT_EQ(run_child("segv", true), 128 + SIGSEGV);
  ASSERT_EQ(pending_files(), 1u);
  // Consent withdrawn before the next start: the report goes, unsent.
  next_start(false);
  EXPECT_EQ(pending_files(), 0u);
  EXPECT_TRUE(collector.events().empty());
}

}  // namespace
}  // namespace qvl::app::updates
