// Menu activations: the window they are for, the "menu-command" event, the
// ids the shell runs itself, and a new window when none is open; opening a
// window with its tree's title.
#include "qvl/app/shell/menu_events.hpp"

#include <gtest/gtest.h>

#include "backup/backup_test_support.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/windows.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app {
namespace {

using backup::testing::TempDir;
using host::RecordedEvent;

class MenuEvents : public ::testing::Test {
 protected:
  AppState state;
  host::FakeHost host;
  // Declared last because it is made from the two members above, and members are constructed in
  // the order they are written.
  commands::AppHandle app{state, host};
};

TEST_F(MenuEvents, TheTargetIsFocusedThenLastFocusedThenTheFirstLabel) {
  EXPECT_EQ(menu_target_window(app), std::nullopt);
  // The windows are added out of order on purpose: "main" is chosen because it sorts before
  // "tree-1" and "tree-2", not because it was opened first.
  host.add_window("tree-1");
  host.add_window("main");
  host.add_window("tree-2");
  EXPECT_EQ(menu_target_window(app), "main");
  remember_focused_window(app, "tree-9");  // not open: passed over
  EXPECT_EQ(menu_target_window(app), "main");
  remember_focused_window(app, "tree-1");
  EXPECT_EQ(menu_target_window(app), "tree-1");
  // Real focus wins over the remembered window, which is still "tree-1" here.
  ASSERT_TRUE(host.focus_window("tree-2"));
  EXPECT_EQ(menu_target_window(app), "tree-2");

  on_menu_event(app, "file-open");
  // The event is broadcast to "*"; the payload's "window" field names the one it is meant for.
  EXPECT_EQ(host.take_events(),
            (std::vector<RecordedEvent>{{"*", "menu-command", R"({"window":"tree-2","id":"file-open"})"}}));

  testing::poison(state.menus.last_focused);
  remember_focused_window(app, "main");
  // "tree-1" was remembered before the lock was poisoned, yet reading now gives none instead of a
  // value that may be half written.
  EXPECT_EQ(last_focused_window(state.menus), std::nullopt);
}

TEST_F(MenuEvents, CloseAllClosesEveryWindowAndSendsNoCommand) {
  host.add_window("main");
  host.add_window("tree-3");
  on_menu_event(app, "window-close-all");
  auto closed = host.closed();
  // Sorted because the order of closing is not part of the check.
  std::sort(closed.begin(), closed.end());
  EXPECT_EQ(closed, (std::vector<std::string>{"main", "tree-3"}));
  EXPECT_TRUE(host.take_events().empty());
}

TEST_F(MenuEvents, WithNoWindowAMenuOpensAnEmptyOne) {
  on_menu_event(app, "file-new");
  EXPECT_EQ(host.window_labels(), (std::vector<std::string>{"tree-1"}));
  EXPECT_EQ(host.window_title("tree-1"), "Quorvel");
  EXPECT_EQ(state.windows.registered_window_labels(), (std::vector<std::string>{"tree-1"}));
  // The activation is spent on opening the window: no "menu-command" for "file-new" follows it.
  EXPECT_EQ(host.take_events(), (std::vector<RecordedEvent>{{"*", "windows-changed", "null"}}));

  // A window that fails to open is dropped quietly, its label let go.
  AppState other;
  host::FakeHost failing;
  failing.fail_create_window("no display");
  on_menu_event({other, failing}, "file-new");
  EXPECT_TRUE(other.windows.registered_window_labels().empty());
  EXPECT_TRUE(failing.take_events().empty());
}

TEST_F(MenuEvents, ANewWindowIsTitledAfterItsTree) {
  TempDir dir;
  auto doc = store::create_tree((dir / "Smith.qvl").string(), "Smith");
  ASSERT_TRUE(doc);
  testing::open_in_window(state, "main", std::move(*doc), dir / "Smith.qvl");
  // "tree-1" gets its title through the slot it shares with "main", without opening the file
  // itself.
  state.windows.share_window_tree("main", "tree-1");
  ASSERT_TRUE(open_tree_window(app, "tree-1"));
  EXPECT_EQ(host.window_title("tree-1"), "Smith \u2014 Quorvel");

  // A poisoned tree does not stop a window from opening; the title falls back to the plain
  // application name.
  testing::poison(state.windows.tree_slot_for_label("main")->document);
  ASSERT_TRUE(open_tree_window(app, "tree-2"));
  ASSERT_TRUE(open_tree_window(app, "tree-1"));
  EXPECT_EQ(host.window_title("tree-1"), "Quorvel");

  host.fail_create_window("no display");
  EXPECT_EQ(open_tree_window(app, "tree-5"), std::unexpected(std::string("Could not open a new window: no display")));
  emit_windows_changed(app);
  // Several windows were opened above, yet one event is recorded, the one from
  // emit_windows_changed. open_tree_window sends none, so its caller has to announce the change.
  EXPECT_EQ(host.take_events(), (std::vector<RecordedEvent>{{"*", "windows-changed", "null"}}));
}

}  // namespace
}  // namespace qvl::app
