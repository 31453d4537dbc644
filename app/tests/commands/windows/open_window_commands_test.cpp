// Opening a further window through the worker pool: on the calling window's
// tree, joining the window that shows a named file, on a file of its own or
// on no tree; a tree that cannot be opened or a window that cannot be made
// leaves no label behind.
#include "qvl/app/commands/windows/open_window_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::tree_changed;

const host::RecordedEvent windows_changed{"*", "windows-changed", "null"};

class OpenWindow : public testing::AsyncCommandTest {
 protected:
  void SetUp() override {
    berg = open_scratch_tree("main", "Berg");
    (void)events();
  }
  // The new window's label, or the failure as the call answered it.
  std::string open(const nlohmann::json& args) {
    const std::string answer = call("open_window", args.dump());
    return answer.starts_with("\"") ? nlohmann::json::parse(answer).get<std::string>() : answer;
  }
  bool registered(const std::string& label) {
    return std::ranges::count(state.windows.registered_window_labels(), label) == 1;
  }
  std::vector<std::string> sharing(const std::string& label) { return state.windows.windows_sharing_tree(label); }

  fs::path berg;
};

TEST_F(OpenWindow, ShowsTheSameTreeANamedTreeOrNone) {
  const std::string same = open({{"sameTree", true}});
  ASSERT_TRUE(same.starts_with("tree-")) << same;
  EXPECT_TRUE(host.has_window(same));
  EXPECT_EQ(sharing("main"), (std::vector<std::string>{"main", same}));
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{windows_changed});
  {
    const WindowScope scope(same);
    emit_tree_changed(app);
  }
  EXPECT_EQ(events().back().payload, tree_changed("\"main\",\"" + same + "\""));

  const std::string empty = open({{"sameTree", nullptr}});
  ASSERT_TRUE(registered(empty)) << empty;
  EXPECT_NE(empty, same);
  EXPECT_EQ(sharing(empty), std::vector<std::string>{empty});
  {
    const WindowScope scope(empty);
    EXPECT_EQ(copy_window_tree_path(state).error(), "no tree is open");
  }

  // A named file that a window shows already is joined, whatever sameTree says.
  const std::string joined = open({{"path", berg.string()}, {"sameTree", false}});
  EXPECT_EQ(sharing("main"), (std::vector<std::string>{"main", same, joined}));
}

TEST_F(OpenWindow, OpensANamedFileInANewSlot) {
  const fs::path other = dir / "Other.qvl";
  ASSERT_TRUE(store::create_tree(other.string(), "Other"));
  (void)events();
  const std::string label = open({{"path", other.string()}, {"sameTree", true}});
  ASSERT_TRUE(label.starts_with("tree-")) << label;
  EXPECT_EQ(sharing(label), std::vector<std::string>{label});
  {
    const WindowScope scope(label);
    EXPECT_EQ(copy_window_tree_path(state), other);
  }
  const auto sent = events();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), windows_changed);
}

TEST_F(OpenWindow, LeavesNoLabelBehindWhenItFails) {
  const auto before = state.windows.registered_window_labels();
  const std::string missing = open({{"path", (dir / "missing.qvl").string()}});
  EXPECT_TRUE(missing.starts_with("error: ")) << missing;
  EXPECT_EQ(state.windows.registered_window_labels(), before);
  EXPECT_TRUE(events().empty());

  host.fail_create_window("no display");
  EXPECT_EQ(open({{"sameTree", true}}), "error: Could not open a new window: no display");
  EXPECT_EQ(state.windows.registered_window_labels(), before);
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{windows_changed});
  // The tree the failed window shared stays open for the caller.
  EXPECT_EQ(copy_window_tree_path(state), berg);

  EXPECT_EQ(open({{"sameTree", "yes"}}),
            "error: invalid args `sameTree` for command `open_window`: invalid type: string \"yes\", expected a "
            "boolean");
}

TEST_F(OpenWindow, CallsAtOnceGetLabelsOfTheirOwn) {
  std::vector<testing::PendingAnswer> pending;
  for (int i = 0; i < 6; ++i) pending.push_back(send("open_window", "{}"));
  std::vector<std::string> labels;
  for (auto& answer : pending) labels.push_back(answer.wait());
  std::ranges::sort(labels);
  EXPECT_EQ(std::ranges::unique(labels).begin(), labels.end());
  for (const auto& label : labels) EXPECT_TRUE(label.starts_with("\"tree-")) << label;
}

}  // namespace
}  // namespace qvl::app::commands
