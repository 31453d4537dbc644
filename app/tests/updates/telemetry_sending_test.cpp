// Usage events and crash reports sent to a local HTTPS collector: nothing
// without consent (read again as each leaves), and reports scrubbed as the
// rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/system/telemetry_commands.hpp"
#include "qvl/app/updates/crash_reports.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/app/updates/usage_service_client.hpp"
#include "updates/loopback_https_server.hpp"

namespace qvl::app::updates {
namespace {

using Json = nlohmann::json;

// Sends real requests to a local HTTPS server that stores what arrives, then checks the stored
// bodies. Both tests follow the same order: bind a client, set consent, report, flush, and then
// take the bodies; without the flush a body could still be on its way. Consent and the registered
// usage client are process-wide, so the fixture resets them after a test. The handlers run on the
// server's threads, so a mutex guards what they share with the test.
class ServiceCollector {
 public:
  explicit ServiceCollector(const std::filesystem::path& folder)
      : certificate_(testing::make_test_certificate(folder)), server_(certificate_) {
    // The first path is the one the usage client is given; the second follows from the crash
    // address, whose last part is the project number 42.
    for (const char* path : {"/events", "/api/42/envelope/"}) {
      server_.routes().Post(path, [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        bodies_.push_back(req.body);
        auth_ = req.get_header_value("X-Sentry-Auth");
        res.status = 200;
      });
    }
    server_.start();
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    // Emptying the list makes a later check count only what came since this call.
    return std::exchange(bodies_, {});
  }
  std::string auth() {
    std::lock_guard lock(mutex_);
    return auth_;
  }
  HttpsOptions options() const {
    HttpsOptions options;
    // The certificate is self-signed, so the client must be told to trust this very file or the
    // handshake fails.
    options.ca_file = server_.trust_file();
    options.total_timeout = std::chrono::seconds(5);
    return options;
  }
  std::string url(std::string_view path) const { return server_.url(path); }
  int port() const { return server_.port(); }

 private:
  testing::TestCertificate certificate_;
  testing::LoopbackHttps server_;
  std::mutex mutex_;
  std::vector<std::string> bodies_;
  std::string auth_;
};

class TelemetrySending : public ::testing::Test {
 protected:
  void TearDown() override {
    set_consent(false, false);
    register_usage_client("", nullptr);
  }
  backup::testing::TempDir dir;
  // Declared after the folder, because its constructor writes the certificate there.
  ServiceCollector collector{dir.path()};
};

TEST_F(TelemetrySending, UsageEventsLeaveOnlyWithConsent) {
  auto client = std::make_shared<UsageServiceClient>(
      UsageServiceSettings{collector.url("/events"), "A-EU-0000000001", collector.options()});
  register_usage_client("A-EU-0000000001", client);

  set_consent(false, false);
  track_event("tree_created", Json::object());
  client->send(UsageEvent{"tree_created", "{}"});  // queued, but consent is read again as it leaves
  client->flush(std::chrono::seconds(5));
  EXPECT_TRUE(collector.take().empty());

  set_consent(true, false);
  track_event("backup_created", Json{{"include_media", true}});
  track_app_started({{"general.interface", "Classic"}});
  client->flush(std::chrono::seconds(5));
  std::vector<Json> events;
  // Events may arrive in one request or several, so they are flattened before order and content
  // are compared.
  for (const auto& body : collector.take()) {
    const auto batch = Json::parse(body);
    EXPECT_EQ(batch["app_key"], "A-EU-0000000001");
    EXPECT_EQ(batch["app_version"], "0.5.0");
    EXPECT_EQ(batch.size(), 3u);  // nothing about the machine or the user
    for (const auto& event : batch["events"]) events.push_back(event);
  }
  EXPECT_EQ(events, (std::vector<Json>{{{"name", "backup_created"}, {"properties", {{"include_media", true}}}},
                                       {{"name", "app_started"}, {"properties", {{"interface", "modern"}}}}}));
}

// The event part of a crash-report envelope.
Json event_of(const std::string& envelope) {
  // An envelope is read as three parts: a header line, an item header line, and the event JSON as
  // all the rest. The first newline ends the header, the second the item header.
  const auto first = envelope.find('\n');
  const auto second = envelope.find('\n', first + 1);
  EXPECT_EQ(envelope.substr(first + 1, second - first - 1), R"({"type":"event"})");
  return Json::parse(envelope.substr(second + 1));
}

TEST_F(TelemetrySending, CrashReportsLeaveOnlyWithConsentAndScrubbed) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  // The spaces around the address must be trimmed. The key before the @ comes back in the auth
  // header, and the 42 selects the /api/42/envelope/ route. The guard keeps the client bound until
  // it is reset.
  auto guard = init_crash_reporting(" https://" + key + "@127.0.0.1:" + std::to_string(collector.port()) + "/42 ",
                                    "/home/ann", collector.options());
  ASSERT_TRUE(guard);
  ASSERT_TRUE(crash_client_bound());
  const std::string message = "TypeError: x is not a function";
  const std::string stack = message +
                            "\n    at open (quorvel://localhost/assets/app.js:10:20)\n"
                            "    at other (https://example.org/evil.js:1:1)";

