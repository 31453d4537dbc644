// Loading, migrating and writing the four app-data files. A write goes to
// a newly created "<name>.json.tmp" in the same folder, is forced to disk and
// renamed over the file, and the folder is then forced to disk, so a crash
// leaves either the old or the new file whole.
#include "qvl/app/app_data/app_data_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/migrate/media_paths.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::app::app_data {
namespace fs = std::filesystem;

namespace {

// Counted in bytes by `merge_user_preferences`: a name of 128 bytes passes, one of 129 is refused.
constexpr std::size_t max_preference_key = 128;
constexpr std::size_t max_preference_value = 4096;

// An empty file gives an empty string; only a file that can't be opened or read gives none.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

std::string errno_text(int err) { return store::os_error_text(err); }

// Writes `text` to `folder`/`name` through "<name>.json.tmp"; the system's
// text on failure (the temporary file is then left in place).
[[nodiscard]] std::expected<void, std::string> write_file(const fs::path& folder, std::string_view name,
                                                          const std::string& text) {
  if (std::error_code error = create_private_folders(folder)) return std::unexpected(errno_text(error.value()));
  const fs::path target = folder / name;
  fs::path temp = target;
  // The last extension is replaced, so "a.json" becomes "a.json.tmp" beside its target, where
  // `rename` can swap it in without crossing file systems.
  temp.replace_extension("json.tmp");
  // The temporary name is fixed, so a file or link left there (by a failed
  // write, or planted) is removed first; the new file is then created
  // exclusively, so the write can never follow a link to another file.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return std::unexpected(errno_text(errno));
  // The files say which trees the user keeps and where: private, as the
  // folder is.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(errno_text(errno));
  std::size_t done = 0;
  // `write` may take fewer bytes than asked. If it takes 4096 of 10000, the next round starts at
  // offset 4096 with 5904 left. Empty text skips the loop and leaves an empty file.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // `close` may change `errno`, so the cause is kept before it runs.
      int err = errno;
      ::close(fd);
      return std::unexpected(errno_text(err));
    }
    done += static_cast<std::size_t>(n);
  }
  // The content must be on disk before the rename; otherwise a crash could leave the final name on
  // an incomplete file.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(errno_text(err));
  }
  ::close(fd);
  if (::rename(temp.c_str(), target.c_str()) != 0) return std::unexpected(errno_text(errno));
  // Best effort: the new file already has its name here, so a folder that can't be opened or
  // synced doesn't turn the write into a failure.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

template <class T>
std::string pretty(const T& value) {
  json::Writer writer(json::Layout::Pretty);
  writer.value(value);
  return writer.take();
}

// Without a data folder the status lives in memory only, which counts as success.
[[nodiscard]] std::expected<void, std::string> write_backup_status(const AppDataState& state) {
  if (!state.data_folder) return {};
  return write_file(*state.data_folder, backup_status_file, pretty(state.tree_backups));
}

// Looks at the entry itself, so a symbolic link is refused even when it leads to a regular file. A
// missing entry gives false.
bool names_regular_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

}  // namespace

void write_json(json::Writer& writer, const RecentTreeEntry& entry) {
  writer.begin_object();
  writer.member("path", entry.path);
  writer.member("name", entry.name);
  writer.member("exists", entry.exists);
  writer.member("opened_at", entry.opened_at);
  writer.end_object();
}

std::string encode_recent_trees_result(const std::vector<RecentTreeEntry>& entries) {
  return json::encode_compact(entries);
}

void keep_folder_private(const fs::path& folder) {
  std::error_code error;
  // Folders become 0700 and files 0600. The callers pass a status that doesn't follow links, so a
  // link matches neither test and its target keeps its mode.
  const auto tighten = [&error](const fs::path& path, const fs::file_status& status) {
    if (fs::is_directory(status)) fs::permissions(path, fs::perms::owner_all, error);
    if (fs::is_regular_file(status)) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
  };
  // The iterator below visits only what is inside the folder, so the folder itself is done
  // separately.
  tighten(folder, fs::symlink_status(folder, error));
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
    tighten(it->path(), it->symlink_status(error));
}

// A relative or empty XDG_DATA_HOME is passed over in favour of HOME. With HOME=/home/u the answer
// is /home/u/.local/share/org.quorvel.app; none when neither variable holds an absolute path.
std::optional<fs::path> default_app_data_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && fs::path(data_home).is_absolute()) return fs::path(data_home) / "org.quorvel.app";
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share" / "org.quorvel.app";
  return std::nullopt;
}

