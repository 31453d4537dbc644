// Tree folders and file names: the tree folder from the preference or the
// user's folders, free paths for new trees, an open tree's folders, the
// file-name rules, the write test and the user-dirs file.
#include "qvl/app/shell/tree_folders.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <nlohmann/json.hpp>

#include "backup/backup_test_support.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/known_folders.hpp"
#include "shell/scoped_env.hpp"
#include "shell/state_test_support.hpp"

namespace qvl::app {
namespace {

namespace fs = std::filesystem;
using backup::testing::TempDir;
using backup::testing::write_file;
using testing::ScopedEnv;

// Replacement works per character, not per byte: the control U+0085 takes two bytes in UTF-8 but
// yields one underscore.
TEST(TreeFileNames, SafeNamesAndTreeExtensions) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The explicit length 10 takes the literal's closing NUL along: the visible text, the tab and
  // 0x7f make 9 bytes. The tab, 0x7f and the NUL each become an underscore.
  const Case names[] = {
      {"Smith: 1850\u20131900", "Smith_ 1850\u20131900"},
      {"a<b>c\"d/e\\f|g?h*i", "a_b_c_d_e_f_g_h_i"},
      {std::string("tab\there\x7f", 10), "tab_here__"},  // the last byte is a NUL
      {"c1\u0085x\u00a0y", "c1_x\u00a0y"},               // a C1 control goes, a no-break space stays
      {"M\u00fcller", "M\u00fcller"},
  };
  for (const auto& c : names) EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;

  // Only the last extension counts, in any letter case, so a.b.qvl is a tree and x.qvlb is not. A
  // name needs something before the extension: ".qvl" alone is refused, as is "qvl" without a dot.
  const std::pair<const char*, bool> files[] = {
      {"/t/Smith.qvl", true}, {"/t/Smith.QvL", true}, {"/t/old.VTLO", true}, {"/t/.qvl", false},
      {"/t/x.qvlb", false},   {"/t/..", false},       {"/t/a.b.qvl", true},  {"qvl", false},
  };
  for (const auto& [path, tree] : files) EXPECT_EQ(is_tree_file_name(path), tree) << path;
}

TEST(TreeFolders, NewTreePathsAreFreeAndOneFolderPerTree) {
  TempDir dir;
  const fs::path folder = dir.path();
  // Each new tree gets a folder of its own, named like the file inside it.
  EXPECT_EQ(unique_tree_path(folder, "Smith"), folder / "Smith" / "Smith.qvl");
  fs::create_directories(folder / "Smith");
  // "Smith" is now taken by a folder and "Smith (2)" by a plain file, so the next free number is
  // 3, and it goes into both the folder name and the file name.
  write_file(folder / "Smith (2)", "a file takes the name too");
  EXPECT_EQ(unique_tree_path(folder, "  Smith "), folder / "Smith (3)" / "Smith (3).qvl");
  // Once dots and spaces are trimmed from the ends nothing is left, so the fallback name is used.
  EXPECT_EQ(unique_tree_path(folder, " ... "), folder / "Untitled Tree" / "Untitled Tree.qvl");
  // U+3000 is the ideographic space: trimming must know Unicode white space, not just the ASCII
  // kind.
  EXPECT_EQ(unique_tree_path(folder, "\u3000"), folder / "Untitled Tree" / "Untitled Tree.qvl");
  EXPECT_EQ(unique_tree_path(folder, "A:B"), folder / "A_B" / "A_B.qvl");
  EXPECT_EQ(unique_tree_path(folder, ". Jones ."), folder / "Jones" / "Jones.qvl");
  EXPECT_TRUE(fs::is_empty(folder / "Smith"));  // nothing was created
}

TEST(TreeFolders, TheTreeFolderComesFromThePreferenceElseTheProfile) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  // This points the lookup at a folder that does not exist, so the user-dirs file of whoever runs
  // the test cannot change the default.
  ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  AppState state;
  struct Case {
    nlohmann::json preference;  // null: not set
    DefaultTreeFolder expected;
  };
  // A blank string or a value that is not a string counts as not set. A usable one is trimmed, "
  // /srv/trees " becoming "/srv/trees", and the flag is true only then.
  const Case cases[] = {
      {nullptr, {dir / "Quorvel Trees", false}},
      {"  \t", {dir / "Quorvel Trees", false}},
      {42, {dir / "Quorvel Trees", false}},
      {" /srv/trees ", {"/srv/trees", true}},
  };
  for (const auto& c : cases) {
    // The lock is released when this call returns, before default_tree_folder takes it in turn.
    testing::with_app_data(state, [&](app_data::AppDataState& data) {
      // Clearing first keeps the preference of the previous case from leaking into this one.
      data.user_prefs.clear();
      if (!c.preference.is_null()) data.user_prefs["general.defaultTreeFolder"] = c.preference;
    });
    auto folder = default_tree_folder(state);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, c.expected) << c.preference.dump();
  }
  {
    ScopedEnv no_home("HOME", std::nullopt);
    // The last case left a usable preference behind; it would answer before the missing home
    // folder mattered.
    testing::with_app_data(state, [](app_data::AppDataState& data) { data.user_prefs.clear(); });
    EXPECT_EQ(default_tree_folder(state), std::unexpected(std::string("The Documents folder cannot be found.")));
  }
  // This comes last because, with the state poisoned, the call returns an error instead of a
  // folder.
  testing::poison(state.app_data);
  EXPECT_EQ(default_tree_folder(state), std::unexpected(std::string("state poisoned")));
}

