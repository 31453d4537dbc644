// Two cheap commands for timing the command road: the depth of the undo and
// redo history, and one person's tooltip, each on the calling window's tree.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include "qvl/app/commands/command_table.hpp"
#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person_tooltip.hpp"

namespace qvl::app::commands::dispatch {

// The table generated from dispatch_manifest.json.
std::span<const CommandEntry> command_table();

inline std::expected<std::pair<std::int64_t, std::int64_t>, std::string> bench_history_depth(AppState& state) {
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto counts = store::history_step_counts(tree->document());
  if (!counts) return std::unexpected(store_error_to_string(counts.error()));
  return *counts;
}

inline std::expected<store::PersonTooltip, std::string> bench_person_tooltip(std::int64_t person_id, AppState& state) {
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto tooltip = store::person_tooltip_info(tree->document(), person_id);
  if (!tooltip) return std::unexpected(store_error_to_string(tooltip.error()));
  return std::move(*tooltip);
}

}  // namespace qvl::app::commands::dispatch
