// Probe commands for the handler tests: each body hands back what it was
// given, so a test sees exactly what the generated handler decoded, and
// counts its runs, so a test sees that a refused call never reached it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qvl/app/commands/command_table.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/commands/raw_bytes.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/json/value.hpp"
#include "qvl/store/filters/color_coding.hpp"
#include "qvl/store/filters/filter_evaluation.hpp"

namespace qvl::app::commands::probe {

// The probe commands' own table (generated from probe_manifest.json).
std::span<const CommandEntry> command_table();

// How many times any probe body ran.
inline int body_runs = 0;

// An empty optional becomes JSON null and stays visible in the answer: an optional holding 0 gives
// 0, one holding an empty list gives [], and nullopt gives null, so a test can tell absent from
// empty.
template <class T>
json::Value or_null(const std::optional<T>& value) {
  return value ? json::Value(*value) : json::Value(nullptr);
}

inline json::Value probe_search(std::string query, std::optional<std::int64_t> limit, AppState& /*state*/) {
  ++body_runs;
  return {{"query", query}, {"limit", or_null(limit)}};
}

// Each parameter has a type of its own to decode, and `small` alone is required; a call that gives
// nothing else still runs the body and sees nulls, with "absent" for `raw`.
inline json::Value probe_values(std::int32_t small, std::optional<std::uint32_t> count,
                                std::optional<std::uint64_t> big, std::optional<bool> flag,
                                std::optional<std::vector<std::int64_t>> ids,
                                std::optional<std::vector<std::string>> names,
                                std::optional<std::map<std::string, std::string>> field_values,
                                std::optional<json::Value> raw,
                                std::optional<std::map<std::string, json::Value>> values) {
  ++body_runs;
  // `raw` cannot go through or_null: a JSON null that was handed over as a value would look the
  // same as no argument. Null therefore answers null, while an empty optional answers "absent".
  return {{"small", small},
          {"count", or_null(count)},
          {"big", or_null(big)},
          {"flag", or_null(flag)},
          {"ids", or_null(ids)},
          {"names", or_null(names)},
          {"fields", or_null(field_values)},
          {"raw", raw ? *raw : json::Value("absent")},
          {"values", or_null(values)}};
}

// The scheme comes back as its enum number and the conditions as their count alone, so two decoded
// conditions answer 2, an empty list 0 and an absent one null.
inline json::Value probe_records(store::Scheme scheme, std::optional<std::vector<store::FilterCondition>> conditions) {
  ++body_runs;
  return {{"scheme", static_cast<int>(scheme)},
          {"conditions", conditions ? json::Value(conditions->size()) : json::Value(nullptr)}};
}

// Both arguments share one raw answer, the path's characters in front: path "ab" with bytes 1 and
// 2 gives 97, 98, 1, 2.
inline RawBytes probe_bytes(std::string path, std::vector<std::uint8_t> bytes) {
  ++body_runs;
  bytes.insert(bytes.begin(), path.begin(), path.end());
  return {std::move(bytes)};
}

// Only an absent text takes the default; an empty string that was given stays empty.
inline std::string probe_defaulted(std::optional<std::string> text) {
  ++body_runs;
  return text.value_or("the default");
}

// The outcome depends on the calling window's tree: the error of lock_open_tree becomes the
// command's error, and with a tree open the command succeeds without a value.
inline std::expected<void, std::string> probe_fail(AppState& state) {
  ++body_runs;
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return {};
}

inline void probe_nothing() { ++body_runs; }

// The error text carries double quotes and characters outside ASCII, so a test can see whether it
// reaches the caller unchanged. Success answers 3.
inline std::expected<std::uint64_t, std::string> probe_announce(bool fail, AppState& /*state*/,
                                                                const AppHandle& /*app*/) {
  ++body_runs;
  if (fail) return std::unexpected(std::string("nothing changed \"here\" → ✓"));
  return 3;
}

// Doubling sets the answer apart from a mere echo of the argument: 21 gives 42.
inline std::int64_t probe_async(std::int64_t id) {
  ++body_runs;
  return id * 2;
}

// The label is answered from two sources, the window argument and the scope in force while the
// body runs, so a test can compare them; without a scope the second is null.
inline json::Value probe_window(const CallingWindow& window, const AppHandle& /*app*/) {
  ++body_runs;
  return {{"window", window.label}, {"scope", or_null(window_scope_label())}};
}

}  // namespace qvl::app::commands::probe
