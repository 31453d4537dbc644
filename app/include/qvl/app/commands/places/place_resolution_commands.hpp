// The place-resolution commands: the gazetteer's proposal for every place,
// and the apply of the rows the user accepted as one history step. The
// apply announces "tree-changed" after every success, also for no rows.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/places/place_resolution.hpp"

namespace qvl::app::commands {

//! Every place with its proposal, by name without regard to case, then id.
[[nodiscard]] std::expected<std::vector<store::places::Resolution>, std::string> place_resolution_preview(
    AppState& state);

//! Writes the accepted rows ("Resolve All Place Names") and answers their
//! number; a row that no longer matches a fresh preview refuses them all.
[[nodiscard]] std::expected<std::uint64_t, std::string> place_resolution_apply(
    std::vector<store::places::Resolution> rows, AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
