// The crash-report client. Reports are built here, filtered on the thread
// that raised them (consent and the thread's fatal-error text are read
// there), and only the scrubbed envelope text is queued for the sending
// thread, so nothing unscrubbed outlives the call that made it.
#include "qvl/app/updates/crash_reports.hpp"

#include <sys/utsname.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include "qvl/app/updates/fatal_signals.hpp"
#include "qvl/app/updates/send_queue.hpp"
#include "qvl/app/updates/stack_frames.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::updates {

namespace {

// Turns panics, terminations, plain messages and crashes left by an earlier run into Sentry
// envelopes. One process-wide Binding holds the client: init_crash_reporting fills it, the
// returned guard empties it, and while it is empty nothing is sent. Each path builds a CrashEvent
// and passes it to send(), which filters, serialises and queues it. The panic text travels beside
// the event in a thread-local slot, so recording and filtering must happen on the same thread.
constexpr std::string_view client_name = "quorvel-crash";

// Written by record_panic_message and emptied by the next filter_crash_event on the same thread,
// whichever event that call is filtering.
thread_local std::optional<std::string> last_panic_message;

// The queue's callback captures `this`, so a Client must stay at one address once built;
// make_shared sees to that.
class Client {
 public:
  Client(CrashServiceAddress address, std::optional<std::string> home, HttpsOptions options,
         std::optional<std::filesystem::path> pending_folder)
      : address_(std::move(address)),
        home_(std::move(home)),
        options_(std::move(options)),
        pending_folder_(std::move(pending_folder)),
        queue_(1, [this](std::vector<std::string> envelopes) {
          for (const auto& envelope : envelopes) post(envelope);
        }) {}

  const std::optional<std::string>& home() const { return home_; }
  const CrashServiceAddress& address() const { return address_; }
  const std::optional<std::filesystem::path>& pending_folder() const { return pending_folder_; }
  void enqueue(std::string envelope) { queue_.push(std::move(envelope)); }
  void flush(std::chrono::milliseconds limit) { queue_.flush(limit); }

 private:
  // Failures stay here: the user never hears of a report that did not go.
  void post(const std::string& envelope) const {
    HttpsRequest request;
    request.url = address_.envelope_url;
    request.method = "POST";
    request.headers = {"Content-Type: application/x-sentry-envelope",
                       fmt::format("X-Sentry-Auth: Sentry sentry_version=7, sentry_key={}, sentry_client={}/{}",
                                   address_.public_key, client_name, store::app_version)};
    request.body = envelope;
    (void)https_request(request, options_);
  }

  CrashServiceAddress address_;                          //!< where reports go
  std::optional<std::string> home_;                      //!< replaced by "~" in reports
  HttpsOptions options_;                                 //!< time limits, trust
  std::optional<std::filesystem::path> pending_folder_;  //!< where fatal signals leave their reports
  SendQueue queue_;                                      //!< last: its thread uses the members above
};

struct Binding {
  std::mutex mutex;                //!< guards client
  std::shared_ptr<Client> client;  //!< none: crash reporting is absent
};

Binding& binding() {
  static Binding b;
  return b;
}

// Hands out a counted copy, so the caller's client stays alive even if the guard clears the
// binding meanwhile, and the mutex is free again before any queueing or flushing.
std::shared_ptr<Client> bound_client() {
  std::lock_guard lock(binding().mutex);
  return binding().client;
}

std::string random_event_id() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  std::string hex;
  // The width of two keeps leading zeros, so a byte of 10 becomes "0a" and the 16 bytes give 32
  // digits.
  for (unsigned char b : bytes) hex += fmt::format("{:02x}", b);
  return hex;
}

