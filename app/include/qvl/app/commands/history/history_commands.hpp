// Stepping through the open tree's edit history and paging its change log.
// Undo and redo replay one stored step and announce "tree-changed" after
// every successful call, also when there was nothing to replay, so each
// window refreshes what it shows.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/history/change_log.hpp"

namespace qvl::app::commands {

//! Undoes the newest applied step and refreshes the persons it touched;
//! answers its label, or none when nothing was left to undo.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> undo(AppState& state, const AppHandle& app);

//! Redoes the oldest undone step, as undo does.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> redo(AppState& state, const AppHandle& app);

//! The numbers of steps that can be undone and redone.
[[nodiscard]] std::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> history_depth(AppState& state);

//! A page of the change log's edit rows, newest first: `limit` clamped into
//! 1..1000, a negative `offset` read as 0.
[[nodiscard]] std::expected<std::vector<store::ChangeLogEntry>, std::string> change_log(std::int64_t limit,
                                                                                        std::int64_t offset,
                                                                                        AppState& state);

}  // namespace qvl::app::commands
