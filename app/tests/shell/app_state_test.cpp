// Reaching the calling window's tree: the slot locks through the handles,
// the frame texts "state poisoned" and "no tree is open", and the try-lock
// that never waits behind a running command.
#include "qvl/app/shell/app_state.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "backup/backup_test_support.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;
using backup::testing::TempDir;

TEST(AppState, StartsEmpty) {
  AppState state;
  EXPECT_EQ(state.windows.registered_window_labels(), std::vector<std::string>{});
  auto data = state.app_data.lock();
  EXPECT_FALSE(data.poisoned());
  EXPECT_FALSE(data->data_folder);
  EXPECT_TRUE(data->launch_prefs.reopen_last_tree);
  EXPECT_FALSE(state.startup_error.lock()->has_value());
}

TEST(AppState, FrameTextsForPoisonedLocksAndMissingTrees) {
  TempDir dir;
  AppState state;
  auto doc = store::create_tree((dir / "Smith.qvl").string(), "Smith");
  ASSERT_TRUE(doc);
  testing::open_in_window(state, "main", std::move(*doc), dir / "Smith.qvl");
  state.windows.tree_slot_for_label("tree-2")->path.lock()->emplace(dir / "Jones.qvl");  // path, no tree

  struct Case {
    const char* window;
    const char* tree;  // lock_open_tree's failure, or "" when it holds the tree
    const char* path;  // copy_window_tree_path's failure, or ""
  };
  const Case before[] = {
      {"main", "", ""},
      {"tree-1", "no tree is open", "no tree is open"},  // never registered: gets an empty slot
      {"tree-2", "no tree is open", ""},
  };
  auto check = [&](const Case& c) {
    WindowScope scope(c.window);
    auto tree = lock_open_tree(state);
    EXPECT_EQ(tree ? std::string() : tree.error(), c.tree) << c.window;
    if (tree) {
      EXPECT_TRUE(tree->document().is_open());
    }
    auto path = copy_window_tree_path(state);
    EXPECT_EQ(path ? std::string() : path.error(), c.path) << c.window;
  };
  for (const auto& c : before) check(c);
  EXPECT_EQ(state.windows.registered_window_labels(), (std::vector<std::string>{"main", "tree-1", "tree-2"}));
  EXPECT_EQ(*copy_window_tree_path(state), dir / "Smith.qvl");  // no scope, no command yet: "main"

  auto slot = state.windows.tree_slot_for_label("main");
  testing::poison(slot->path);
  check({"main", "", "state poisoned"});
  testing::poison(slot->document);
  check({"main", "state poisoned", "state poisoned"});
  // A window sharing the slot meets the same poisoned locks.
  state.windows.share_window_tree("main", "tree-3");
  check({"tree-3", "state poisoned", "state poisoned"});
}

TEST(AppState, TryLockAnswersBusyWhileACommandHoldsTheTree) {
  AppState state;
  state.windows.share_window_tree("main", "tree-1");
  TreeGuard held = lock_window_tree(state.tree);  // "main"
  bool busy = false;
  bool path_free = false;
  std::thread([&] {
    WindowScope scope("tree-1");
    busy = !try_lock_window_tree(state.tree).has_value();
    path_free = try_lock_window_tree(state.tree_path).has_value();
  }).join();
  EXPECT_TRUE(busy);
  EXPECT_TRUE(path_free);
  { TreeGuard released = std::move(held); }
  bool free = false;
  std::thread([&] {
    WindowScope scope("tree-1");
    auto tried = try_lock_window_tree(state.tree);
    free = tried && !tried->poisoned();
  }).join();
  EXPECT_TRUE(free);
}

}  // namespace
}  // namespace qvl::app
