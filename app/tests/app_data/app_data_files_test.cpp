// The four app-data files: load and save round trips in their pretty form,
// broken files, the merge rules of the user preferences, the backup status
// and the first-start copy from the earlier identifier's folder.
#include "qvl/app/app_data/app_data_files.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace qvl::app::app_data {
namespace {

namespace fs = std::filesystem;

// Checks the app-data functions against real files below a temporary root made anew for each test.
// SetUp only names the app folder and does not create it, so a test begins as a first launch
// would. write and read handle raw bytes, which lets tests plant broken files and compare the
// saved text exactly. Tests that change the umask, the working directory or the environment put
// the old value back themselves, because these belong to the whole process.
class AppDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qvl-appdata-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so root can be taken from pattern only after
    // this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "org.quorvel.app";
  }
  void TearDown() override {
    std::error_code ignored;
    // The owner's rights are added back first, since a folder without them could not be emptied.
    // Errors are ignored because a test may never have created it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
  static void write(const fs::path& path, std::string_view text) {
    // Creates the parents too, so planting a file is enough to bring the app folder into being.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so equality of two reads alone does
    // not prove that either exists.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path root;
  fs::path folder;
};

TEST_F(AppDataFiles, WritesThePrettyFormsAndLoadsThemBack) {
  AppDataState state;
  state.data_folder = folder;
  record_recent_tree(state, "/trees/a.qvl", "A");
  ASSERT_TRUE(save_launch_preferences(state, LaunchPreferences{false, true, false, false, true, false}));
  ASSERT_TRUE(merge_user_preferences(state, {{"backup.keep", 3}, {"general.interface", "web"}}));
  BackupRecord record{9, true, "manual", "manual", "/b/a.qvlb", std::nullopt, {}};
  // No signature is passed, which is why modified_at and change_id are expected as null below.
  update_backup_status(state, "/trees/a.qvl", record, std::nullopt);

  const std::string recent = read(folder / "recent-trees.json");
  // The time is stamped during the call, so the expected text takes it from the state instead of a
  // fixed number.
  const std::string opened = std::to_string(*state.recent_list[0].opened_at);
  EXPECT_EQ(recent,
            "[\n  {\n    \"path\": \"/trees/a.qvl\",\n    \"name\": \"A\",\n    \"opened_at\": " + opened + "\n  }\n]");
  EXPECT_EQ(read(folder / "user-preferences.json"), "{\n  \"backup.keep\": 3,\n  \"general.interface\": \"web\"\n}");
  // One successful backup fills both last and last_success with the same record.
  EXPECT_EQ(read(folder / "backup-status.json"),
            "{\n  \"/trees/a.qvl\": {\n    \"last\": {\n      \"time\": 9,\n      \"ok\": true,\n      \"kind\": "
            "\"manual\",\n      \"reason\": \"manual\",\n      \"path\": \"/b/a.qvlb\",\n      \"error\": null,\n      "
            "\"pruned\": []\n    },\n    \"last_success\": {\n      \"time\": 9,\n      \"ok\": true,\n      \"kind\": "
            "\"manual\",\n      \"reason\": \"manual\",\n      \"path\": \"/b/a.qvlb\",\n      \"error\": null,\n      "
            "\"pruned\": []\n    },\n    \"modified_at\": null,\n    \"change_id\": null\n  }\n}");
  // The temporary file beside the target must be gone once the save is done.
  EXPECT_FALSE(fs::exists(folder / "recent-trees.json.tmp"));

  AppDataState loaded = load_app_data_files(folder);
  EXPECT_EQ(loaded.recent_list, state.recent_list);
  EXPECT_EQ(loaded.launch_prefs, state.launch_prefs);
  EXPECT_EQ(loaded.user_prefs, state.user_prefs);
  EXPECT_EQ(loaded.tree_backups, state.tree_backups);
  EXPECT_EQ(loaded.data_folder, folder);
}

TEST_F(AppDataFiles, TheFolderAndItsFilesArePrivate) {
  // With this umask, default modes would come out as 0775 for folders and 0664 for files. The
  // stricter values expected below therefore have to be set by the code itself.
  const mode_t umask_before = ::umask(002);
  AppDataState state;
  // Two levels are missing here, so the test covers the parent that is created on the way as well
  // as the folder itself.
  state.data_folder = folder / "nested";
  record_recent_tree(state, "/trees/a.qvl", "A");
  ASSERT_TRUE(save_launch_preferences(state, LaunchPreferences{}));
  ::umask(umask_before);
  auto mode_of = [](const fs::path& path) {
    struct stat info {};
    // An ASSERT cannot be used in this lambda, because it returns a value and ASSERT leaves with a
    // plain return.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "nested"), 0700u);
  EXPECT_EQ(mode_of(folder / "nested" / "recent-trees.json"), 0600u);
  EXPECT_EQ(mode_of(folder / "nested" / "launch-preferences.json"), 0600u);
  EXPECT_EQ(mode_of(root), 0700u);  // made by mkdtemp; an existing folder is left as it is
}

TEST_F(AppDataFiles, ABrokenFileGivesTheDefaultOfItsPartOnly) {
  // The second entry has no name; one bad entry is expected to empty the whole list.
  write(folder / "recent-trees.json", "[{\"path\":\"/a\",\"name\":\"A\"},{\"path\":\"/b\"}]");
  // The same key appears twice, and the file is expected to yield the defaults.
  write(folder / "launch-preferences.json", "{\"reopen_last_tree\":false,\"reopen_last_tree\":false}");
  write(folder / "user-preferences.json", "{\"a\": 1,}");
  // This record lacks its reason, path, error and pruned members, yet the tree's entry is expected
  // to survive.
  write(folder / "backup-status.json", "{\"/t.qvl\":{\"last\":{\"time\":1,\"ok\":true,\"kind\":\"auto\"}}}");
  AppDataState loaded = load_app_data_files(folder);
  EXPECT_TRUE(loaded.recent_list.empty());
  EXPECT_EQ(loaded.launch_prefs, LaunchPreferences{});
  EXPECT_TRUE(loaded.user_prefs.empty());
  ASSERT_EQ(loaded.tree_backups.size(), 1u);
  EXPECT_EQ(read(folder / "user-preferences.json"), "{\"a\": 1,}");  // left until the next write

  AppDataState missing = load_app_data_files(root / "absent");
  EXPECT_EQ(missing.launch_prefs, LaunchPreferences{});
}

TEST_F(AppDataFiles, TheRecentListIsCleanedAndBoundedToTen) {
  std::string text = "[{\"path\":\"\",\"name\":\"empty\"}";
  // i % 11 gives the names 0 to 10 and then 0 once more. With the other spelling of 0 added below
  // and the empty path dropped, eleven different trees remain, and the limit cuts the last, 10.
  for (int i = 0; i < 12; ++i) text += ",{\"path\":\"/t/" + std::to_string(i % 11) + ".qvl\",\"name\":\"n\"}";
  text += ",{\"path\":\"/t/./0.qvl\",\"name\":\"same\"}]";
  write(folder / "recent-trees.json", text);
  AppDataState loaded = load_app_data_files(folder);
  ASSERT_EQ(loaded.recent_list.size(), 10u);
  EXPECT_EQ(loaded.recent_list.front().path, "/t/0.qvl");
  EXPECT_EQ(loaded.recent_list.back().path, "/t/9.qvl");

  // The doubled slash still means tree 5, so its entry moves to the front with the new spelling
  // and name, and the count stays at ten.
  record_recent_tree(loaded, "/t//5.qvl", "again");
  EXPECT_EQ(loaded.recent_list.size(), 10u);
  EXPECT_EQ(loaded.recent_list.front().path, "/t//5.qvl");
  EXPECT_EQ(loaded.recent_list.front().name, "again");
  // The order is now 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, so a new tree pushes out 9 and leaves 8 at the
  // end.
  record_recent_tree(loaded, "/t/new.qvl", "new");
  EXPECT_EQ(loaded.recent_list.size(), 10u);
  EXPECT_EQ(loaded.recent_list.back().path, "/t/8.qvl");
}

TEST_F(AppDataFiles, UserPreferenceLimitsAndRemoval) {
  AppDataState state;
  state.data_folder = folder;
  const std::string key128(128, 'k');
  const std::string value_4096(4094, 'v');  // with its quotes: 4096 bytes
  ASSERT_TRUE(merge_user_preferences(state, {{key128, value_4096}}));
  auto long_key = merge_user_preferences(state, {{std::string(129, 'k'), 1}});
  ASSERT_FALSE(long_key);
  EXPECT_EQ(long_key.error(), "Invalid preference name: " + std::string(129, 'k'));
  auto empty_key = merge_user_preferences(state, {{"", 1}});
  ASSERT_FALSE(empty_key);
  EXPECT_EQ(empty_key.error(), "Invalid preference name: ");
  // The large value is now 4097 bytes with its quotes. The valid "a" in the same call must not be
  // kept either, as the size check below shows: a merge is taken whole or not at all.
  auto too_large = merge_user_preferences(state, {{"a", 1}, {"big", value_4096 + "v"}});
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), "Preference big is too large");
  EXPECT_EQ(state.user_prefs.size(), 1u);

  // Removed so that the next merge can show that the file is written even when the merge changes
  // nothing.
  fs::remove(folder / "user-preferences.json");
  // A null value removes a preference, and removing one that is not there is no error.
  ASSERT_TRUE(merge_user_preferences(state, {{"missing", nullptr}}));
  EXPECT_TRUE(fs::exists(folder / "user-preferences.json"));
  ASSERT_TRUE(merge_user_preferences(state, {{key128, nullptr}}));
  EXPECT_TRUE(state.user_prefs.empty());
}

