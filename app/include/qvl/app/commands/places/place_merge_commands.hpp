// The place-merge commands: folding a duplicate place into the place that
// is kept, listing the merges that can still be taken back, and taking one
// back. The two edits announce "tree-changed" after a success only.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/places/place_merges.hpp"

namespace qvl::app::commands {

//! Merges place `duplicate` into place `keep` ("Merge places").
[[nodiscard]] std::expected<void, std::string> merge_places(std::int64_t keep, std::int64_t duplicate, AppState& state,
                                                            const AppHandle& app);

//! The merges that can be taken back, newest first.
[[nodiscard]] std::expected<std::vector<store::places::PlaceMerge>, std::string> place_merges(AppState& state);

//! Takes back the merge of history step `seq` ("Unmerge places").
[[nodiscard]] std::expected<void, std::string> unmerge_places(std::int64_t seq, AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
