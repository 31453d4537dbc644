// The tree-file commands: the open tree's file facts, its folders, the path
// of a new tree, and showing a path in the file manager.
#include "qvl/app/commands/settings/tree_file_commands.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/app/commands/settings/reveal_commands.hpp"
#include "qvl/app/host/fake_host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_scope.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "shell/scoped_env.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using backup::testing::TempDir;
using backup::testing::write_file;

class TreeFileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tree_path.parent_path());
    auto doc = store::create_tree(tree_path.string(), "Smith");
    ASSERT_TRUE(doc);
    testing::open_in_window(state, "main", std::move(*doc), tree_path);
  }
  TempDir dir;
  fs::path tree_path = dir / "Smith" / "Smith.qvl";
  AppState state;
};

TEST_F(TreeFileCommands, FileInfoCountsTheWriteAheadFile) {
  WindowScope scope("main");
  auto info = tree_file_info(state);
  ASSERT_TRUE(info) << info.error();
  fs::path wal = tree_path;
  wal += "-wal";
  const std::uintmax_t wal_size = fs::exists(wal) ? fs::file_size(wal) : 0;
  EXPECT_EQ(info->path, tree_path.string());
  EXPECT_EQ(info->size, fs::file_size(tree_path) + wal_size);
  EXPECT_TRUE(info->created_at);
  EXPECT_TRUE(info->modified_at);
  EXPECT_EQ(json::encode_compact(TreeFileInfo{"/t.qvl", 5, std::nullopt, "2025"}),
            R"({"path":"/t.qvl","size":5,"created_at":null,"modified_at":"2025"})");

  WindowScope other("tree-1");
  EXPECT_EQ(tree_file_info(state), std::unexpected(std::string("no tree is open")));
  EXPECT_EQ(document_paths(state), std::unexpected(std::string("no tree is open")));
  testing::poison(state.windows.tree_slot_for_label("tree-1")->document);
  EXPECT_EQ(tree_file_info(state), std::unexpected(std::string("state poisoned")));
}

TEST_F(TreeFileCommands, DocumentPathsOfTheWindowsTree) {
  WindowScope scope("main");
  auto paths = document_paths(state);
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_EQ(paths->folder, (dir / "Smith").string());
  EXPECT_EQ(paths->media, (dir / "Smith" / "media").string());
  EXPECT_TRUE(paths->backup.starts_with((dir / "Smith" / "backups" / "Smith-").string()));
  const std::string written = json::encode_compact(*paths);
  EXPECT_TRUE(written.starts_with(R"({"folder":")")) << written;
  EXPECT_NE(written.find(R"(","export":")"), std::string::npos) << written;
  EXPECT_FALSE(fs::exists(dir / "Smith" / "media"));
}

TEST_F(TreeFileCommands, DefaultTreePathInTheGivenOrTheTreeFolder) {
  testing::ScopedEnv home("HOME", dir.path().string());
  EXPECT_EQ(default_tree_path("Smith", " " + dir.path().string() + " ", state),
            (dir / "Smith (2)" / "Smith (2).qvl").string());
  EXPECT_EQ(default_tree_path("Jones", "  ", state), (dir / "Quorvel Trees" / "Jones" / "Jones.qvl").string());
  EXPECT_EQ(default_tree_path("Jones", std::nullopt, state), (dir / "Quorvel Trees" / "Jones" / "Jones.qvl").string());
  testing::poison(state.app_data);
  EXPECT_EQ(default_tree_path("Jones", std::nullopt, state), std::unexpected(std::string("state poisoned")));
  EXPECT_TRUE(default_tree_path("Jones", dir.path().string(), state));  // the lock is not needed then
}

TEST_F(TreeFileCommands, RevealOnlyAbsolutePathsThatExist) {
  host::FakeHost host;
  AppHandle app{state, host};
  const std::string missing = (dir / "gone.qvl").string();
  EXPECT_EQ(reveal_path("Smith/Smith.qvl", app), std::unexpected(std::string("Smith/Smith.qvl could not be found.")));
  EXPECT_EQ(reveal_path(missing, app), std::unexpected(missing + " could not be found."));
  EXPECT_EQ(reveal_path("", app), std::unexpected(std::string(" could not be found.")));
  EXPECT_TRUE(host.opened().empty());
  ASSERT_TRUE(reveal_path(tree_path.string(), app));
  ASSERT_TRUE(reveal_path((dir / "Smith").string(), app));
  EXPECT_EQ(host.opened(), (std::vector<std::string>{tree_path.string(), (dir / "Smith").string()}));
}

}  // namespace
}  // namespace qvl::app::commands
