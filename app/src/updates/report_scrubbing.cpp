// The text rules of crash reports. The tables are the fixed vocabularies a
// report may carry: anything no table recognises is withheld, so a new kind
// of message can never leak what it holds.
#include "qvl/app/updates/report_scrubbing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qvl/core/unicode.hpp"

namespace qvl::app::updates {

namespace {

using Label = std::pair<std::string_view, std::string_view>;

// Tree, backup, GEDCOM, archive, document and picture files, lower case.
constexpr std::array<std::string_view, 16> scrubbed_extensions = {"qvl", "qvlb", "vtlo", "vtlob", "ged", "gedcom",
                                                                  "zip", "ftm",  "ftmb", "pdf",   "csv", "png",
                                                                  "jpg", "jpeg", "tif",  "tiff"};

// Characters that end the backward search for a file name's start. The space is not among them, so
// that in "/data/Old tree.ged" the whole "Old tree" is taken as the name.
constexpr std::string_view name_boundaries = "\t\n\"'(/<[\\`";

// Pairs of a text to look for and the label sent in its place. Order matters where a message holds
// several of them: an unwrap on an `Err` value that mentions PoisonError gets the
// `Result::unwrap()` label, because that row comes first.
constexpr std::array<Label, 17> panic_labels = {{
    {"is not a char boundary", "string index is not a char boundary"},
    {"index out of bounds", "index out of bounds"},
    {"out of bounds", "index out of bounds"},
    {"out of range", "index out of range"},
    {"slice index starts at", "slice index starts after its end"},
    {"called `Option::unwrap()` on a `None` value", "called `Option::unwrap()` on a `None` value"},
    {"called `Result::unwrap()` on an `Err` value", "called `Result::unwrap()` on an `Err` value"},
    {"called `Result::unwrap_err()` on an `Ok` value", "called `Result::unwrap_err()` on an `Ok` value"},
    {"already mutably borrowed", "RefCell already mutably borrowed"},
    {"already borrowed", "RefCell already borrowed"},
    {"PoisonError", "lock poisoned"},
    {"divide by zero", "attempt to divide by zero"},
    {"overflow", "arithmetic or capacity overflow"},
    {"assertion", "assertion failed"},
    {"not yet implemented", "not yet implemented"},
    {"not implemented", "not implemented"},
    {"unreachable code", "entered unreachable code"},
}};

// The class names that may be kept from the start of a message. They are compared whole, so a
// longer name that merely begins with one of them does not count.
constexpr std::array<std::string_view, 12> ui_error_classes = {
    "Error",    "TypeError",      "ReferenceError", "RangeError",     "SyntaxError",     "EvalError",
    "URIError", "AggregateError", "AbortError",     "DataCloneError", "NotAllowedError", "QuotaExceededError"};

// The same kind of table for errors of the user interface, where "…" stands in for names and
// values taken from the message. The first row that matches wins: "x is not a function or its
// return value is not iterable" is reported as "… is not a function".
constexpr std::array<Label, 38> ui_error_labels = {{
    {"Cannot read properties of undefined", "Cannot read properties of undefined"},
    {"Cannot read properties of null", "Cannot read properties of null"},
    {"Cannot set properties of undefined", "Cannot set properties of undefined"},
    {"Cannot set properties of null", "Cannot set properties of null"},
    {"Cannot destructure", "Cannot destructure \u2026"},
    {"undefined is not an object", "undefined is not an object"},
    {"null is not an object", "null is not an object"},
    {"is not a function", "\u2026 is not a function"},
    {"is not a constructor", "\u2026 is not a constructor"},
    {"is not iterable", "\u2026 is not iterable"},
    {"is not an entry object", "Iterator value \u2026 is not an entry object"},
    {"is not defined", "\u2026 is not defined"},
    {"Can't find variable", "Can't find variable \u2026"},
    {"before initialization", "Cannot access \u2026 before initialization"},
    {"Assignment to constant variable", "Assignment to constant variable"},
    {"Maximum call stack size exceeded", "Maximum call stack size exceeded"},
    {"Invalid time value", "Invalid time value"},
    {"Invalid Date", "Invalid Date"},
    {"Invalid array length", "Invalid array length"},
    {"Invalid string length", "Invalid string length"},
    {"Invalid count value", "Invalid count value"},
    {"Cannot convert undefined or null to object", "Cannot convert undefined or null to object"},
    {"circular structure", "Converting circular structure to JSON"},
    {"cyclic structures", "JSON.stringify cannot serialize cyclic structures"},
    {"'in' operator", "Cannot use 'in' operator to search for \u2026 in \u2026"},
    {"Reduce of empty array with no initial value", "Reduce of empty array with no initial value"},
    {"read only property", "Cannot assign to read only property \u2026"},
    {"readonly property", "Attempted to assign to readonly property"},
    {"is not extensible", "\u2026 object is not extensible"},
    {"Illegal invocation", "Illegal invocation"},
    {"is not valid JSON", "\u2026 is not valid JSON"},
    {"Unexpected end of JSON input", "Unexpected end of JSON input"},
    {"JSON Parse error", "JSON Parse error"},
    {"Failed to fetch", "Failed to fetch"},
    {"Load failed", "Load failed"},
    {"Too many re-renders", "Too many re-renders"},
    {"Maximum update depth exceeded", "Maximum update depth exceeded"},
    {"ResizeObserver loop", "ResizeObserver loop"},
}};

// React's phrase for its numbered production errors.
constexpr std::string_view minified_error_marker = "Minified React error #";

// The origins the window's own pages are served under, in the order tried.
constexpr std::array<std::string_view, 3> application_origins = {"quorvel://localhost/", "http://quorvel.localhost/",
                                                                 "https://quorvel.localhost/"};

// Limits the lines kept, not the lines read; dropped lines do not count towards it.
constexpr std::size_t max_stack_lines = 60;

// Returns the label of the first row whose text occurs anywhere in the message. The result points
// into the table and never into the message, so none of the message's own text gets through.
std::optional<std::string_view> first_label(std::string_view text, std::span<const Label> labels) {
  for (const auto& [needle, label] : labels)
    if (text.find(needle) != std::string_view::npos) return label;
  return std::nullopt;
}

// Every occurrence of `from` replaced by `to`, found left to right without
// overlapping.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty search text would be found at the same place for ever, and the loop would not end.
  if (from.empty()) return;
  std::string out;
  std::size_t at = 0;
  // The search goes on behind each match in the original text, so inserted replacements are not
  // searched again.
  for (std::size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size()) {
    out.append(text, at, found - at);
    out.append(to);
  }
  out.append(text, at);
  text = std::move(out);
}

bool is_ascii_alnum(char c) { return core::is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool starts_scrubbed_extension(std::string_view lower, std::size_t dot) {
  const std::string_view after = lower.substr(dot + 1);
  return std::ranges::any_of(scrubbed_extensions, [&](std::string_view ext) {
    // The extension must end where the text ends or before a character that is no ASCII letter or
    // digit: "a.ged," counts and "a.gedx" does not. In "a.gedcom" the entry "ged" fails on the
    // "c", but "gedcom" matches.
    return after.starts_with(ext) && (after.size() == ext.size() || !is_ascii_alnum(after[ext.size()]));
  });
}

// Where the file name before the dot begins: after the nearest boundary,
// else, when none occurs before the dot, after the nearest space, else at
// the start.
std::size_t file_name_start(std::string_view text, std::size_t dot) {
  const std::string_view before = text.substr(0, dot);
  // A boundary anywhere before the dot wins over a space, even when the space is nearer.
  if (auto boundary = before.find_last_of(name_boundaries); boundary != std::string_view::npos) return boundary + 1;
  if (auto space = before.rfind(' '); space != std::string_view::npos) return space + 1;
  return 0;
}

std::string scrub_file_names(const std::string& text) {
  // Lowering only ASCII letters keeps the length, so positions found in the lowered copy also hold
  // in the original text.
  const std::string lower = core::ascii_to_lower(text);
  std::vector<std::pair<std::size_t, std::size_t>> names;  // [start, dot)
  std::size_t previous_end = 0;
  for (std::size_t dot = lower.find('.'); dot != std::string::npos; dot = lower.find('.', dot + 1)) {
    if (!starts_scrubbed_extension(lower, dot)) continue;
    const std::size_t start = file_name_start(text, dot);
    const std::string_view name = std::string_view(text).substr(start, dot - start);
    if (name.empty() || start < previous_end || name.find_first_not_of(' ') == std::string_view::npos) continue;
    names.emplace_back(start, dot);
    previous_end = dot;
  }
  std::string out;
  std::size_t at = 0;
  for (const auto& [start, dot] : names) {
    out.append(text, at, start - at);
    out.append("<file>");
    // Copying resumes at the dot itself, which is what keeps the extension.
    at = dot;
  }
  out.append(text, at);
  return out;
}

// An unsigned decimal that fits in 32 bits, with an optional leading "+",
// in plain decimal; none otherwise.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // The digit test also refuses a second sign, so "+7" gives 7 while "++7" gives nothing.
  if (text.empty() || !std::ranges::all_of(text, core::is_ascii_digit)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a value beyond 32 bits as an error: 4294967295 is read, 4294967296 is not.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string scrub_report_text(std::string_view text, const std::optional<std::string>& home) {
  std::string out(text);
  if (home && !home->empty()) {
    // The home folder goes first, while its spelling is intact; the file name step could rewrite
    // part of it and the match would be lost.
    replace_all(out, *home, "~");
    std::string other = *home;
    // The home folder may also appear with the other kind of slash, so "C:\data\me" is searched
    // for as "C:/data/me" too.
    if (other.find('\\') != std::string::npos)
      std::ranges::replace(other, '\\', '/');
    else
      std::ranges::replace(other, '/', '\\');
    if (other != *home) replace_all(out, other, "~");
  }
  return scrub_file_names(out);
}

// Gives back a label from the table, or the withheld text when no row matches; no part of the
// message itself is returned.
std::string known_panic_prefix(std::string_view text) {
  return std::string(first_label(text, panic_labels).value_or(withheld_text));
}

std::string panic_message_text(const PanicInfo& panic) {
  std::string text;
  switch (panic.payload) {
    case PanicInfo::Payload::Constant: text = panic.message; break;
    // A formatted message can carry values from run time, so only its label is kept, while a
    // constant one passes unchanged.
    case PanicInfo::Payload::Formatted: text = known_panic_prefix(panic.message); break;
    case PanicInfo::Payload::Other: text = withheld_text; break;
  }
  // The source position is added for every kind of payload, so a withheld message still tells
  // where the panic happened.
  if (panic.location) {
    text +=
        fmt::format(" (at {}:{}:{})", panic.location->file_name(), panic.location->line(), panic.location->column());
  }
  return text;
}

// Builds "class: label" from fixed words only: "TypeError: people.map is not a function" becomes
// "TypeError: … is not a function". A React error number is the one value carried over from the
// message.
std::string scrub_ui_error_message(std::string_view message) {
  std::string_view error_class = "Error";
  std::string_view rest = message;
  if (auto colon = message.find(": "); colon != std::string_view::npos) {
    const std::string_view head = message.substr(0, colon);
    // An unlisted class stays part of the text that is searched, and the report says "Error"
    // instead.
    if (std::ranges::find(ui_error_classes, head) != ui_error_classes.end()) {
      error_class = head;
      rest = message.substr(colon + 2);
    }
  }
  if (auto marker = rest.find(minified_error_marker); marker != std::string_view::npos) {
    std::string_view digits = rest.substr(marker + minified_error_marker.size());
    digits = digits.substr(0, std::ranges::find_if_not(digits, core::is_ascii_digit) - digits.begin());
    const auto significant = digits.find_first_not_of('0');
    // Leading zeros are dropped before the length test, so "00418" counts as three digits and is
    // reported as 418.
    const std::string_view value = significant == std::string_view::npos ? "0" : digits.substr(significant);
    // The test for no digits is needed because an empty run also yields the value "0". A number
    // above 65535, such as 70000, falls through to the label table.
    if (!digits.empty() && value.size() <= 5) {
      if (auto number = parse_u32(value); number && *number <= 65535)
        return fmt::format("{}: {}{}", error_class, minified_error_marker, *number);
    }
  }
  return fmt::format("{}: {}", error_class, first_label(rest, ui_error_labels).value_or(withheld_text));
}

namespace {

// Where the first origin of the window's own pages begins in the line, and
// the origin: one of the application origins, in their order, else the
// browser mode's loopback origin with its port ("http://127.0.0.1:<port>/"
// or "http://localhost:<port>/"), where those pages are served on Linux.
std::optional<std::pair<std::size_t, std::string_view>> find_page_origin(std::string_view line) {
  // The order of the table decides, not the position in the line.
  for (std::string_view origin : application_origins) {
    if (const auto at = line.find(origin); at != std::string_view::npos) return std::pair(at, origin);
  }
  for (std::string_view host : {std::string_view("http://127.0.0.1:"), std::string_view("http://localhost:")}) {
    for (auto at = line.find(host); at != std::string_view::npos; at = line.find(host, at + 1)) {
      std::size_t end = at + host.size();
      while (end < line.size() && end - at - host.size() < 5 && core::is_ascii_digit(line[end])) ++end;
      if (end > at + host.size() && end < line.size() && line[end] == '/')
        return std::pair(at, line.substr(at, end + 1 - at));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> scrub_stack_line(std::string_view line) {
  line = core::trim_white_space(line);
  while (line.ends_with(')')) line.remove_suffix(1);
  const auto found = find_page_origin(line);
  if (!found) return std::nullopt;
  const auto [at, origin] = *found;
  const std::string_view after = line.substr(at + origin.size());
  // Line and column are split off from the right. A colon at position 0 is refused here, since
  // last - 1 would wrap around in the next search.
  const auto last = after.rfind(':');
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  const auto second = after.rfind(':', last - 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view path = after.substr(0, second);
  const auto line_number = parse_u32(after.substr(second + 1, last - second - 1));
  const auto column = parse_u32(after.substr(last + 1));
  if (!line_number || !column) return std::nullopt;
  // The path must be a plain script path of 3 to 120 characters. One with a query, such as
  // "index.js?v=3", fails because it does not end in ".js" or ".mjs".
  if (path.size() < 3 || path.size() > 120 || !(path.ends_with(".js") || path.ends_with(".mjs")) ||
      path.find("..") != std::string_view::npos || scan_identifier_chars(path))
    return std::nullopt;
  // The line is put together again from the checked parts, with the numbers printed anew, so "+07"
  // comes out as 7.
  return fmt::format("{}{}:{}:{}", origin, path, *line_number, *column);
}

std::optional<std::string> scrub_stack_lines(std::string_view stack) {
  std::vector<std::string> kept;
  while (kept.size() < max_stack_lines) {
    const auto end = stack.find('\n');
    std::string_view line = stack.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto scrubbed = scrub_stack_line(line)) kept.push_back(std::move(*scrubbed));
    if (end == std::string_view::npos) break;
    stack.remove_prefix(end + 1);
  }
  // No kept line gives nullopt rather than an empty text, so callers can tell that no stack is
  // left.
  if (kept.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(kept, "\n"));
}

// True means that the text holds a character outside ASCII letters, digits, "-", ".", "/" and "_";
// an empty text gives false. Callers therefore refuse a text when this returns true.
bool scan_identifier_chars(std::string_view text) {
  return !std::ranges::all_of(text,
                              [](char c) { return is_ascii_alnum(c) || c == '-' || c == '.' || c == '/' || c == '_'; });
}

}  // namespace qvl::app::updates