std::string utc_time(std::time_t now) {
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string os_release_value(std::string_view key) {
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    // The key must be followed directly by '=', so VERSION would not pick up the VERSION_ID line.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

// The event as the client builds it, before the hook: the contexts of the
// operating system, the runtime and the device.
CrashEvent new_event(std::string level) {
  CrashEvent event;
  event.event_id = random_event_id();
  event.level = std::move(level);
  event.platform = "native";
  event.timestamp = utc_time(std::time(nullptr));
  event.release = release_name();
  event.environment = "production";
  event.sdk = ClientInfo{std::string(client_name),
                         std::string(store::app_version),
                         {"attach-stacktrace", "contexts", "panic", "process-stacktrace"}};
  // Zeroed first, so a failed uname leaves empty strings in the contexts.
  utsname system{};
  ::uname(&system);
  event.contexts["os"] = {"os",
                          {{"name", os_release_value("NAME")},
                           {"version", os_release_value("VERSION_ID")},
                           {"kernel_version", system.release}}};
  event.contexts["runtime"] = {"runtime", {{"name", "libstdc++"}, {"version", __VERSION__}}};
  event.contexts["device"] = {"device", {{"arch", system.machine}}};
  return event;
}

void send(const CrashEvent& event) {
  auto client = bound_client();
  if (!client) return;
  auto filtered = filter_crash_event(event);
  if (!filtered) return;
  // dump() without an indent writes one line and escapes line breaks, as the envelope needs:
  // newlines separate header, item header and event. The item header states no length, so
  // crash_event_json has to return a single line too.
  const std::string header = nlohmann::json{{"event_id", filtered->event_id}, {"dsn", client->address().text}}.dump();
  client->enqueue(header + "\n{\"type\":\"event\"}\n" + crash_event_json(*filtered) + "\n");
}

// Builds and sends the report of a fatal error with these frames; `when`
// replaces the time of the report when the error happened earlier.
void send_panic(const PanicInfo& panic, std::vector<StackFrame> frames, std::optional<std::time_t> when) {
  // Recorded first because send() reaches filter_crash_event, which takes the text from the
  // thread's slot and hands it to scrub_event.
  record_panic_message(panic);
  if (!bound_client()) {
    // No filter call follows, so the slot is cleared here; otherwise a later event on this thread
    // would be scrubbed with this text.
    last_panic_message.reset();
    return;
  }
  CrashEvent event = new_event("fatal");
  if (when) event.timestamp = utc_time(*when);
  ExceptionRecord exception;
  exception.type = "panic";
  exception.value = panic.message;
  exception.mechanism = Mechanism{"panic", false, std::nullopt, {}, {}, {}, {}};
  if (!frames.empty()) exception.stacktrace = StackTrace{std::move(frames), {}};
  event.exceptions.push_back(std::move(exception));
  send(event);
}

// Runs as the terminate handler, so it must not return. The current exception is rethrown only to
// learn its type: a std::exception gives its what() text, anything else an empty message of kind
// Other.
[[noreturn]] void report_termination() {
  PanicInfo panic;
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      panic = {PanicInfo::Payload::Formatted, error.what(), std::nullopt};
    } catch (...) {
      panic = {PanicInfo::Payload::Other, {}, std::nullopt};
    }
  } else {
    panic = {PanicInfo::Payload::Constant, "terminate called without an active exception", std::nullopt};
  }
  // The order matters: abort raises SIGABRT, and on_fatal_signal would leave a second report of
  // the same failure if the mark were not set by then. The flush precedes the abort because the
  // queue dies with the process.
  capture_panic(panic);
  // The abort below is the end of what was just reported.
  mark_fatal_error_reported();
  flush_crash_reports();
  std::abort();
}

}  // namespace

std::expected<CrashServiceAddress, std::string> parse_crash_report_address(std::string_view address) {
  const auto bad = [] { return std::unexpected(std::string("invalid crash-report address")); };
  if (!address.starts_with("https://")) return bad();
  const std::string_view rest = address.substr(8);
  const auto at = rest.find('@');
  const auto slash = rest.find('/');
  // For key@host/42 the '@' is at 3 and the slash at 8, giving key, host and 42. An '@' that first
  // appears after the slash belongs to the path and is refused.
  if (at == std::string_view::npos || slash == std::string_view::npos || at > slash) return bad();
  const std::string_view key = rest.substr(0, at);
  const std::string_view host = rest.substr(at + 1, slash - at - 1);
  const std::string_view project = rest.substr(slash + 1);
  // With digits only, a further slash or a query after the project is refused too; 42 ends up in
  // the path /api/42/envelope/.
  if (key.empty() || host.empty() || project.empty() || !std::ranges::all_of(project, core::is_ascii_digit))
    return bad();
  return CrashServiceAddress{fmt::format("https://{}/api/{}/envelope/", host, project), std::string(key),
                             std::string(address)};
}