TEST_F(AppDataFiles, AnUnwritableFileKeepsPreferencesButNotLaunchChoices) {
  AppDataState state;
  state.data_folder = folder;
  ASSERT_TRUE(merge_user_preferences(state, {{"a", 1}}));
  // A folder in the way of the temporary files makes every write fail.
  fs::create_directories(folder / "user-preferences.json.tmp");
  fs::create_directories(folder / "launch-preferences.json.tmp");
  // 21 is the number of EISDIR on Linux, so the expected text is tied to that platform.
  const std::string denied = std::string(std::strerror(EISDIR)) + " (os error 21)";
  auto merged = merge_user_preferences(state, {{"a", 2}});
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error(), denied);
  // The failed merge leaves the old value in memory as well, so state and file still agree.
  EXPECT_EQ(state.user_prefs.at("a"), 1);
  EXPECT_EQ(load_app_data_files(folder).user_prefs.at("a"), 1);
  LaunchPreferences asked;
  asked.updates_prompted = true;
  auto saved = save_launch_preferences(state, asked);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), denied);
  // Launch choices behave the other way round: the new choice stays in memory although saving it
  // failed.
  EXPECT_EQ(state.launch_prefs, asked);

  AppDataState no_folder;
  // With no folder set, saving launch choices reports an error, while merging preferences below
  // succeeds in memory alone.
  EXPECT_EQ(save_launch_preferences(no_folder, asked), std::unexpected(std::string("no app-data directory")));
  EXPECT_TRUE(merge_user_preferences(no_folder, {{"b", true}}));
  EXPECT_EQ(no_folder.user_prefs.size(), 1u);
}

