// The Window menu's commands on the test host: the window list with shared
// slots and gone windows, focusing, zooming, minimizing and closing, and
// that none of them sends an event.
#include "qvl/app/commands/windows/window_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {
namespace {

using WindowCommands = CommandTest;

// The expected rows stand in the numeric order of their labels, tree-2 before tree-10, where a
// plain text sort would put tree-10 first.
TEST_F(WindowCommands, ListsOpenWindowsWithTheirTreesInLabelOrder) {
  const std::string path = open_scratch_tree("tree-2", "Smith").string();
  // Puts tree-10 on the slot of tree-2, so one path and later one broken lock show up in both
  // rows.
  state.windows.share_window_tree("tree-2", "tree-10");
  (void)state.windows.tree_slot_for_label("tree-3");  // registered, but its window is gone
  host.add_window("tree-2", "Smith \u2014 Quorvel");
  host.add_window("tree-10", "Smith \u2014 Quorvel");

  WindowScope scope("tree-10");
  // The scope makes tree-10 the calling window. The first flag is true in its row only, the second
  // in both rows on its slot, and tree-3 gets no row.
  EXPECT_EQ(list_windows(state, app), (std::vector<WindowInfo>{
                                          {"main", "Quorvel", tree_path().string(), false, false},
                                          {"tree-2", "Smith \u2014 Quorvel", path, false, true},
                                          {"tree-10", "Smith \u2014 Quorvel", path, true, true},
                                      }));

  // A path that cannot be read costs a row its path, not its place: three rows must still come
  // back.
  app::testing::poison(state.windows.tree_slot_for_label("tree-2")->path);
  auto rows = list_windows(state, app);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].path, std::nullopt);
  EXPECT_EQ(rows[2].path, std::nullopt);  // the same slot, the same broken lock
  EXPECT_TRUE(host.take_events().empty());
}

TEST_F(WindowCommands, TheOnlyWindowWithoutATree) {
  unload_tree();
  // With no path to compare, the second flag must still be true for the window's own row.
  state.windows.remember_active_window("main");
  EXPECT_EQ(list_windows(state, app), (std::vector<WindowInfo>{{"main", "Quorvel", std::nullopt, true, true}}));
}

TEST_F(WindowCommands, FocusRestoresAMinimizedWindow) {
  host.add_window("tree-1");
  // Minimized first, so that the cleared flag further down can only come from focus_window.
  ASSERT_TRUE(minimize_window({"tree-1"}, app));
  EXPECT_TRUE(host.window_flags("tree-1")->minimized);
  ASSERT_TRUE(focus_window("tree-1", app));
  EXPECT_FALSE(host.window_flags("tree-1")->minimized);
  EXPECT_TRUE(host.window_flags("tree-1")->focused);
  EXPECT_EQ(focus_window("tree-9", app), std::unexpected(std::string("tree-9 is not open")));
  // Labels match by case: main is open, yet Main is refused, and the error repeats the label as it
  // was given.
  EXPECT_EQ(focus_window("Main", app), std::unexpected(std::string("Main is not open")));
  EXPECT_TRUE(host.take_events().empty());
}

TEST_F(WindowCommands, ZoomTwiceGivesTheFormerStateBack) {
  ASSERT_TRUE(zoom_window({"main"}, app));
  EXPECT_TRUE(host.window_flags("main")->maximized);
  // The same call undoes itself: the first zoom maximizes, the second restores.
  ASSERT_TRUE(zoom_window({"main"}, app));
  EXPECT_FALSE(host.window_flags("main")->maximized);
}

TEST_F(WindowCommands, WindowOperationsOnAGoneWindowFail) {
  const std::expected<void, std::string> gone = std::unexpected(std::string("tree-4 is not open"));
  EXPECT_EQ(zoom_window({"tree-4"}, app), gone);
  EXPECT_EQ(minimize_window({"tree-4"}, app), gone);
  EXPECT_EQ(close_window({"tree-4"}, app), gone);
  // close_window must fail before it asks the host for anything, so no request is on record.
  EXPECT_TRUE(host.closed().empty());
}

TEST_F(WindowCommands, CloseAsksTheWindowsToClose) {
  host.add_window("tree-1");
  ASSERT_TRUE(close_window({"tree-1"}, app));
  EXPECT_EQ(host.closed(), (std::vector<std::string>{"tree-1"}));
  close_all_windows(app);
  // The host records requests to close and keeps the window, so tree-1 is asked once by
  // close_window and again by close_all_windows. Sorting keeps the check free of the order in
  // which the windows are asked.
  auto closed = host.closed();
  std::sort(closed.begin(), closed.end());
  EXPECT_EQ(closed, (std::vector<std::string>{"main", "tree-1", "tree-1", "tree-2"}));
  EXPECT_TRUE(host.take_events().empty());
}

}  // namespace
}  // namespace qvl::app::commands::testing
