// The zoom ladder of the pages and the text the level is kept as.
#include "qvl/app/host/page_zoom.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qvl::app::host {

namespace {

// The levels Chromium's web views step through.
constexpr std::array<double, 17> ladder{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

// A level read back or set by the view may differ from the ladder's in its
// last bits.
constexpr double same_level = 1e-6;

}  // namespace

double zoomed(double current, ZoomStep step) {
  switch (step) {
    case ZoomStep::Reset: return 1.0;
    case ZoomStep::In: {
      const auto above = std::ranges::find_if(ladder, [&](double level) { return level > current + same_level; });
      return above == ladder.end() ? ladder.back() : *above;
    }
    case ZoomStep::Out: {
      const auto below =
          std::find_if(ladder.rbegin(), ladder.rend(), [&](double level) { return level < current - same_level; });
      return below == ladder.rend() ? ladder.front() : *below;
    }
  }
  return current;
}

std::optional<double> read_zoom_level(std::string_view text) {
  double level = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const bool listed = std::ranges::any_of(ladder, [&](double step) { return std::abs(step - level) < same_level; });
  return listed ? std::optional(level) : std::nullopt;
}

std::string zoom_level_text(double level) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), level);
  return std::string(text.data(), written.ptr);
}

}  // namespace qvl::app::host