std::optional<std::string> report_home_from_environment() {
  const char* home = std::getenv("HOME");
  std::optional<std::string> chosen;
  // A valid HOME wins even if the length check below then discards it; USERPROFILE is tried only
  // when HOME is unset or not UTF-8.
  if (home && core::is_valid_utf8(home)) {
    chosen = home;
  } else if (const char* profile = std::getenv("USERPROFILE"); profile && core::is_valid_utf8(profile)) {
    chosen = profile;
  }
  // Replacing a home of "/" by "~" would hit every slash in a report.
  if (chosen && chosen->size() <= 1) return std::nullopt;
  return chosen;
}

std::string release_name() {
  static const std::string name = fmt::format("quorvel@{}", store::app_version);
  return name;
}

// Undoes init_crash_reporting. The flush must come before the lock: it needs the client still
// bound, and it takes the same mutex through bound_client, which one thread cannot lock twice.
CrashReportingGuard::~CrashReportingGuard() {
  remove_fatal_signal_reports();
  std::set_terminate(previous_terminate_);
  flush_crash_reports();
  std::lock_guard lock(binding().mutex);
  binding().client.reset();
}

// Returns null for a blank address and changes nothing. Otherwise the caller must keep the guard
// for as long as reports are wanted, since destroying it unbinds the client.
std::unique_ptr<CrashReportingGuard> init_crash_reporting(std::string_view address, std::optional<std::string> home,
                                                          HttpsOptions options,
                                                          std::optional<std::filesystem::path> pending_folder) {
  address = core::trim_white_space(address);
  if (address.empty()) return nullptr;
  auto parsed = parse_crash_report_address(address);
  // The address is fixed when the program is built.
  if (!parsed) {
    std::fputs("the crash-report address of this build cannot be read\n", stderr);
    std::abort();
  }
  {
    std::lock_guard lock(binding().mutex);
    binding().client =
        std::make_shared<Client>(std::move(*parsed), std::move(home), std::move(options), pending_folder);
  }
  if (pending_folder) install_fatal_signal_reports(*pending_folder);
  return std::unique_ptr<CrashReportingGuard>(new CrashReportingGuard(std::set_terminate(report_termination)));
}

void send_pending_crash_reports() {
  auto client = bound_client();
  if (!client || !client->pending_folder()) return;
  // The files are deleted as they are read, so each crash gets one attempt, even if the filter
  // then drops it for lack of consent. Without a client the return above leaves them in place.
  for (auto& crash : take_pending_crashes(*client->pending_folder())) {
    // The signal's name comes from a fixed table: no user data.
    send_panic({PanicInfo::Payload::Constant, "fatal signal " + signal_name(crash.signal), std::nullopt},
               std::move(crash.frames), static_cast<std::time_t>(crash.time));
  }
}

bool crash_client_bound() { return bound_client() != nullptr; }

void record_panic_message(const PanicInfo& panic) { last_panic_message = panic_message_text(panic); }

std::optional<CrashEvent> filter_crash_event(const CrashEvent& event) {
  // Taken before the consent check, so a refused report empties the slot as well.
  std::optional<std::string> panic_text = std::exchange(last_panic_message, std::nullopt);
  if (!crash_reports_enabled()) return std::nullopt;
  auto client = bound_client();
  return scrub_event(event, client ? client->home() : std::nullopt, panic_text);
}

void capture_panic(const PanicInfo& panic) {
  // Without a client there is nobody to show the stack to.
  std::vector<StackFrame> frames = bound_client() ? current_stack_frames(1) : std::vector<StackFrame>();
  send_panic(panic, std::move(frames), std::nullopt);
}

void capture_message(std::string message, std::string level, std::map<std::string, std::string> tags,
                     std::map<std::string, std::string> extra) {
  // No exception is attached and no panic text recorded; the event still passes the same filter in
  // send().
  CrashEvent event = new_event(std::move(level));
  event.message = std::move(message);
  event.tags = std::move(tags);
  event.extra = std::move(extra);
  send(event);
}

void flush_crash_reports(std::chrono::milliseconds limit) {
  if (auto client = bound_client()) client->flush(limit);
}

}  // namespace qvl::app::updates
