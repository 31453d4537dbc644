// Scanning tree folders and building the tree browser's rows. Paths are
// compared through keys worked out once per row, so de-duplicating 500
// scanned files against the list asks the disk about each file only once.
#include "qvl/app/shell/tree_browser.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app {
namespace fs = std::filesystem;

namespace {

// Two halves work here without calling each other: the scans gather file paths and problem texts
// into a TreeFolderScan, and the row builders turn recent trees and a list of files into entries.
// A scan looks at a folder and its direct subfolders, no deeper, and passes over symbolic links
// inside them. Listing errors become problem texts beside whatever was found. Rows start with the
// recent trees in their given order, followed by files that no earlier row already stands for.
constexpr std::size_t named_skip_limit = 5;

// not_a_directory counts too: it comes up when a part of the path is a file, so the folder cannot
// exist there.
bool is_not_found(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// symlink_status does not follow links, so a link to a tree file is not a plain file.
bool is_plain_file(const fs::directory_entry& entry) {
  std::error_code error;
  return fs::is_regular_file(entry.symlink_status(error)) && !error;
}

// Collects the tree files directly in `folder`; its unreadable entries are
// passed over. Fails with the listing's error.
std::error_code collect_subfolder(const fs::path& folder, std::vector<fs::path>& files) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return error;
  // A failed increment sets `error` and turns the iterator into the end one, so the loop stops and
  // the check after it sees the error. Files found before that stay in `files`.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (is_plain_file(*it) && is_tree_file_name(it->path())) files.push_back(it->path());
  }
  if (error) return error;
  return {};
}

// Sorting comes first because unique drops only neighbouring duplicates, and the cut comes last so
// that duplicates use up none of the limit. What survives the cut is the first paths in sort
// order, not the newest files.
void sort_and_bound(std::vector<fs::path>& files) {
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  if (files.size() > tree_scan_limit) files.resize(tree_scan_limit);
}

// The files are sorted, de-duplicated and cut again after joining, so two full scans still give at
// most tree_scan_limit files. Problems are just appended, with no limit.
void merge_scan(TreeFolderScan& into, TreeFolderScan more) {
  into.files.insert(into.files.end(), std::make_move_iterator(more.files.begin()),
                    std::make_move_iterator(more.files.end()));
  into.problems.insert(into.problems.end(), std::make_move_iterator(more.problems.begin()),
                       std::make_move_iterator(more.problems.end()));
  sort_and_bound(into.files);
}

bool is_real_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error)) && !error;
}

// A row with the path's name, folder and what the disk says of it now.
TreeBrowserEntry entry_for(const fs::path& path, std::string text) {
  TreeBrowserEntry entry;
  entry.path = std::move(text);
  entry.name = path.has_filename() ? backup::path_text(path.filename().stem()) : std::string();
  entry.folder = backup::path_text(path.parent_path());
  struct stat info {};
  // Unlike the scans, stat follows links, so a recent tree reached through one shows its target's
  // size and time. A folder at the path does not count as an existing tree.
  if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    entry.exists = true;
    entry.size = static_cast<std::uint64_t>(info.st_size);
    // A time before 1970 is negative and would become a huge number in the unsigned field.
    if (info.st_mtime > 0) entry.modified = static_cast<std::uint64_t>(info.st_mtime);
  }
  return entry;
}

bool is_window_tree(const app_data::TreePathKey& key, const std::optional<app_data::TreePathKey>& window) {
  return window && app_data::same_tree_path(key, *window);
}

std::optional<app_data::TreePathKey> window_key(const std::optional<fs::path>& window_tree) {
  if (!window_tree) return std::nullopt;
  return app_data::tree_path_key(window_tree->native());
}

}  // namespace

void write_json(json::Writer& writer, const TreeBrowserEntry& entry) {
  writer.begin_object();
  writer.member("path", entry.path);
  writer.member("name", entry.name);
  writer.member("folder", entry.folder);
  writer.member("exists", entry.exists);
  writer.member("size", entry.size);
  writer.member("modified", entry.modified);
  writer.member("opened_at", entry.opened_at);
  writer.member("recent", entry.recent);
  writer.member("open", entry.open);
  writer.end_object();
}

