// The per-user state that belongs to no tree: the recent-tree list, the
// launch preferences, the front end's user preferences and the backup status
// of each tree, held in memory as one AppDataState and mirrored in four JSON
// files in the app-data folder. Memory is authoritative: the files are read
// once at start, and every change rewrites the whole affected file through a
// "json.tmp" file of the same name that is renamed over it.
//
// Thread safety: none here. The application keeps the state behind its
// app-data mutex and holds it around every call.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "qvl/app/app_data/records.hpp"
#include "qvl/core/private_folders.hpp"

namespace qvl::app::app_data {

//! The four file names.
inline constexpr std::string_view recent_trees_file = "recent-trees.json";
inline constexpr std::string_view launch_preferences_file = "launch-preferences.json";
inline constexpr std::string_view user_preferences_file = "user-preferences.json";
inline constexpr std::string_view backup_status_file = "backup-status.json";

//! The most entries the recent list keeps.
inline constexpr std::size_t recent_list_limit = 10;

//! The application's per-user state.
struct AppDataState {
  std::vector<RecentTree> recent_list;               //!< newest first, at most 10, no two the same tree
  std::optional<std::filesystem::path> data_folder;  //!< absent: nothing is read or written
  UserPreferences user_prefs;                        //!< dotted keys to JSON values
  BackupStatusMap tree_backups;                      //!< per tree path as first recorded
  LaunchPreferences launch_prefs;                    //!< start-up and consent choices
};

//! The tree's state as the automatic backups compare it.
struct BackupSignature {
  std::string modified_at;     //!< the tree's `modified_at` metadata text
  std::int64_t change_id = 0;  //!< the highest change-log id
};

//! One row of the `recent_trees` answer.
struct RecentTreeEntry {
  std::string path;                        //!< as in the recent list
  std::string name;                        //!< as in the recent list
  bool exists = false;                     //!< the path names an existing file, not a folder
  std::optional<std::uint64_t> opened_at;  //!< as in the recent list
};

//! Writes a recent row; an absent `opened_at` as null.
void write_json(json::Writer& writer, const RecentTreeEntry& entry);

//! The compact JSON of the `recent_trees` answer.
std::string encode_recent_trees_result(const std::vector<RecentTreeEntry>& entries);

//! The app-data folder: $XDG_DATA_HOME (or ~/.local/share when unset or not
//! absolute) joined with "org.quorvel.app"; none when neither that variable
//! nor $HOME gives an absolute folder.
std::optional<std::filesystem::path> default_app_data_folder();

//! The program's own folders (app data, automatic backups) are private to
//! the user.
using core::create_private_folders;

//! Makes every folder under `folder` (itself included) 0700 and every file
//! in them 0600, links left alone: for the folders other libraries write
//! into with modes of their own (the web views' storage). Failures are
//! skipped.
void keep_folder_private(const std::filesystem::path& folder);

//! Reads the four files from `folder`; a missing or faulty file gives the
//! empty or default value of its part. The recent list is cleaned (empty
//! paths and repeats of an earlier entry dropped, at most 10 kept).
AppDataState load_app_data_files(const std::filesystem::path& folder);

//! On first start, copies the four files from the earlier identifier's
//! folder ("org.vantrelo.app" beside `folder`) into `folder`, unless any of
//! them exists there already. Never fails; nothing is deleted.
void migrate_legacy_app_data(const std::filesystem::path& folder);

//! Puts the tree first in the recent list (replacing any entry of the same
//! tree, at most 10 kept) with opened_at now, and writes the list; write
//! errors are dropped.
void record_recent_tree(AppDataState& state, std::string_view path, std::string_view name);

//! Writes "recent-trees.json"; write errors are dropped.
void save_recent_trees(AppDataState& state);

//! Replaces the launch preferences, then writes them. Fails with "no
//! app-data directory" without a folder, else with the system's text.
[[nodiscard]] std::expected<void, std::string> save_launch_preferences(AppDataState& state,
                                                                       const LaunchPreferences& preferences);

//! Checks the keys (1 to 128 bytes: "Invalid preference name: {}") and
//! values (compact JSON at most 4096 bytes: "Preference {} is too large"),
//! merges them (null removes a key) and writes the file; the memory copy
//! changes only after a successful write. Fails with the first refusal or
//! the system's text.
[[nodiscard]] std::expected<void, std::string> merge_user_preferences(AppDataState& state,
                                                                      const UserPreferences& values);

//! A copy of the tree's backup status, or one with nothing recorded.
TreeBackupStatus backup_status_for_tree(const AppDataState& state, std::string_view tree_path);

//! Records a backup attempt: `last` always, `last_success` and the given
//! signature only when it succeeded; then writes the file, dropping errors.
void update_backup_status(AppDataState& state, std::string_view tree_path, const BackupRecord& record,
                          const std::optional<BackupSignature>& signature);

//! One entry per recent tree, with `exists` looked up on disk.
std::vector<RecentTreeEntry> tree_file_entries(const std::vector<RecentTree>& recent);

//! What decides whether two paths name the same tree file, worked out once
//! for a path that is compared with many others.
struct TreePathKey {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> file;  //!< device and inode, when something is there
  std::string normalised;                                       //!< the absolute, lexically normalised path
};

//! The key of `path`: its file's identity when it exists (links followed),
//! and its normalised absolute form.
TreePathKey tree_path_key(std::string_view path);

//! Whether two keys name the same tree: the same device and inode when both
//! exist, else the same normalised path, byte for byte (case-sensitive).
bool same_tree_path(const TreePathKey& a, const TreePathKey& b);

//! Whether two paths name the same tree file, as their keys compare.
bool same_tree_path(std::string_view a, std::string_view b);

//! A path as the app-data files keep it: a relative path ("tree.qvl" from
//! the command line or typed) made absolute against the working folder and
//! lexically normal, so that a later start from another folder finds the
//! same file; an absolute path, and a path of a Windows system (a drive
//! letter or "\\"), unchanged.
std::string stored_path_text(std::string_view path);

//! A path as a person typed it, with a leading "~" ("~" alone or "~/...")
//! read as the home folder ($HOME, when it is absolute), as a shell reads
//! it: "~/Trees/t.qvl" names a file in the home folder, never a folder
//! literally named "~". Any other text unchanged.
std::string expand_home_folder(std::string path);

}  // namespace qvl::app::app_data