// Each file is read on its own: one that is missing or fails to parse leaves its part of the state
// at the default and doesn't stop the others.
AppDataState load_app_data_files(const fs::path& folder) {
  AppDataState state;
  state.data_folder = folder;
  if (auto text = read_file(folder / recent_trees_file)) {
    if (auto list = read_recent_trees(*text)) state.recent_list = std::move(*list);
  }
  if (auto text = read_file(folder / launch_preferences_file)) {
    if (auto prefs = read_launch_preferences(*text)) state.launch_prefs = *prefs;
  }
  if (auto text = read_file(folder / user_preferences_file)) {
    if (auto prefs = read_user_preferences(*text)) state.user_prefs = std::move(*prefs);
  }
  if (auto text = read_file(folder / backup_status_file)) {
    if (auto statuses = read_backup_statuses(*text)) state.tree_backups = std::move(*statuses);
  }
  // Rebuilds the list in order, dropping empty paths and later entries for a tree already kept.
  // `record_recent_tree` puts new entries in front, so the most recent one survives.
  std::vector<RecentTree> kept;
  for (auto& entry : state.recent_list) {
    if (entry.path.empty()) continue;
    bool seen = false;
    for (const auto& earlier : kept) seen = seen || same_tree_path(earlier.path, entry.path);
    if (!seen) kept.push_back(std::move(entry));
  }
  if (kept.size() > recent_list_limit) kept.resize(recent_list_limit);
  state.recent_list = std::move(kept);
  return state;
}

// Copies the files from the sibling legacy folder and leaves the originals there. Failures are not
// reported.
void migrate_legacy_app_data(const fs::path& folder) {
  const fs::path parent = folder.parent_path();
  if (parent.empty()) return;
  const fs::path legacy = parent / "org.vantrelo.app";
  if (legacy.lexically_normal() == folder.lexically_normal()) return;
  const std::string_view names[] = {recent_trees_file, launch_preferences_file, user_preferences_file,
                                    backup_status_file};
  // A single entry under one of these names, even a dangling link, stops the whole migration, so
  // existing data is never overwritten or mixed with legacy files.
  for (auto name : names) {
    struct stat info {};
    if (::lstat((folder / name).c_str(), &info) == 0) return;
  }
  std::vector<std::string_view> found;
  for (auto name : names) {
    if (names_regular_file(legacy / name)) found.push_back(name);
  }
  if (found.empty()) return;
  if (create_private_folders(folder)) return;
  std::error_code error;
  for (auto name : found) {
    if (fs::copy_file(legacy / name, folder / name, error))
      fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write, error);
  }
}

// Moves the tree to the front: entries for the same tree go first, whatever their spelling, then
// the new one is inserted and the tail cut at the limit. `path` and `name` must not point into the
// list, since erasing happens before they are copied.
void record_recent_tree(AppDataState& state, std::string_view path, std::string_view name) {
  std::erase_if(state.recent_list, [&](const RecentTree& entry) { return same_tree_path(entry.path, path); });
  state.recent_list.insert(state.recent_list.begin(),
                           RecentTree{stored_path_text(path), std::string(name), unix_now()});
  if (state.recent_list.size() > recent_list_limit) state.recent_list.resize(recent_list_limit);
  save_recent_trees(state);
}

void save_recent_trees(AppDataState& state) {
  if (!state.data_folder) return;
  (void)write_file(*state.data_folder, recent_trees_file, pretty(state.recent_list));
}

// Memory changes before the write, so the new preferences apply for this run even when an error is
// returned. `merge_user_preferences` works the other way round.
std::expected<void, std::string> save_launch_preferences(AppDataState& state, const LaunchPreferences& preferences) {
  state.launch_prefs = preferences;
  if (!state.data_folder) return std::unexpected(std::string("no app-data directory"));
  return write_file(*state.data_folder, launch_preferences_file, pretty(state.launch_prefs));
}

std::expected<void, std::string> merge_user_preferences(AppDataState& state, const UserPreferences& values) {
  // Everything is checked before anything changes, so one bad entry rejects the whole set.
  for (const auto& [key, value] : values) {
    if (key.empty() || key.size() > max_preference_key)
      return std::unexpected(fmt::format("Invalid preference name: {}", key));
    // The limit applies to the value's JSON text, so lists and objects are bounded as well as
    // strings.
    if (json::to_text(value).size() > max_preference_value)
      return std::unexpected(fmt::format("Preference {} is too large", key));
    // The backup folder is used as a path later, when no caller checks it.
    if (key == "backup.folder" && value.is_string()) {
      if (auto path = json::check_path_text(value.get_ref<const std::string&>()); !path)
        return std::unexpected(fmt::format("Preference {}: {}", key, path.error()));
    }
  }
  // Merges into a copy, where null removes a key: {a:1, b:2} merged with {a:null, c:3} gives {b:2,
  // c:3}. Keys that aren't mentioned stay.
  UserPreferences merged = state.user_prefs;
  for (const auto& [key, value] : values) {
    if (value.is_null())
      merged.erase(key);
    else
      merged.insert_or_assign(key, value);
  }
  if (state.data_folder) {
    if (auto written = write_file(*state.data_folder, user_preferences_file, pretty(merged)); !written) return written;
  }
  // Reached only after the write succeeded or when there is no folder; a failed write leaves the
  // preferences in memory as they were.
  state.user_prefs = std::move(merged);
  return {};
}