  // Both ways in are tried without consent, the front-end error and the panic, and neither may
  // send.
  set_consent(false, false);
  commands::report_ui_error(message, stack);
  capture_panic({PanicInfo::Payload::Formatted, "Could not open /home/ann/Smith.qvl", std::nullopt});
  flush_crash_reports(std::chrono::seconds(30));
  EXPECT_TRUE(collector.take().empty());

  set_consent(false, true);
  commands::report_ui_error(message, stack);
  commands::report_ui_error(message, std::nullopt);
  // The path after the known label must not leave the program; the event checked below carries the
  // label alone.
  capture_panic({PanicInfo::Payload::Formatted, "index out of bounds: /home/ann/Smith.qvl", std::nullopt});
  flush_crash_reports(std::chrono::seconds(30));
  const auto sent = collector.take();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(collector.auth(), "Sentry sentry_version=7, sentry_key=" + key + ", sentry_client=quorvel-crash/0.5.0");

  const Json ui = event_of(sent[0]);
  EXPECT_EQ(ui["level"], "error");
  EXPECT_EQ(ui["message"], (Json{{"formatted", "TypeError: \u2026 is not a function"}}));
  EXPECT_EQ(ui["tags"], (Json{{"source", "webview"}}));
  EXPECT_EQ(ui["extra"], (Json{{"stack", "quorvel://localhost/assets/app.js:10:20"}}));
  EXPECT_EQ(ui["server_name"], "desktop");
  EXPECT_EQ(ui["release"], "quorvel@0.5.0");
  EXPECT_EQ(ui["environment"], "production");
  EXPECT_EQ(ui["contexts"].size(), 2u);  // the device context is dropped
  EXPECT_FALSE(ui.contains("user"));
  // No stack was given with this report, so the field is absent and not empty.
  EXPECT_FALSE(event_of(sent[1]).contains("extra"));

  const Json panic = event_of(sent[2]);
  EXPECT_EQ(panic["level"], "fatal");
  ASSERT_EQ(panic["exception"]["values"].size(), 1u);
  Json exception = panic["exception"]["values"][0];
  EXPECT_EQ(exception["type"], "panic");
  EXPECT_EQ(exception["value"], "index out of bounds");
  EXPECT_EQ(exception["mechanism"], (Json{{"type", "panic"}, {"handled", false}}));
  // The stack of the thread that reported, the program's own frames marked.
  const Json frames = exception["stacktrace"]["frames"];
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(std::ranges::any_of(frames, [](const Json& frame) { return frame.value("in_app", false); }));

  // A script error in a loop stops at 20 reports per run.
  for (int i = 0; i < 25; ++i) commands::report_ui_error(message, std::nullopt);
  // With the two errors above, the limit of 20 is reached after 18 of these 25. The panic sent
  // earlier does not count, or just 17 would arrive.
  flush_crash_reports(std::chrono::seconds(30));
  EXPECT_EQ(collector.take().size(), 18u);  // two of the 20 went above

  guard.reset();
  EXPECT_FALSE(crash_client_bound());
  // An address of nothing but spaces counts as not set, so no guard is made.
  EXPECT_FALSE(init_crash_reporting("  ", "/home/ann"));
}

}  // namespace
}  // namespace qvl::app::updates
