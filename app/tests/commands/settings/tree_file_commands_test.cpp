// The tree-file commands: the open tree's file facts, its folders, the path
// of a new tree, and showing a path in the file manager.
#include "qvl/app/commands/settings/tree_file_commands.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "qvl/app/commands/settings/reveal_commands.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "shell/scoped_env.hpp"

namespace qvl::app::commands::testing {
namespace {

using TreeFileCommands = CommandTest;

// The reported size is the main file plus its "-wal" companion, where SQLite keeps commits that
// have not yet been moved into the main file. Counting the main file alone would understate a tree
// with recent edits.
TEST_F(TreeFileCommands, FileInfoCountsTheWriteAheadFile) {
  WindowScope scope("main");
  auto info = tree_file_info(state);
  ASSERT_TRUE(info) << info.error();
  fs::path wal = tree_path();
  wal += "-wal";
  // fs::file_size throws for a missing file, so the companion is looked for first and counts as 0
  // when absent.
  const std::uintmax_t wal_size = fs::exists(wal) ? fs::file_size(wal) : 0;
  EXPECT_EQ(info->path, tree_path().string());
  EXPECT_EQ(info->size, fs::file_size(tree_path()) + wal_size);
  EXPECT_TRUE(info->created_at);
  EXPECT_TRUE(info->modified_at);
  // A hand-built value keeps the expected text fixed; the absent creation time is written as null,
  // not left out.
  EXPECT_EQ(json::encode_compact(TreeFileInfo{"/t.qvl", 5, std::nullopt, "2025"}),
            R"({"path":"/t.qvl","size":5,"created_at":null,"modified_at":"2025"})");

  // From here the calls act for window "tree-1", which has no tree. Once its document is poisoned,
  // that error replaces "no tree is open".
  WindowScope other("tree-1");
  EXPECT_EQ(tree_file_info(state), std::unexpected(std::string("no tree is open")));
  EXPECT_EQ(document_paths(state), std::unexpected(std::string("no tree is open")));
  app::testing::poison(state.windows.tree_slot_for_label("tree-1")->document);
  EXPECT_EQ(tree_file_info(state), std::unexpected(std::string("state poisoned")));
}

TEST_F(TreeFileCommands, DocumentPathsOfTheWindowsTree) {
  WindowScope scope("main");
  auto paths = document_paths(state);
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_EQ(paths->folder, dir.path().string());
  EXPECT_EQ(paths->media, at("media").string());
  // Only the start of the backup path is compared; what follows "Tree-" is left open.
  EXPECT_TRUE(paths->backup.starts_with(at("backups/Tree-").string()));
  const std::string written = json::encode_compact(*paths);
  EXPECT_TRUE(written.starts_with(R"({"folder":")")) << written;
  EXPECT_NE(written.find(R"(","export":")"), std::string::npos) << written;
  // Asking for the paths must not create the media folder.
  EXPECT_FALSE(fs::exists(at("media")));
}

TEST_F(TreeFileCommands, DefaultTreePathInTheGivenOrTheTreeFolder) {
  // The fallback folder "Quorvel Trees" is expected under the scratch folder, so HOME has to point
  // there before the calls.
  app::testing::ScopedEnv home("HOME", dir.path().string());
  // With the folder "Smith" taken, the next free name is "Smith (2)", used for both the folder and
  // the file. The spaces around the given folder are trimmed.
  fs::create_directories(at("Smith"));
  EXPECT_EQ(default_tree_path("Smith", " " + dir.path().string() + " ", state), at("Smith (2)/Smith (2).qvl").string());
  // A folder of blanks counts as none given, so this call and the next agree.
  EXPECT_EQ(default_tree_path("Jones", "  ", state), at("Quorvel Trees/Jones/Jones.qvl").string());
  EXPECT_EQ(default_tree_path("Jones", std::nullopt, state), at("Quorvel Trees/Jones/Jones.qvl").string());
  app::testing::poison(state.app_data);
  EXPECT_EQ(default_tree_path("Jones", std::nullopt, state), std::unexpected(std::string("state poisoned")));
  EXPECT_TRUE(default_tree_path("Jones", dir.path().string(), state));  // the lock is not needed then
}

TEST_F(TreeFileCommands, RevealOnlyAbsolutePathsThatExist) {
  // The refusals run first, so the empty list of opened paths shows that none of them reached the
  // host. The message repeats the path as given, which is why the empty path yields text that
  // begins with a space.
  const std::string missing = at("gone.qvl").string();
  EXPECT_EQ(reveal_path("Tree.qvl", app), std::unexpected(std::string("Tree.qvl could not be found.")));
  EXPECT_EQ(reveal_path(missing, app), std::unexpected(missing + " could not be found."));
  EXPECT_EQ(reveal_path("", app), std::unexpected(std::string(" could not be found.")));
  EXPECT_TRUE(host.opened().empty());
  ASSERT_TRUE(reveal_path(tree_path().string(), app));
  ASSERT_TRUE(reveal_path(dir.path().string(), app));
  EXPECT_EQ(host.opened(), (std::vector<std::string>{tree_path().string(), dir.path().string()}));
}

}  // namespace
}  // namespace qvl::app::commands::testing
