// What the front end reports of itself: its script errors, as crash
// reports, and three export events, as usage events. Neither ever fails
// towards the front end, and nothing of what it sends is forwarded unless it
// passes the fixed rules here.
#pragma once

#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/json/value.hpp"

namespace qvl::app::commands {

//! A script error of a window: with consent and a crash-report client, a
//! report of level "error" with the scrubbed message, the tag "source"
//! "webview" and the stack's lines into the program's own scripts; at most
//! 20 per run (calls without consent or client do not count).
void report_ui_error(std::string message, std::optional<std::string> stack);

//! Records "book_exported" as {"format":"pdf"}; "report_exported" with a
//! format "pdf" or "csv" and a valid "report" kind; "chart_exported" with a
//! valid "chart" kind and a format "pdf", "svg" or "png". Anything else is
//! dropped. A valid kind is 1 to 40 ASCII letters, digits, "_" or "-".
void track_ui_event(std::string name, std::optional<json::Value> props, const AppHandle& app);

}  // namespace qvl::app::commands