TEST(TreeFolders, DocumentFoldersShareOneTime) {
  auto paths = document_folders("/home/u/Smith/Smith.qvl");
  EXPECT_EQ(paths.folder, "/home/u/Smith");
  EXPECT_EQ(paths.media, "/home/u/Smith/media");
  // The prefix must hold before the text is cut below, since the cut relies on its length.
  ASSERT_TRUE(paths.backup.starts_with("/home/u/Smith/backups/Smith-")) << paths.backup;
  ASSERT_TRUE(paths.export_.starts_with("/home/u/Smith/exports/Smith-")) << paths.export_;
  // The prefix "/home/u/Smith/backups/Smith-" is 28 characters and ".qvlb" is 5, so what remains
  // is the time. Finding the same text in the export path shows that both names come from one
  // reading of the clock.
  const std::string time = paths.backup.substr(28, paths.backup.size() - 28 - 5);
  EXPECT_EQ(paths.backup, "/home/u/Smith/backups/Smith-" + time + ".qvlb");
  EXPECT_EQ(paths.export_, "/home/u/Smith/exports/Smith-" + time + ".ged");
  // A date and a time of day, as a person reads them.
  EXPECT_TRUE(std::regex_match(time, std::regex(R"(20[0-9]{2}-[01][0-9]-[0-3][0-9]-[0-2][0-9][0-5][0-9][0-6][0-9])")))
      << time;
}

// A tree opened by a relative path (as a terminal names it) is suggested
// folders that read the same from anywhere: absolute, in the working folder.
TEST(TreeFolders, DocumentFoldersOfARelativeTreeAreAbsolute) {
  const std::string here = fs::current_path().string();
  const std::string above = fs::current_path().parent_path().string();
  // No file is created for these paths; "." and ".." are resolved against the working folder, so
  // "sub/../family.qvl" belongs to the working folder itself.
  for (const auto& [tree, folder] :
       {std::pair{"tree.v2.qvl", here}, std::pair{"./family.qvl", here}, std::pair{"sub/../family.qvl", here},
        std::pair{"../family.qvl", above}, std::pair{"Smith/Smith.qvl", here + "/Smith"}}) {
    const auto paths = document_folders(tree);
    EXPECT_EQ(paths.folder, folder) << tree;
    EXPECT_EQ(paths.media, folder + "/media") << tree;
    // Only the last extension is cut off: "tree.v2.qvl" gives names beginning "tree.v2-".
    const std::string stem = fs::path(tree).stem().string();
    EXPECT_TRUE(paths.backup.starts_with(folder + "/backups/" + stem + "-")) << tree << ": " << paths.backup;
    EXPECT_TRUE(paths.export_.starts_with(folder + "/exports/" + stem + "-")) << tree << ": " << paths.export_;
  }
}

TEST(TreeFolders, TheWriteTestCreatesTheFolderAndLeavesNothing) {
  TempDir dir;
  const fs::path target = dir / "a" / "b" / "tree.qvl";
  // Both missing levels, a and b, are created, and they stay; what the test writes inside them is
  // removed again.
  ASSERT_TRUE(ensure_folder_writable(target));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  EXPECT_TRUE(fs::is_empty(dir / "a" / "b"));
  EXPECT_TRUE(ensure_folder_writable("tree.qvl"));  // no folder: nothing to test

  write_file(dir / "file", "x");
  // A plain file stands where a parent folder is needed, so creating fails with Linux error 20.
  // The message names the folder that was wanted, not the tree file.
  auto below_file = ensure_folder_writable(dir / "file" / "sub" / "tree.qvl");
  EXPECT_EQ(below_file,
            std::unexpected("Cannot create " + (dir / "file" / "sub").string() + ": Not a directory (os error 20)"));
  // /proc exists, so the folder step passes and the failure comes from the trial write, which
  // /proc refuses even to the superuser. The system's reason may vary, so only the start is
  // compared.
  auto in_proc = ensure_folder_writable("/proc/tree.qvl");
  ASSERT_FALSE(in_proc);
  EXPECT_TRUE(in_proc.error().starts_with("Cannot save in /proc: ")) << in_proc.error();
}

TEST(KnownFolders, TheUserDirsFile) {
  const fs::path home = "/home/u";
  struct Case {
    const char* text;
    std::optional<fs::path> documents;
  };
  // A value must be quoted and be absolute or start with $HOME; unquoted and relative ones give
  // nothing, nor does $HOME alone, which would name the home folder itself. The key must match
  // whole, leading blanks are allowed, escaped quotes are unescaped, and the last of several
  // entries wins.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home / "Docs"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"/data/docs\"", fs::path("/data/docs")},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Files\\\"\"\n", home / "My \"Files\""},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", std::nullopt},
      {"XDG_DOCUMENTS_DIR=$HOME/Docs\n", std::nullopt},
      {"XDG_DOCUMENTS_DIRX=\"$HOME/Docs\"\n", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", home / "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_user_dir(c.text, "XDG_DOCUMENTS_DIR", home), c.documents) << c.text;

  TempDir dir;
  ScopedEnv env_home("HOME", dir.path().string());
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  // Without a user-dirs file there is no answer, rather than a guessed folder name.
  EXPECT_EQ(documents_folder(), std::nullopt);
  // With XDG_CONFIG_HOME unset, the file is looked for in .config below the home folder.
  write_file(dir / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // Dokumente was not created, so the folder is reported without having to exist.
  EXPECT_EQ(documents_folder(), dir / "Dokumente");
  EXPECT_EQ(user_profile_folder(), dir.path());
}

}  // namespace
}  // namespace qvl::app