TEST_F(AppDataFiles, BackupStatusKeepsTheFirstKeyAndOnlySuccessfulSignatures) {
  AppDataState state;
  state.data_folder = folder;
  fs::create_directories(root / "trees");
  write(root / "trees" / "a.qvl", "tree");
  const std::string key = (root / "trees" / "a.qvl").string();
  // Joining paths keeps the "." as it is, so this is a different text for the same file.
  const std::string other_spelling = (root / "trees" / "." / "a.qvl").string();
  BackupRecord failed{1, false, "auto", "interval", std::nullopt, "boom", {}};
  BackupRecord good{2, true, "auto", "interval", "/b.qvlb", std::nullopt, {}};
  update_backup_status(state, key, failed, BackupSignature{"2024", 5});
  // A failed attempt becomes last, but its signature is not stored; otherwise the tree would seem
  // backed up in that state.
  EXPECT_EQ(state.tree_backups.at(key), (TreeBackupStatus{failed, std::nullopt, std::nullopt, std::nullopt}));
  // The other spelling must find the entry made under key instead of adding a second one. Success
  // then fills last, last_success and both signature fields.
  update_backup_status(state, other_spelling, good, BackupSignature{"2025", 7});
  ASSERT_EQ(state.tree_backups.size(), 1u);
  EXPECT_EQ(state.tree_backups.at(key), (TreeBackupStatus{good, good, "2025", 7}));
  EXPECT_EQ(backup_status_for_tree(state, other_spelling), state.tree_backups.at(key));
  // An unknown tree gives an empty status, not an error.
  EXPECT_EQ(backup_status_for_tree(state, "/elsewhere.qvl"), TreeBackupStatus{});
}

TEST_F(AppDataFiles, SameTreePathFollowsTheFileOrTheNormalisedPath) {
  fs::create_directories(root / "t");
  write(root / "t" / "a.qvl", "x");
  fs::create_symlink(root / "t" / "a.qvl", root / "link.qvl");
  // The two texts differ and only the link joins them, so the answer has to come from the file
  // system.
  EXPECT_TRUE(same_tree_path((root / "t" / "a.qvl").string(), (root / "link.qvl").string()));
  // Neither path exists, so only the text can be compared, after "x/.." has been folded away.
  EXPECT_TRUE(same_tree_path("/none/x/../a.qvl", "/none/a.qvl"));
  EXPECT_FALSE(same_tree_path("/none/A.qvl", "/none/a.qvl"));
  // The second entry is a folder: it is there on disk, but it does not count as an existing tree
  // file.
  auto entries = tree_file_entries({{(root / "t" / "a.qvl").string(), "A", 3}, {(root / "t").string(), "dir", {}}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].exists);
  EXPECT_EQ(entries[0].opened_at, 3u);
  EXPECT_FALSE(entries[1].exists);
}

