// The colour-coding commands: the stored codes, the marks they give every
// person, setting one person's code and clearing every code.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/filters/color_coding.hpp"
#include "qvl/store/filters/color_coding_json.hpp"
#include "qvl/store/filters/color_marks.hpp"

namespace qvl::app::commands {

//! The tree's colour codes in saving order.
[[nodiscard]] std::expected<std::vector<store::ColorCode>, std::string> color_codes(AppState& state);

//! The colours every marked person carries, ascending by person.
[[nodiscard]] std::expected<std::vector<store::PersonColorMarks>, std::string> color_marks(AppState& state);

//! Saves one person's code for one scheme (no colours clears it) and
//! announces the change; answers every code after it.
[[nodiscard]] std::expected<std::vector<store::ColorCode>, std::string> set_color_code(
    std::int64_t person_id, store::Scheme scheme, std::vector<std::string> colors, bool include_descendants,
    AppState& state, const AppHandle& app);

//! Removes every code as one step; the handler announces.
[[nodiscard]] std::expected<void, std::string> clear_all_colors(AppState& state);

}  // namespace qvl::app::commands
