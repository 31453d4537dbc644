// The zoom of the pages in the native windows. The web views of the
// platforms the program was designed for zoom a page with Ctrl+plus,
// Ctrl+minus and Ctrl+0 through a fixed ladder of levels and keep the level
// from run to run; WebKitGTK does neither, so the native host does both with
// the same ladder. One level holds for every window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvl::app::host {

//! A zoom key: one level up, one level down, or back to 100 %.
enum class ZoomStep : std::uint8_t { In, Out, Reset };

//! The level after `step` from `current`: the next level of the ladder
//! (25 % to 500 %) above or below it, staying at the ends; 1 for Reset.
double zoomed(double current, ZoomStep step);

//! The level a kept text names; none when it is no level of the ladder.
std::optional<double> read_zoom_level(std::string_view text);

//! The text a level is kept as.
std::string zoom_level_text(double level);

}  // namespace qvl::app::host
