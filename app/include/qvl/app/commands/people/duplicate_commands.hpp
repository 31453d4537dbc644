// The commands of the duplicate finder, the person merge and the
// individual finder: candidate pairs, the preview of a merge, the merge
// itself (the only one that changes the tree, announced after success) and
// the candidates of the individual finder.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/people/person_merge.hpp"
#include "qvl/store/tools/duplicate_finding.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! At most `limit` pairs of likely duplicates (100 when absent; the store
//! reads a limit below 1 as 1).
[[nodiscard]] std::expected<std::vector<store::tools::DuplicatePair>, std::string> find_duplicates(
    std::optional<std::int64_t> limit, AppState& state);

//! The persons of the individual finder with the values of `property`: the
//! word name (any letter case) or a fact tag.
[[nodiscard]] std::expected<std::vector<store::tools::IndividualCandidate>, std::string> find_individual_candidates(
    std::string property, AppState& state);

//! What merging `duplicate` into `keep` would move and where they conflict.
[[nodiscard]] std::expected<store::MergePreview, std::string> merge_preview(std::int64_t keep, std::int64_t duplicate,
                                                                            AppState& state);

//! Merges `duplicate` into `keep` as one step "Merge person".
[[nodiscard]] std::expected<store::MergeResult, std::string> merge_persons(std::int64_t keep, std::int64_t duplicate,
                                                                           AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