// Searches linearly because one tree can be stored under another spelling of its path, which a key
// lookup would miss. An unknown tree gives an empty status.
TreeBackupStatus backup_status_for_tree(const AppDataState& state, std::string_view tree_path) {
  for (const auto& [key, status] : state.tree_backups) {
    if (same_tree_path(key, tree_path)) return status;
  }
  return {};
}

void update_backup_status(AppDataState& state, std::string_view tree_path, const BackupRecord& record,
                          const std::optional<BackupSignature>& signature) {
  auto slot = state.tree_backups.end();
  for (auto it = state.tree_backups.begin(); it != state.tree_backups.end(); ++it) {
    if (same_tree_path(it->first, tree_path)) {
      slot = it;
      break;
    }
  }
  // An existing entry keeps the key it was first stored under; only a new tree gets a key, made
  // absolute.
  if (slot == state.tree_backups.end()) slot = state.tree_backups.try_emplace(stored_path_text(tree_path)).first;
  TreeBackupStatus& status = slot->second;
  // A failed backup changes only `last`, so the last success and its signature stay available. A
  // success without a signature also keeps the earlier signature values.
  if (record.ok) {
    status.last_success = record;
    if (signature) {
      status.modified_at = signature->modified_at;
      status.change_id = signature->change_id;
    }
  }
  status.last = record;
  (void)write_backup_status(state);
}

// Checks the disk on each call. Links are followed, so a link to a file exists, while a dangling
// link or a folder in the tree's place is reported as not existing.
std::vector<RecentTreeEntry> tree_file_entries(const std::vector<RecentTree>& recent) {
  std::vector<RecentTreeEntry> entries;
  entries.reserve(recent.size());
  for (const auto& tree : recent) {
    std::error_code error;
    const fs::file_status status = fs::status(tree.path, error);
    const bool exists = fs::exists(status) && !fs::is_directory(status);
    entries.push_back({tree.path, tree.name, exists, tree.opened_at});
  }
  return entries;
}

// Holds two identities: device and inode when the path can be reached, with links followed, and
// the absolute path with "." and ".." resolved as text.
TreePathKey tree_path_key(std::string_view path) {
  const std::string text(path);
  TreePathKey key;
  struct stat info {};
  if (::stat(text.c_str(), &info) == 0)
    key.file = std::pair<std::uint64_t, std::uint64_t>(static_cast<std::uint64_t>(info.st_dev),
                                                       static_cast<std::uint64_t>(info.st_ino));
  std::error_code error;
  key.normalised = fs::absolute(fs::path(text), error).lexically_normal().native();
  return key;
}

// File identity decides when both paths can be reached, so a link and its target are the same
// tree. If either can't, the texts decide: "/t/x/../a" equals "/t/a".
bool same_tree_path(const TreePathKey& a, const TreePathKey& b) {
  if (a.file && b.file) return *a.file == *b.file;
  return a.normalised == b.normalised;
}

// Looks up both paths on disk at every call; code comparing one path with many can build its key
// once and use the other overload.
bool same_tree_path(std::string_view a, std::string_view b) {
  return same_tree_path(tree_path_key(a), tree_path_key(b));
}

// With HOME=/home/u, "~/a" becomes "/home/u/a" and "~" becomes "/home/u". "~bob/a" stays as it is,
// as does everything when HOME is unset or not absolute.
std::string expand_home_folder(std::string path) {
  if (path != "~" && !path.starts_with("~/")) return path;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return path;
  return std::string(home) + path.substr(1);
}

// Relative paths are tied to the current folder, so they still name the same file after a start
// from elsewhere: in /home/u, "x/../a" becomes "/home/u/a". Windows paths stay untouched, since
// they would otherwise get that folder put in front.
std::string stored_path_text(std::string_view path) {
  if (path.empty() || path.starts_with('/') || migrate::is_windows_path_text(path)) return std::string(path);
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

}  // namespace qvl::app::app_data
