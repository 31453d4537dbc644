// The tree browser's listing: each lock is held only while a value is
// copied; the folders are read with none held.
#include "qvl/app/commands/settings/tree_browser_commands.hpp"

#include <utility>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/known_folders.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::commands {

namespace {

namespace fs = std::filesystem;

std::expected<std::vector<app_data::RecentTree>, std::string> copy_recent_trees(AppState& state) {
  auto data = state.app_data.lock();
  if (data.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  return data->recent_list;
}

std::expected<std::optional<fs::path>, std::string> copy_open_tree_path(AppState& state) {
  TreePathGuard held = lock_window_tree(state.tree_path);
  if (held.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  return *held;
}

// A folder the person chose is looked at alone, and reported when missing;
// the built-in layout also covers the older folders under Documents.
TreeFolderScan scan_folders(const DefaultTreeFolder& tree_folder) {
  const auto documents = documents_folder();
  if (tree_folder.from_preference || !documents)
    return scan_tree_folder(tree_folder.folder, tree_folder.from_preference);
  return tree_browser_folders(tree_folder.folder, *documents);
}

}  // namespace

void write_json(json::Writer& writer, const TreeBrowserListing& listing) {
  writer.begin_object();
  writer.key("folder");
  writer.value(listing.folder);
  writer.key("entries");
  writer.value(listing.entries);
  writer.key("problems");
  writer.value(listing.problems);
  writer.end_object();
}

std::expected<TreeBrowserListing, std::string> tree_browser(AppState& state) {
  QVL_TRY(tree_folder, default_tree_folder(state));
  QVL_TRY(recent, copy_recent_trees(state));
  QVL_TRY(open_path, copy_open_tree_path(state));
  TreeFolderScan scan = scan_folders(tree_folder);
  TreeBrowserListing listing;
  listing.folder = backup::path_text(tree_folder.folder);
  listing.entries = tree_browser_entries(app_data::tree_file_entries(recent), scan.files, open_path);
  listing.problems = std::move(scan.problems);
  return listing;
}

}  // namespace qvl::app::commands
