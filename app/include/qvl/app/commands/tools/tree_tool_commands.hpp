// The tree clean-up commands: compacting the file, sorting children by
// birth, converting surname case, and finding and replacing text, each
// tool with a preview that only reads and an apply that is one step.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/core/name_case.hpp"
#include "qvl/store/tools/child_sort.hpp"
#include "qvl/store/tools/find_replace.hpp"
#include "qvl/store/tools/name_case_conversion.hpp"
#include "qvl/store/tools/tree_compaction.hpp"

namespace qvl::app::commands {

//! Rebuilds the tree file after its integrity check; no record changes.
[[nodiscard]] std::expected<store::tools::CompactionResult, std::string> compact_file(AppState& state);

//! The couples whose children are not in birth order.
[[nodiscard]] std::expected<std::vector<store::tools::ChildOrderPreview>, std::string> sort_children_preview(
    AppState& state);

//! Re-sorts them as one step; the number of couples. The handler announces.
[[nodiscard]] std::expected<std::uint64_t, std::string> sort_children_apply(AppState& state);

//! The surnames the case would change.
[[nodiscard]] std::expected<std::vector<store::tools::NameCasePreview>, std::string> convert_names_preview(
    core::NameCase name_case, AppState& state);

//! Converts them as one step; the number of surnames. The handler announces.
[[nodiscard]] std::expected<std::uint64_t, std::string> convert_names_apply(core::NameCase name_case, AppState& state);

//! Every record whose text the request would change.
[[nodiscard]] std::expected<std::vector<store::tools::ReplaceHit>, std::string> find_replace_preview(
    store::tools::FindReplace request, AppState& state);

//! Replaces the hits `only` chooses (all when none) as one step and
//! announces, also when nothing was replaced; the number of hits replaced.
[[nodiscard]] std::expected<std::uint64_t, std::string> find_replace_apply(
    store::tools::FindReplace request, std::optional<std::vector<store::tools::ReplaceKey>> only, AppState& state,
    const AppHandle& app);

}  // namespace qvl::app::commands
