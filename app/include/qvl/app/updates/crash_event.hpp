// A crash report as the crash-report client builds it, and the scrubber
// that rebuilds it from the short list of fields allowed to leave the
// machine before it is sent. Everything else any code put into the event
// (user, request, breadcrumbs, modules, threads, debug data, source lines,
// other contexts and tags) is dropped, whatever it holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Values of free shape (variables, registers, extra values) are held as
// compact JSON texts.
namespace qvl::app::updates {

//! One frame of a stack trace.
struct StackFrame {
  std::optional<std::string> function, symbol, module, package, filename, abs_path, addr_mode;  //!< scrubbed texts
  std::optional<std::uint64_t> lineno, colno;                                                   //!< kept
  std::optional<std::string> image_addr, instruction_addr, symbol_addr;                         //!< kept
  std::optional<bool> in_app;                          //!< kept: the program's own frame
  std::optional<std::string> context_line;             //!< dropped
  std::vector<std::string> pre_context, post_context;  //!< dropped
  std::string vars;                                    //!< dropped

  bool operator==(const StackFrame&) const = default;
};

//! A stack trace.
struct StackTrace {
  std::vector<StackFrame> frames;  //!< innermost last
  std::string registers;           //!< dropped

  bool operator==(const StackTrace&) const = default;
};

//! How an exception was caught.
struct Mechanism {
  std::string type;                                   //!< "panic" or "generic" after scrubbing
  std::optional<bool> handled, synthetic;             //!< kept
  std::optional<std::string> description, help_link;  //!< dropped
  std::string data, meta;                             //!< dropped

  bool operator==(const Mechanism&) const = default;
};

//! One exception of a report.
struct ExceptionRecord {
  std::string type;                          //!< "panic" or "error" after scrubbing
  std::optional<std::string> value;          //!< its message
  std::optional<std::string> module;         //!< dropped
  std::optional<StackTrace> stacktrace;      //!< frames scrubbed
  std::optional<StackTrace> raw_stacktrace;  //!< dropped
  std::optional<std::string> thread_id;      //!< kept
  std::optional<Mechanism> mechanism;        //!< reduced

  bool operator==(const ExceptionRecord&) const = default;
};

//! The client's description of itself.
struct ClientInfo {
  std::string name;                       //!< "quorvel-crash"
  std::string version;                    //!< its version
  std::vector<std::string> integrations;  //!< in installation order

  bool operator==(const ClientInfo&) const = default;
};

//! One context of a report: its kind and its members as texts.
struct EventContext {
  std::string type;                           //!< "os", "runtime", "device", …
  std::map<std::string, std::string> values;  //!< member → text

  bool operator==(const EventContext&) const = default;
};

//! A report event.
struct CrashEvent {
  std::string event_id;                                   //!< 32 hex digits
  std::string level;                                      //!< "fatal", "error", …
  std::string platform;                                   //!< "native"
  std::string timestamp;                                  //!< RFC 3339, UTC
  std::optional<std::string> release, dist, environment;  //!< kept
  std::optional<ClientInfo> sdk;                          //!< kept
  std::optional<std::string> server_name;                 //!< "desktop" after scrubbing
  std::optional<std::string> message;                     //!< scrubbed as a front-end message
  std::vector<ExceptionRecord> exceptions;                //!< each scrubbed
  std::map<std::string, EventContext> contexts;           //!< only "os" and "runtime" of their own kind stay
  std::map<std::string, std::string> tags;                //!< only "source" = "webview" stays
  std::map<std::string, std::string> extra;               //!< name → JSON; only a text "stack" stays, scrubbed
  std::map<std::string, std::string> dropped;             //!< every other field (name → JSON) the client set

  bool operator==(const CrashEvent&) const = default;
};

//! The event rebuilt from its allowed fields: texts scrubbed with `home`,
//! the first "panic" exception given `panic_text` when there is one.
CrashEvent scrub_event(const CrashEvent& event, const std::optional<std::string>& home,
                       const std::optional<std::string>& panic_text);

//! The event as the service's compact JSON; absent fields left out.
std::string crash_event_json(const CrashEvent& event);

}  // namespace qvl::app::updates
