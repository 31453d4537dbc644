// The tree-file commands. `tree_file_info` holds the window's tree while it
// reads the stamps, and takes the path lock inside it only to copy the path.
#include "qvl/app/commands/settings/tree_file_commands.hpp"

#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::commands {
namespace fs = std::filesystem;

namespace {

// Answers where the window's tree lives on disk and what is known of its file. tree_file_info
// joins sizes from the file system with stamps read through the open document, while the other two
// commands deal in paths. A failure inside QVL_TRY ends a command with that error, but a size or
// stamp that cannot be read falls back to zero or nothing.
std::uint64_t size_or_zero(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

std::optional<std::string> stamp(store::TreeDocument& tree, std::string_view key) {
  auto value = store::read_metadata(tree, key);
  return value ? *value : std::nullopt;
}

}  // namespace

std::expected<TreeFileInfo, std::string> tree_file_info(AppState& state) {
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(path, copy_window_tree_path(state));
  fs::path wal = path;
  // The += joins text without a path separator, so "a.db" becomes "a.db-wal", SQLite's write-ahead
  // log beside the main file. When there is no such log, its size counts as zero.
  wal += "-wal";
  TreeFileInfo info;
  info.path = backup::path_text(path);
  info.size = size_or_zero(path) + size_or_zero(wal);
  info.created_at = stamp(tree.document(), "created_at");
  info.modified_at = stamp(tree.document(), "modified_at");
  return info;
}

std::expected<DocumentPaths, std::string> document_paths(AppState& state) {
  QVL_TRY(path, copy_window_tree_path(state));
  return document_folders(path);
}

std::expected<std::string, std::string> default_tree_path(std::string name, std::optional<std::string> folder,
                                                          AppState& state) {
  // A folder of nothing but white space counts as not given and leads to the default folder.
  std::string_view given = folder ? core::trim_white_space(*folder) : std::string_view();
  fs::path base(given);
  if (given.empty()) {
    QVL_TRY(chosen, default_tree_folder(state));
    base = std::move(chosen.folder);
  }
  return backup::path_text(unique_tree_path(base, name));
}

}  // namespace qvl::app::commands
