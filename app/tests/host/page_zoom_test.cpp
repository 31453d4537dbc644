/*
 * Checks that zooming moves along a fixed ladder of levels and that a level survives being written
 * as text and read back.
 */
#include "qvl/app/host/page_zoom.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvl::app::host {
namespace {

TEST(PageZoom, TheKeysStepThroughTheLadderAndStayAtItsEnds) {
  struct Case {
    double from;
    ZoomStep step;
    double to;
  };
  // 1.0999999 counts as 1.1 and steps in to 1.25, while 1.05 lies between two rungs and steps out
  // to 1.0.
  const std::vector<Case> cases{
      {1.0, ZoomStep::In, 1.1},    {1.1, ZoomStep::In, 1.25},       {1.0, ZoomStep::Out, 0.9},
      {0.9, ZoomStep::Out, 0.8},   {5.0, ZoomStep::In, 5.0},        {0.25, ZoomStep::Out, 0.25},
      {2.5, ZoomStep::Reset, 1.0}, {1.0999999, ZoomStep::In, 1.25}, {1.05, ZoomStep::Out, 1.0},
  };
  for (const auto& given : cases) EXPECT_DOUBLE_EQ(zoomed(given.from, given.step), given.to) << given.from;
}

TEST(PageZoom, AKeptLevelIsReadBackOnlyWhenItIsOnTheLadder) {
  for (double level : {0.25, 0.67, 1.0, 1.1, 1.75, 5.0})
    EXPECT_EQ(read_zoom_level(zoom_level_text(level)), level) << level;
  // The whole text must be a level, so "1.1x" and " 1.1" fail.
  for (const std::string text : {"", "1.05", "7", "-1", "1.1x", " 1.1", "nan"})
    EXPECT_EQ(read_zoom_level(text), std::nullopt) << text;
}

}  // namespace
}  // namespace qvl::app::host