// A tree opened by a relative path ("quorvel tree.qvl") is kept by its
// absolute path, so a start from another folder finds the same file; a
// path of a Windows build stays text. A typed "~" is the home folder.
TEST_F(AppDataFiles, RelativePathsAreKeptAbsoluteAndATypedTildeIsTheHomeFolder) {
  fs::create_directories(root / "work");
  const fs::path before = fs::current_path();
  fs::current_path(root / "work");
  AppDataState state;
  state.data_folder = folder;
  record_recent_tree(state, "tree.qvl", "Tree");
  record_recent_tree(state, "C:\\Trees\\old.qvl", "Old");
  // "sub" was never created, so the path can only be resolved as text; it must meet the same
  // absolute path as "tree.qvl".
  update_backup_status(state, "./sub/../tree.qvl", BackupRecord{1, true, "manual", "manual", "/b.qvlb", {}, {}},
                       std::nullopt);
  // Restored before the first check, because a failing ASSERT leaves the test at once and TearDown
  // removes the folder it was working in.
  fs::current_path(before);
  // The root is made canonical because the working directory is reported with symbolic links
  // resolved. The file itself does not exist, so its name is appended afterwards.
  const std::string absolute = (fs::canonical(root) / "work" / "tree.qvl").string();
  ASSERT_EQ(state.recent_list.size(), 2u);
  // The newest entry comes first, so the tree recorded first is at index 1.
  EXPECT_EQ(state.recent_list[1].path, absolute);
  EXPECT_EQ(state.recent_list[0].path, "C:\\Trees\\old.qvl");
  ASSERT_EQ(state.tree_backups.size(), 1u);
  EXPECT_EQ(state.tree_backups.begin()->first, absolute);

  const char* home = std::getenv("HOME");
  // Copied because setenv may invalidate the text behind home; afterwards the pointer serves only
  // to tell set from unset.
  const std::string saved = home ? home : "";
  ::setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(expand_home_folder("~/Trees/t.qvl"), "/home/ann/Trees/t.qvl");
  EXPECT_EQ(expand_home_folder("~"), "/home/ann");
  // The tilde counts only when it stands alone or comes first with a slash behind it. A name
  // straight after it, or a tilde further inside, is left as typed.
  EXPECT_EQ(expand_home_folder("~ann/t.qvl"), "~ann/t.qvl");
  EXPECT_EQ(expand_home_folder("a/~/t.qvl"), "a/~/t.qvl");
  ::setenv("HOME", "relative", 1);
  // A HOME that is not absolute is not used, and the path stays as it was.
  EXPECT_EQ(expand_home_folder("~/t.qvl"), "~/t.qvl");
  if (home)
    ::setenv("HOME", saved.c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST_F(AppDataFiles, TheEarlierFolderIsCopiedOnlyOnFirstStart) {
  // The old folder lies next to the new one. migrate_legacy_app_data is given only the new path,
  // so it has to find the old one from there.
  const fs::path legacy = root / "org.vantrelo.app";
  write(legacy / "recent-trees.json", "[{\"path\":\"/old.qvl\",\"name\":\"Old\"}]");
  write(legacy / "backup-status.json", "{}");
  fs::create_directories(legacy / "user-preferences.json");  // not a regular file: skipped
  migrate_legacy_app_data(folder);
  EXPECT_EQ(read(folder / "recent-trees.json"), read(legacy / "recent-trees.json"));
  EXPECT_TRUE(fs::exists(folder / "backup-status.json"));
  EXPECT_FALSE(fs::exists(folder / "user-preferences.json"));
  EXPECT_EQ(load_app_data_files(folder).recent_list.front().path, "/old.qvl");

  // Any one file of the new folder stops the copy.
  fs::remove_all(folder);
  // The old folder has no file of this name, so the copy must be stopped by the presence of a file
  // as such, not by a clash of names.
  write(folder / "launch-preferences.json", "{}");
  migrate_legacy_app_data(folder);
  EXPECT_FALSE(fs::exists(folder / "recent-trees.json"));
  // The files are copied, not moved: the old folder keeps its own.
  EXPECT_TRUE(fs::exists(legacy / "recent-trees.json"));
}

TEST_F(AppDataFiles, TheDefaultFolderFollowsXdgDataHome) {
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  const std::string saved = saved_data ? saved_data : "";
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  EXPECT_EQ(default_app_data_folder(), root / "org.quorvel.app");
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);
  // A relative XDG_DATA_HOME is expected to be ignored in favour of the default below HOME. The
  // check is skipped when HOME itself gives no absolute path.
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) {
    EXPECT_EQ(default_app_data_folder(), fs::path(home) / ".local/share/org.quorvel.app");
  }
  if (saved_data)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace qvl::app::app_data
