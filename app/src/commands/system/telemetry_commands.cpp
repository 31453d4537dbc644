// The front end's error reports and export events.
#include "qvl/app/commands/system/telemetry_commands.hpp"

#include <algorithm>
#include <atomic>
#include <string_view>

#include <nlohmann/json.hpp>

#include "qvl/app/updates/crash_reports.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands {

namespace {

// Reports that reached the crash-report client in this run; a script error
// repeated in a loop stops at the limit.
std::atomic<unsigned> ui_error_reports_sent{0};
constexpr unsigned ui_error_report_limit = 20;

// The text of a string member of `props`; none when missing or no text.
std::optional<std::string> text_member(const std::optional<json::Value>& props, std::string_view key) {
  if (!props || !props->is_object()) return std::nullopt;
  auto found = props->find(key);
  if (found == props->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool valid_kind(const std::optional<std::string>& kind) {
  if (!kind || kind->empty() || kind->size() > 40) return false;
  return std::all_of(kind->begin(), kind->end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

void report_ui_error(std::string message, std::optional<std::string> stack) {
  if (!updates::crash_reports_enabled() || !updates::crash_client_bound()) return;
  if (ui_error_reports_sent.fetch_add(1) >= ui_error_report_limit) return;
  std::map<std::string, std::string> extra;
  if (stack) {
    // A script stack repeats the error's first line.
    std::string_view rest = *stack;
    if (rest.starts_with(message)) rest.remove_prefix(message.size());
    if (auto kept = updates::scrub_stack_lines(rest)) extra["stack"] = json::encode_string_result(*kept);
  }
  updates::capture_message(updates::scrub_ui_error_message(message), "error", {{"source", "webview"}},
                           std::move(extra));
}

void track_ui_event(std::string name, std::optional<json::Value> props, const AppHandle& /*app*/) {
  const std::optional<std::string> format = text_member(props, "format");
  if (name == "book_exported") {
    updates::track_event(name, json::Value{{"format", "pdf"}});
  } else if (name == "report_exported") {
    const auto report = text_member(props, "report");
    if ((format == "pdf" || format == "csv") && valid_kind(report))
      updates::track_event(name, json::Value{{"format", *format}, {"report", *report}});
  } else if (name == "chart_exported") {
    const auto chart = text_member(props, "chart");
    if ((format == "pdf" || format == "svg" || format == "png") && valid_kind(chart))
      updates::track_event(name, json::Value{{"chart", *chart}, {"format", *format}});
  }
}

}  // namespace qvl::app::commands
