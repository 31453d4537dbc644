// The report scrubber and the report's JSON form. The scrubber starts from
// an empty event and copies only what the allow-list names, so a field
// added by any code later is dropped without anyone having to think of it.
#include "qvl/app/updates/crash_event.hpp"

#include <nlohmann/json.hpp>

#include "qvl/app/updates/report_scrubbing.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::updates {

namespace {

using Home = std::optional<std::string>;

// An absent text stays absent and does not turn into an empty one, so the report later leaves its
// key out.
std::optional<std::string> scrub_text(const std::optional<std::string>& text, const Home& home) {
  if (!text) return std::nullopt;
  return scrub_report_text(*text, home);
}

// Each text is scrubbed with the home folder in hand, while line numbers, addresses and the in_app
// flag pass unchanged. The frame's context_line is not copied, so no source text leaves with the
// report. A new field in StackFrame stays out until it is named here.
StackFrame scrub_stack_frame(const StackFrame& frame, const Home& home) {
  StackFrame out;
  out.function = scrub_text(frame.function, home);
  out.symbol = scrub_text(frame.symbol, home);
  out.module = scrub_text(frame.module, home);
  out.package = scrub_text(frame.package, home);
  out.filename = scrub_text(frame.filename, home);
  out.abs_path = scrub_text(frame.abs_path, home);
  out.addr_mode = scrub_text(frame.addr_mode, home);
  out.lineno = frame.lineno;
  out.colno = frame.colno;
  out.image_addr = frame.image_addr;
  out.instruction_addr = frame.instruction_addr;
  out.symbol_addr = frame.symbol_addr;
  out.in_app = frame.in_app;
  return out;
}

// Rebuilds one exception from the permitted parts. The last parameter is shared by all exceptions
// of an event and is emptied by the first one that uses it, so the order of the calls decides who
// gets the text. The exception's module is not carried over.
ExceptionRecord scrub_exception(const ExceptionRecord& exception, const Home& home,
                                std::optional<std::string>& unused_panic_text) {
  ExceptionRecord out;
  const bool panic = exception.type == "panic";
  // Any type other than "panic" is reduced to "error", so a type such as "TypeError" does not
  // appear in the report.
  out.type = panic ? "panic" : "error";
  if (panic && unused_panic_text) {
    // The panic text handed in replaces the exception's own value, which is not sent along in this
    // case.
    out.value = scrub_report_text(*unused_panic_text, home);
    unused_panic_text.reset();  // it serves one exception at most
  } else {
    // Reached by ordinary errors, by a second panic and by a panic without a separate text. The
    // raw value goes only through known_panic_prefix; a missing value is treated as an empty one.
    out.value = known_panic_prefix(exception.value.value_or(""));
  }
  // An exception without a stack trace stays without one, whereas a trace without frames is kept
  // as an empty trace.
  if (exception.stacktrace) {
    StackTrace trace;
    for (const auto& frame : exception.stacktrace->frames) trace.frames.push_back(scrub_stack_frame(frame, home));
    out.stacktrace = std::move(trace);
  }
  out.thread_id = exception.thread_id;
  if (exception.mechanism) {
    Mechanism mechanism;
    // The mechanism's own type is replaced by one of two fixed words; only its two flags come from
    // the event.
    mechanism.type = panic ? "panic" : "generic";
    mechanism.handled = exception.mechanism->handled;
    mechanism.synthetic = exception.mechanism->synthetic;
    out.mechanism = std::move(mechanism);
  }
  return out;
}

// Walks the list of permitted keys and not the context's values, so an unknown value is dropped
// silently and a permitted key that is missing is simply skipped.
EventContext reduced_context(const EventContext& context, std::initializer_list<const char*> keys) {
  EventContext out{context.type, {}};
  for (const char* key : keys)
    if (auto found = context.values.find(key); found != context.values.end()) out.values.insert(*found);
  return out;
}

// The value of a text extra; none for any other JSON.
std::optional<std::string> json_text(const std::string& value) {
  // The last argument turns off exceptions: malformed JSON comes back as a discarded value and is
  // treated like any non-text. The input "abc" with its quotes gives abc, while 42 gives none.
  auto parsed = nlohmann::json::parse(value, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_string()) return std::nullopt;
  return parsed.get<std::string>();
}

// An absent value leaves its key out altogether instead of writing null. Text arguments take this
// overload, since a plain function is preferred to an equally good template.
void put(nlohmann::json& object, const char* key, const std::optional<std::string>& value) {
  if (value) object[key] = *value;
}
template <class T>
void put(nlohmann::json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

nlohmann::json frame_json(const StackFrame& frame) {
  // Begun explicitly as an object because a default-constructed JSON value is null, and a frame
  // with no fields set would otherwise be written as null instead of {}.
  nlohmann::json out = nlohmann::json::object();
  put(out, "function", frame.function);
  put(out, "symbol", frame.symbol);
  put(out, "module", frame.module);
  put(out, "package", frame.package);
  put(out, "filename", frame.filename);
  put(out, "abs_path", frame.abs_path);
  put(out, "addr_mode", frame.addr_mode);
  put(out, "lineno", frame.lineno);
  put(out, "colno", frame.colno);
  put(out, "image_addr", frame.image_addr);
  put(out, "instruction_addr", frame.instruction_addr);
  put(out, "symbol_addr", frame.symbol_addr);
  put(out, "in_app", frame.in_app);
  // Written only when the frame has one, which is not the case for frames that scrub_stack_frame
  // made.
  put(out, "context_line", frame.context_line);
  return out;
}

// Only the type is written in every case; the other members follow what the exception holds.
// Scrubbing is not done here, so an event meant to be sent has to pass scrub_event first.
nlohmann::json exception_json(const ExceptionRecord& exception) {
  nlohmann::json out = {{"type", exception.type}};
  put(out, "value", exception.value);
  put(out, "module", exception.module);
  put(out, "thread_id", exception.thread_id);
  if (exception.stacktrace) {
    nlohmann::json frames = nlohmann::json::array();
    for (const auto& frame : exception.stacktrace->frames) frames.push_back(frame_json(frame));
    // The doubled braces make an object with the one member "frames", and the list stays an array
    // even when it is empty.
    out["stacktrace"] = {{"frames", std::move(frames)}};
  }
  if (exception.mechanism) {
    nlohmann::json mechanism = {{"type", exception.mechanism->type}};
    put(mechanism, "handled", exception.mechanism->handled);
    put(mechanism, "synthetic", exception.mechanism->synthetic);
    out["mechanism"] = std::move(mechanism);
  }
  return out;
}

}  // namespace

// Whatever is not named below is left out of the result, among it the event's dropped members. The
// fields up to sdk are copied without scrubbing, so free text must not be added to that group.
CrashEvent scrub_event(const CrashEvent& event, const Home& home, const std::optional<std::string>& panic_text) {
  CrashEvent out;
  out.event_id = event.event_id;
  out.level = event.level;
  out.platform = event.platform;
  out.timestamp = event.timestamp;
  out.release = event.release;
  out.dist = event.dist;
  out.environment = event.environment;
  out.sdk = event.sdk;
  // A fixed word stands in for the event's own server name, so a machine's name does not reach the
  // report.
  out.server_name = "desktop";
  // A working copy, because scrub_exception empties it on use while the caller's text is const.
  // With two panics in the list, the first gets the text and the second falls back to its known
  // prefix.
  std::optional<std::string> unused_panic_text = panic_text;
  for (const auto& exception : event.exceptions)
    out.exceptions.push_back(scrub_exception(exception, home, unused_panic_text));
  // Both the key and the context's own type must say "os", so a different kind of context stored
  // under that name is not let through. The runtime context is held to the same rule.
  if (auto os = event.contexts.find("os"); os != event.contexts.end() && os->second.type == "os")
    out.contexts["os"] = reduced_context(os->second, {"name", "version", "build", "kernel_version"});
  if (auto rt = event.contexts.find("runtime"); rt != event.contexts.end() && rt->second.type == "runtime")
    out.contexts["runtime"] = reduced_context(rt->second, {"name", "version"});
  // The only tag that survives is source with exactly the value "webview"; any other value drops
  // the tag.
  if (auto source = event.tags.find("source"); source != event.tags.end() && source->second == "webview")
    out.tags.insert(*source);
  // Extras are held as JSON text, so the stack is decoded, filtered line by line and encoded
  // again. If it is not a JSON string, or the filter gives nothing back, the extra is left out
  // rather than passed on raw.
  if (auto stack = event.extra.find("stack"); stack != event.extra.end()) {
    if (auto text = json_text(stack->second))
      if (auto kept = scrub_stack_lines(*text)) out.extra["stack"] = json::encode_string_result(*kept);
  }
  if (event.message) out.message = scrub_ui_error_message(*event.message);
  return out;
}

// The first four members are always present; the optional ones are omitted when unset. The
// function writes whatever the event holds, including extras and dropped members that scrub_event
// would have removed.
std::string crash_event_json(const CrashEvent& event) {
  nlohmann::json out = {{"event_id", event.event_id},
                        {"level", event.level},
                        {"platform", event.platform},
                        {"timestamp", event.timestamp}};
  put(out, "release", event.release);
  put(out, "dist", event.dist);
  put(out, "environment", event.environment);
  put(out, "server_name", event.server_name);
  if (event.sdk)
    out["sdk"] = {
        {"name", event.sdk->name}, {"version", event.sdk->version}, {"integrations", event.sdk->integrations}};
  if (event.message) out["message"] = {{"formatted", *event.message}};
  if (!event.exceptions.empty()) {
    nlohmann::json values = nlohmann::json::array();
    for (const auto& exception : event.exceptions) values.push_back(exception_json(exception));
    out["exception"] = {{"values", std::move(values)}};
  }
  for (const auto& [key, context] : event.contexts) {
    nlohmann::json object = {{"type", context.type}};
    for (const auto& [name, value] : context.values) object[name] = value;
    // The outer "contexts" object comes into being with the first entry, so an event without
    // contexts has no such key. The tags and extras below work the same way.
    out["contexts"][key] = std::move(object);
  }
  for (const auto& [key, value] : event.tags) out["tags"][key] = value;
  // The stored text is already JSON, so it is parsed before being put in; assigned directly it
  // would be quoted a second time and arrive as a string.
  for (const auto& [key, value] : event.extra) out["extra"][key] = nlohmann::json::parse(value, nullptr, false);
  // These go to the top level of the report and come last, so one that shares a name with a member
  // above, such as "level", replaces it.
  for (const auto& [key, value] : event.dropped) out[key] = nlohmann::json::parse(value, nullptr, false);
  return out.dump();
}

}  // namespace qvl::app::updates
