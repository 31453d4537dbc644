// The report scrubber: what of a report event may leave the machine, and
// the home folder that reports name.
#include "qvl/app/updates/crash_event.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/app/updates/crash_reports.hpp"
#include "shell/scoped_env.hpp"

namespace qvl::app::updates {
namespace {

// The home folder handed to the scrubber, which writes paths below it with "~":
// /home/ann/src/a.cpp becomes ~/src/a.cpp.
const std::optional<std::string> home = "/home/ann";

// An event that mixes fields which may be sent with private ones beside them. A field set here but
// absent from the expected JSON below is one the scrubber must remove, so a new field of the event
// belongs here too.
CrashEvent filled_event() {
  CrashEvent event;
  event.event_id = "0123456789abcdef0123456789abcdef";
  event.level = "fatal";
  event.platform = "native";
  event.timestamp = "2026-12-17T10:00:00Z";
  event.release = "quorvel@0.5.0";
  event.environment = "production";
  event.sdk = ClientInfo{"quorvel-crash", "0.5.0", {"contexts"}};
  event.server_name = "ann-laptop";
  event.message = "Error: Could not open /home/ann/Smith.qvl";
  StackFrame frame;
  frame.function = "qvl::open_tree";
  frame.abs_path = "/home/ann/Trees/Smith family.qvl";
  frame.lineno = 12;
  frame.in_app = true;
  frame.context_line = "auto tree = open(\"Smith family.qvl\");";
  frame.pre_context = {"secret"};
  frame.vars = R"({"name":"Smith"})";
  // The text of this first panic names a tree, so it is never sent. It is replaced by the recorded
  // panic text if the scrubber is given one, and otherwise withheld.
  ExceptionRecord panic{"panic",
                        "Tree not found: Smith",
                        "qvl::store",
                        StackTrace{{frame}, R"({"rip":"0x1"})"},
                        StackTrace{},
                        "7",
                        Mechanism{"panic", false, true, "desc", "https://help", "{}", "{}"}};
  // The recorded text goes to the first panic only. This one is reduced to a fixed label for its
  // kind, "arithmetic or capacity overflow".
  ExceptionRecord second_panic{
      "panic", "attempt to add with overflow", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  // Neither a panic nor a type that may be named: it leaves as "error" with its text withheld, and
  // its mechanism "signal" becomes "generic".
  ExceptionRecord other{"std::system_error",
                        "Permission denied (os error 5)",
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        Mechanism{"signal", true, std::nullopt, {}, {}, {}, {}}};
  event.exceptions = {panic, second_panic, other};
  // Contexts are filtered twice, by key and by field. "os" and "runtime" stay but lose `rooted`
  // and `path`; "device" goes, and so does "system", although its type is "os".
  event.contexts["os"] = {"os", {{"name", "Debian"}, {"version", "12"}, {"kernel_version", "6.1"}, {"rooted", "no"}}};
  event.contexts["runtime"] = {"runtime", {{"name", "libstdc++"}, {"version", "12"}, {"path", "/home/ann"}}};
  event.contexts["device"] = {"device", {{"arch", "x86_64"}}};
  event.contexts["system"] = {"os", {{"name", "Debian"}}};
  event.tags = {{"source", "native"}, {"tree", "Smith"}};
  event.extra = {{"stack", "42"}, {"path", R"("/home/ann")"}};
  // Parts of a report held as raw JSON text. None of the eight may show up in what is sent.
  event.dropped = {{"user", R"({"username":"ann"})"},
                   {"request", R"({"url":"x"})"},
                   {"breadcrumbs", R"([{"m":"x"}])"},
                   {"modules", "{}"},
                   {"threads", "[]"},
                   {"debug_meta", "{}"},
                   {"fingerprint", R"(["Smith"])"},
                   {"transaction", R"("open Smith")"}};
  return event;
}

TEST(CrashEventScrubbing, KeepsOnlyTheAllowedFields) {
  const CrashEvent scrubbed = scrub_event(filled_event(), home, "index out of bounds (at /home/ann/src/a.cpp:3:4)");
  // Checks the serialized form, since that is what leaves the machine. Comparing parsed JSON
  // ignores the order of keys but fails on any field too many.
  const auto sent = nlohmann::json::parse(crash_event_json(scrubbed));
  const auto expected = nlohmann::json::parse(R"js({
    "event_id": "0123456789abcdef0123456789abcdef", "level": "fatal", "platform": "native",
    "timestamp": "2026-12-17T10:00:00Z", "release": "quorvel@0.5.0", "environment": "production",
    "server_name": "desktop",
    "sdk": {"name": "quorvel-crash", "version": "0.5.0", "integrations": ["contexts"]},
    "message": {"formatted": "Error: (message withheld)"},
    "exception": {"values": [
      {"type": "panic", "value": "index out of bounds (at ~/src/a.cpp:3:4)", "thread_id": "7",
       "stacktrace": {"frames": [{"function": "qvl::open_tree", "abs_path": "~/Trees/<file>.qvl", "lineno": 12,
                                  "in_app": true}]},
       "mechanism": {"type": "panic", "handled": false, "synthetic": true}},
      {"type": "panic", "value": "arithmetic or capacity overflow"},
      {"type": "error", "value": "(message withheld)", "mechanism": {"type": "generic", "handled": true}}]},
    "contexts": {"os": {"type": "os", "name": "Debian", "version": "12", "kernel_version": "6.1"},
                 "runtime": {"type": "runtime", "name": "libstdc++", "version": "12"}}
  })js");
  EXPECT_EQ(sent, expected) << sent.dump(2);
}

TEST(CrashEventScrubbing, TagsExtrasAndPanicsWithoutText) {
  struct Case {
    std::map<std::string, std::string> tags, extra;
    std::map<std::string, std::string> expected_tags, expected_extra;
  };
  // The value is itself a JSON string, with its quotes. The "js" delimiter is needed because the
  // text contains a bracket followed by a quote, which would end a plain raw string early.
  const std::string app_line = R"js("at f (quorvel://localhost/assets/app.js:1:2)")js";
  // A tag survives only as source "webview", and a stack only with a location in the app's own
  // pages, cut down to the bare address: the function name and brackets go. A number or a page
  // from another host is dropped.
  const std::vector<Case> cases = {
      {{{"source", "webview"}},
       {{"stack", app_line}},
       {{"source", "webview"}},
       {{"stack", R"("quorvel://localhost/assets/app.js:1:2")"}}},
      {{{"source", "native"}}, {{"stack", "12"}}, {}, {}},
      {{{"window", "main"}}, {{"stack", R"js("at f (https://example.org/x.js:1:2)")js"}}, {}, {}},
  };
  for (const auto& c : cases) {
    CrashEvent event = filled_event();
    event.tags = c.tags;
    event.extra = c.extra;
    const CrashEvent scrubbed = scrub_event(event, home, std::nullopt);
    EXPECT_EQ(scrubbed.tags, c.expected_tags);
    EXPECT_EQ(scrubbed.extra, c.expected_extra);
    // Without a recorded text a panic keeps only a known label.
    EXPECT_EQ(scrubbed.exceptions[0].value, "(message withheld)");
    EXPECT_EQ(scrubbed.exceptions[0].type, "panic");
  }
  // A scrubbed stack passes again unchanged.
  CrashEvent event = filled_event();
  event.extra = {{"stack", app_line}};
  // The second pass meets the already shortened form, without "at f" and brackets, and must accept
  // that as well instead of dropping it.
  const CrashEvent once = scrub_event(event, home, std::nullopt);
  EXPECT_EQ(scrub_event(once, home, std::nullopt).extra, once.extra);
}

TEST(CrashEventScrubbing, ReportHomeFromTheEnvironment) {
  struct Case {
    std::optional<std::string> home, profile, expected;
  };
  // HOME decides whenever it is set. USERPROFILE counts only when HOME is unset, so a HOME of "/"
  // gives no home folder at all, even with a usable profile beside it.
  const std::vector<Case> cases = {
      {"/home/ann", "C:\\Users\\Bob", "/home/ann"}, {std::nullopt, "C:\\Users\\Ann", "C:\\Users\\Ann"},
      {"/", "C:\\Users\\Ann", std::nullopt},        {"", "C:\\Users\\Ann", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both variables are set or unset in each case, so the values of the machine running the test
    // cannot leak into the result.
    app::testing::ScopedEnv set_home("HOME", c.home);
    app::testing::ScopedEnv set_profile("USERPROFILE", c.profile);
    EXPECT_EQ(report_home_from_environment(), c.expected) << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace qvl::app::updates
