// Undo, redo, the history depth, the change-log page and the interface
// settings through their bodies: labels, counts, clamps, announcements, and
// that settings make no history step.
#include "qvl/app/commands/history/history_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/app/commands/settings/ui_setting_commands.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/person_edits.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::tree_changed;
using Events = std::vector<host::RecordedEvent>;
using Depth = std::pair<std::uint64_t, std::uint64_t>;

// Calls the history, change-log and interface-setting bodies directly, without the command table.
// Each test opens a scratch tree in window "main", picks the calling window with a WindowScope,
// and checks both the result and the events recorded since they were last read.
class HistoryCommands : public CommandTest {
 protected:
  void SetUp() override { open_scratch_tree("main", "Smith"); }
  const Events changed{{"*", "tree-changed", tree_changed("\"main\"")}};
};

TEST_F(HistoryCommands, UndoAndRedoStepThroughOneEdit) {
  WindowScope scope("main");
  EXPECT_EQ(*history_depth(state), (Depth{0, 0}));
  EXPECT_EQ(*undo(state, app), std::nullopt);  // nothing to undo: null, still announced
  EXPECT_EQ(events(), changed);

  // This helper adds an undo step but records no event, so the events read after the undo are the
  // undo's own.
  add_person("Anna", "Smith", "U", std::nullopt, "main");
  EXPECT_EQ(*history_depth(state), (Depth{1, 0}));
  EXPECT_EQ(*undo(state, app), "Add person");
  EXPECT_EQ(events(), changed);
  EXPECT_EQ(*history_depth(state), (Depth{0, 1}));
  EXPECT_EQ(*redo(state, app), "Add person");
  EXPECT_EQ(events(), changed);
  EXPECT_EQ(*history_depth(state), (Depth{1, 0}));
  EXPECT_EQ(*redo(state, app), std::nullopt);
  EXPECT_EQ(events(), changed);
  // The depth is written as an array with the undo count first and the redo count second.
  EXPECT_EQ(json::encode_compact(*history_depth(state)), "[1,0]");
}

TEST_F(HistoryCommands, ChangeLogClampsItsPage) {
  for (int i = 0; i < 3; ++i) add_person("Anna", "Smith", "U", std::nullopt, "main");
  WindowScope scope("main");
  struct Case {
    std::int64_t limit;
    std::int64_t offset;
    std::size_t rows;
  };
  // With three entries logged, limits of 0 and -5 are raised to 1, and 5000 gives just the three
  // there are. An offset of -3 counts as 0, offset 2 leaves one row, and offset 10 gives an empty
  // page instead of an error.
  const Case cases[] = {{0, 0, 1}, {-5, 0, 1}, {5000, 0, 3}, {2, -3, 2}, {2, 2, 1}, {10, 10, 0}};
  for (const auto& c : cases) {
    auto page = change_log(c.limit, c.offset, state);
    QVL_ASSERT_OK(page);
    EXPECT_EQ(page->size(), c.rows) << c.limit << "/" << c.offset;
  }
  auto newest = change_log(1, 0, state);
  ASSERT_EQ(newest->size(), 1u);
  EXPECT_EQ(newest->front().action, "create_person");
  EXPECT_EQ(newest->front().label, "Add person");
  EXPECT_EQ(newest->front().person_name, "Anna Smith");
  EXPECT_EQ(events(), Events{});
}

TEST_F(HistoryCommands, UiSettingsAreStoredWithoutHistory) {
  WindowScope scope("main");
  EXPECT_EQ(*ui_setting_get("layout", state), std::nullopt);
  QVL_ASSERT_OK(ui_setting_set("layout", "{\"wide\":true}", state));
  EXPECT_EQ(*ui_setting_get("layout", state), "{\"wide\":true}");
  // An empty text is a stored value and reads back as "", whereas std::nullopt removes the
  // setting.
  QVL_ASSERT_OK(ui_setting_set("layout", "", state));
  EXPECT_EQ(*ui_setting_get("layout", state), "");
  QVL_ASSERT_OK(ui_setting_set("layout", std::nullopt, state));
  EXPECT_EQ(*ui_setting_get("layout", state), std::nullopt);
  QVL_ASSERT_OK(ui_setting_set("layout", std::nullopt, state));  // deleting nothing is no failure
  EXPECT_EQ(*history_depth(state), (Depth{0, 0}));
  EXPECT_EQ(events(), Events{});
}

TEST_F(HistoryCommands, FrameFailuresAnnounceNothing) {
  // Poisoning the document of "main" gives the loop two different failures: "tree-2" has no tree
  // at all, and "main" has one that can't be used. Each body must pass the text on unchanged.
  app::testing::poison(state.windows.tree_slot_for_label("main")->document);
  struct Case {
    const char* window;
    const char* text;
  };
  for (const Case c : {Case{"tree-2", "no tree is open"}, Case{"main", "state poisoned"}}) {
    WindowScope scope(c.window);
    EXPECT_EQ(undo(state, app).error(), c.text);
    EXPECT_EQ(redo(state, app).error(), c.text);
    EXPECT_EQ(history_depth(state).error(), c.text);
    EXPECT_EQ(change_log(10, 0, state).error(), c.text);
    EXPECT_EQ(ui_setting_get("x", state).error(), c.text);
    EXPECT_EQ(ui_setting_set("x", "1", state).error(), c.text);
  }
  EXPECT_EQ(events(), Events{});
}

}  // namespace
}  // namespace qvl::app::commands
