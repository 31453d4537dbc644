// Save As through the worker pool: the window goes on with the copy while the
// old file stays, a window that shared the tree keeps it, the copy becomes
// the newest recent tree, and a refused destination changes nothing.
#include "qvl/app/commands/settings/tree_save_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::tree_changed;

// Tests start with window "main" showing the tree "Berg" with one person. The command is called by
// name with JSON arguments, and its answer is text: either the JSON of the tree now shown or a
// line that begins with "error: ".
class SaveTreeAs : public testing::AsyncCommandTest {
 protected:
  void SetUp() override {
    original = open_scratch_tree("main", "Berg");
    // The person gives the copy something to count. Reading the events also empties them, so later
    // comparisons see only what the save announces.
    add_person("Ann", "Berg", "U", std::nullopt, "main");
    (void)events();
  }
  std::string save_as(const fs::path& destination, const std::string& window = "main") {
    return call("save_tree_as", nlohmann::json{{"destPath", destination.string()}}.dump(), window);
  }
  // The path is looked up for the current window, hence the scope. A failed lookup becomes an
  // empty optional, which equals no path and so fails the comparisons below.
  std::optional<fs::path> shown_in(const std::string& window) {
    const WindowScope scope(window);
    auto path = copy_window_tree_path(state);
    return path ? std::optional(*path) : std::nullopt;
  }
  // The front of the list is the newest entry; an empty list gives an empty string.
  std::string newest_recent_tree() {
    return app::testing::with_app_data(state, [](app_data::AppDataState& data) {
      return data.recent_list.empty() ? std::string() : data.recent_list.front().path;
    });
  }

  // The file "main" had open before the save.
  fs::path original;
};

TEST_F(SaveTreeAs, TheWindowGoesOnWithTheCopy) {
  // The folder "Copy" is not made by the test, so the command has to create it.
  const fs::path copy = dir / "Copy" / "Copy.qvl";
  auto info = nlohmann::json::parse(save_as(copy));
  EXPECT_EQ(info["path"], copy.string());
  EXPECT_EQ(info["name"], "Berg");
  // The count of 1 is the person added in SetUp, so the contents were carried over, not just the
  // name.
  EXPECT_EQ(info["stats"]["persons"], 1);
  EXPECT_EQ(info["privatized"], false);
  EXPECT_EQ(shown_in("main"), copy);
  EXPECT_TRUE(fs::is_regular_file(original));
  EXPECT_EQ(newest_recent_tree(), copy.string());
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{{"*", "tree-changed", tree_changed(R"("main")")}}));
  // Nothing of the copy's making is left beside it.
  for (const auto& entry : fs::directory_iterator(copy.parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".quorvel-")) << entry.path();
}

TEST_F(SaveTreeAs, AWindowThatSharedTheTreeKeepsIt) {
  // Both windows show one tree before the save. Saving from "tree-2" must move that window alone,
  // and the event names only it.
  state.windows.share_window_tree("main", "tree-2");
  const fs::path copy = dir / "Shared copy.qvl";
  ASSERT_TRUE(nlohmann::json::parse(save_as(copy, "tree-2")).is_object());
  EXPECT_EQ(shown_in("tree-2"), copy);
  EXPECT_EQ(shown_in("main"), original);
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{{"*", "tree-changed", tree_changed(R"("tree-2")")}}));
}

TEST_F(SaveTreeAs, ARefusedDestinationChangesNothing) {
  const fs::path taken = dir / "taken.qvl";
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // command looks at the file.
  std::ofstream(taken) << "keep me";
  struct Case {
    std::string args;
    std::string window;
    std::string answer;
  };
  // Both of the first two destinations exist, yet the tree's own file gets its own message, so
  // that check wins over the one for a taken name.
  const Case cases[] = {
      {nlohmann::json{{"destPath", taken.string()}}.dump(), "main",
       "error: cannot create " + taken.string() + ": a file with that name already exists; choose a new path"},
      {nlohmann::json{{"destPath", original.string()}}.dump(), "main",
       "error: cannot write to " + original.string() + ": it is the file being exported; choose a new path"},
      {nlohmann::json{{"destPath", (dir / "x.qvl").string()}}.dump(), "tree-2", "error: no tree is open"},
      {"{}", "main",
       "error: invalid args `destPath` for command `save_tree_as`: command save_tree_as missing required key "
       "destPath"},
  };
  // The cases run in turn on the same state, so the checks after the loop cover the four together.
  for (const auto& c : cases) EXPECT_EQ(call("save_tree_as", c.args, c.window), c.answer) << c.args;
  // Reading the text back shows that the refused file was neither replaced nor truncated.
  std::ifstream kept(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  EXPECT_FALSE(fs::exists(dir / "x.qvl"));
  EXPECT_EQ(shown_in("main"), original);
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