// `report` decides only whether a folder that cannot be found is a problem; other failures to open
// it are always told.
TreeFolderScan scan_tree_folder(const fs::path& folder, bool report) {
  TreeFolderScan scan;
  const std::string shown = backup::path_text(folder);
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    if (!is_not_found(error)) {
      scan.problems.push_back(
          fmt::format("Quorvel cannot read the tree folder {}: {}", shown, backup::system_error_text(error)));
    } else if (report) {
      scan.problems.push_back(fmt::format(
          "The tree folder {} cannot be found. If it is on a removable or network drive, connect it and try again.",
          shown));
    }
    return scan;
  }
  std::size_t skipped = 0;
  // The limit is checked between entries, so one large subfolder can carry the list past it;
  // sort_and_bound makes the final cut.
  for (; it != fs::directory_iterator() && scan.files.size() < tree_scan_limit; it.increment(error)) {
    std::error_code entry_error;
    const fs::file_status status = it->symlink_status(entry_error);
    if (entry_error) {
      ++skipped;
    } else if (fs::is_symlink(status)) {
      continue;
    } else if (fs::is_directory(status)) {
      if (auto failed = collect_subfolder(it->path(), scan.files)) {
        // With seven unreadable subfolders and no other failure, five are named and the closing
        // line counts 2 more.
        if (scan.problems.size() < named_skip_limit)
          scan.problems.push_back(
              fmt::format("Skipped {}: {}", backup::path_text(it->path()), backup::system_error_text(failed)));
        else
          ++skipped;
      }
    } else if (fs::is_regular_file(status) && is_tree_file_name(it->path())) {
      scan.files.push_back(it->path());
    }
  }
  // A listing that breaks off part-way leaves the rest of the folder unread.
  if (error) ++skipped;
  if (skipped > 0) scan.problems.push_back(fmt::format("{} more item(s) in {} could not be read.", skipped, shown));
  sort_and_bound(scan.files);
  return scan;
}

TreeFolderScan scan_legacy_folders(const fs::path& documents) {
  TreeFolderScan scan = scan_tree_folder(documents / "Quorvel", false);
  const fs::path earlier = documents / "Vantrelo";
  // If the earlier folder were a link to the current one, its files would come back under other
  // paths, which comparing path texts cannot recognise as duplicates.
  if (is_real_folder(earlier)) merge_scan(scan, scan_tree_folder(earlier, false));
  return scan;
}

TreeFolderScan tree_browser_folders(const fs::path& tree_folder, const fs::path& documents) {
  TreeFolderScan scan = scan_legacy_folders(documents);
  // Scanning the same folder twice would repeat its problem texts, which merge_scan does not
  // de-duplicate.
  if (tree_folder != documents / "Quorvel") merge_scan(scan, scan_tree_folder(tree_folder, false));
  return scan;
}

// Each recent tree gets a row even when its file is gone, so the list keeps its length and order.
std::vector<TreeBrowserEntry> recent_browser_entries(const std::vector<app_data::RecentTreeEntry>& recent,
                                                     const std::optional<fs::path>& window_tree) {
  const auto window = window_key(window_tree);
  std::vector<TreeBrowserEntry> entries;
  entries.reserve(recent.size());
  for (const auto& row : recent) {
    TreeBrowserEntry entry = entry_for(fs::path(row.path), row.path);
    // The stored name wins; the file name without its extension serves only when that is empty.
    if (!row.name.empty()) entry.name = row.name;
    entry.opened_at = row.opened_at;
    entry.recent = true;
    entry.open = is_window_tree(app_data::tree_path_key(row.path), window);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<TreeBrowserEntry> tree_browser_entries(const std::vector<app_data::RecentTreeEntry>& recent,
                                                   const std::vector<fs::path>& files,
                                                   const std::optional<fs::path>& window_tree) {
  const auto window = window_key(window_tree);
  std::vector<TreeBrowserEntry> entries = recent_browser_entries(recent, window_tree);
  std::vector<app_data::TreePathKey> listed;
  listed.reserve(entries.size() + files.size());
  for (const auto& entry : entries) listed.push_back(app_data::tree_path_key(entry.path));
  for (const auto& file : files) {
    std::string text = backup::path_text(file);
    app_data::TreePathKey key = app_data::tree_path_key(text);
    // Compares with every row so far, the scanned ones included, so the work grows with the square
    // of the list.
    const bool seen = std::any_of(listed.begin(), listed.end(), [&](const app_data::TreePathKey& other) {
      return app_data::same_tree_path(key, other);
    });
    if (seen) continue;
    TreeBrowserEntry entry = entry_for(file, std::move(text));
    entry.open = is_window_tree(key, window);
    entries.push_back(std::move(entry));
    // Moved only now, since the open check above still reads the key. Once listed, it keeps out a
    // later file that is the same tree under another spelling.
    listed.push_back(std::move(key));
  }
  return entries;
}

}  // namespace qvl::app
