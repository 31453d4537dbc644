// The crash-report client: set up once per process when the build has a
// crash-report address, it builds report events for fatal errors of the back
// end and for the front end's script errors, passes each through the
// before-send hook (consent, read at that moment, then the scrubber) and
// sends what is left from its own worker thread. Breadcrumbs are never
// recorded. The client runs whether or not the user agreed, so a change of
// mind takes effect at the next report.
//
// Thread safety: every function may be called from any thread; the text of
// the last fatal error is kept per thread.
#pragma once

#include <chrono>
#include <exception>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/updates/crash_event.hpp"
#include "qvl/app/updates/https_client.hpp"
#include "qvl/app/updates/report_scrubbing.hpp"

namespace qvl::app::updates {

//! Where reports go, read from "https://<public key>@<host>/<project id>".
struct CrashServiceAddress {
  std::string envelope_url;  //!< "https://<host>/api/<project id>/envelope/"
  std::string public_key;    //!< 32 lower-case hexadecimal digits
  std::string text;          //!< the address as given
};

//! Reads the address; fails with "invalid crash-report address".
[[nodiscard]] std::expected<CrashServiceAddress, std::string> parse_crash_report_address(std::string_view address);

//! The user's home folder as reports name it: $HOME when set and valid
//! UTF-8, else $USERPROFILE likewise; kept only when longer than one byte.
std::optional<std::string> report_home_from_environment();

//! "quorvel@0.5.0".
std::string release_name();

//! While it lives, the process's crash-report client is bound; when it
//! goes, what is queued is sent for at most the shutdown wait and the
//! client is unbound.
class CrashReportingGuard {
 public:
  ~CrashReportingGuard();
  CrashReportingGuard(const CrashReportingGuard&) = delete;
  CrashReportingGuard& operator=(const CrashReportingGuard&) = delete;

 private:
  friend std::unique_ptr<CrashReportingGuard> init_crash_reporting(std::string_view, std::optional<std::string>,
                                                                   HttpsOptions, std::optional<std::filesystem::path>);
  explicit CrashReportingGuard(std::terminate_handler previous) : previous_terminate_(previous) {}

  std::terminate_handler previous_terminate_;  //!< put back when the client goes
};

//! Sets the client up with the trimmed address (none when it is empty),
//! the report home and the request options; also makes a fatal end of the
//! program (std::terminate) a report, and, with a pending folder, a fatal
//! signal a report written there for the next start. A malformed address
//! is a broken build: the program stops.
std::unique_ptr<CrashReportingGuard> init_crash_reporting(
    std::string_view address, std::optional<std::string> home, HttpsOptions options = {},
    std::optional<std::filesystem::path> pending_folder = std::nullopt);

//! Sends the reports that fatal signals of earlier runs left in the
//! pending folder (with consent, read now) and removes them in any case.
void send_pending_crash_reports();

//! Whether a crash-report client is bound.
bool crash_client_bound();

//! Keeps the scrubbable text of a fatal error for the report the client
//! builds for it on this thread, replacing an earlier one.
void record_panic_message(const PanicInfo& panic);

//! The before-send hook: takes this thread's fatal-error text, then drops
//! the event without consent, or answers it scrubbed.
std::optional<CrashEvent> filter_crash_event(const CrashEvent& event);

//! Reports a fatal error of the back end (an exception of type "panic")
//! with the stack of the calling thread.
void capture_panic(const PanicInfo& panic);

//! Reports a message with `level`, the tags and extra values (name → JSON)
//! of a temporary scope.
void capture_message(std::string message, std::string level, std::map<std::string, std::string> tags,
                     std::map<std::string, std::string> extra);

//! Sends what is queued, waiting at most `limit`; nothing without a client.
void flush_crash_reports(std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace qvl::app::updates
