// The commands of media categories and image edits, and of person
// portraits. The two edits announce "tree-changed" after every success.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/media/media_preview.hpp"
#include "qvl/store/media/portraits.hpp"

namespace qvl::app::commands {

//! Every media item's categories and image edits.
[[nodiscard]] std::expected<std::vector<store::Presentation>, std::string> media_presentations(AppState& state);

//! Checks and stores one item's categories and image edits ("Edit media
//! categories and image").
[[nodiscard]] std::expected<void, std::string> media_save_presentation(store::Presentation input, AppState& state,
                                                                       const AppHandle& app);

//! The portraits of the persons, each once, in the order asked; private
//! ones only with `include_private` (absent counts as false).
[[nodiscard]] std::expected<std::vector<store::places::PersonPortrait>, std::string> person_portraits(
    std::vector<std::int64_t> person_ids, std::optional<bool> include_private, AppState& state);

//! Makes media item `media_id` the person's portrait, or without one
//! removes the portrait ("Set portrait", "Remove portrait").
[[nodiscard]] std::expected<void, std::string> set_person_portrait(std::int64_t person_id,
                                                                   std::optional<std::int64_t> media_id,
                                                                   AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
