// The tree document commands: open, create, close, save, describe and the
// privatize switch, with the install and recent-tree steps they share with
// the asynchronous commands.
#include "qvl/app/commands/settings/tree_commands.hpp"

#include <nlohmann/json.hpp>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/backup/temp_files.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/app/shell/windows.hpp"
#include "qvl/app/updates/usage_events.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::commands {

namespace {

// The summary of a tree from its own rows; `privatized` comes from the
// caller, which knows whether the setting or the mode in force counts.
std::expected<TreeInfo, store::StoreError> summarise(store::TreeDocument& tree, std::string path) {
  TreeInfo info;
  info.path = std::move(path);
  QVL_TRY(counts, store::count_tree_records(tree));
  info.stats = counts;
  QVL_TRY(name, store::read_tree_name(tree));
  info.name = std::move(name);
  QVL_TRY(id, store::read_tree_id(tree));
  info.tree_id = std::move(id);
  return info;
}

// Installs a document opened or created for `path` in the calling window,
// records it and announces it.
std::expected<TreeInfo, std::string> show_new_document(store::TreeDocument document, const std::string& path,
                                                       AppState& state, const AppHandle& app) {
  QVL_TRY_AS(info, describe_new_tree(document, path), store_error_to_string);
  QVL_CHECK(install_open_tree(state, app, std::move(document), path));
  remember_recent_tree(state, path, info.name);
  emit_tree_opened(app);
  emit_windows_changed(app);
  return info;
}

// The tree name a new tree takes from its path: the file name less its last
// extension, "Untitled Tree" for a path without one.
std::string name_from_path(const std::filesystem::path& path) {
  if (!path.has_filename()) return "Untitled Tree";
  return backup::path_text(path.stem());
}

// The steps before a window lets go of its own tree: the log checkpointed
// and the file checked (either failure keeps the tree), then the backup on
// close, shown on the window's host as a close backup is, whose outcome
// only the backup status records.
std::expected<void, std::string> prepare_to_close(AppState& state, const AppHandle& app, store::TreeDocument& tree) {
  QVL_CHECK_AS(check_and_back_up_closing_tree(state.windows.current_window_label(), state, tree, &app.host),
               store_error_to_string);
  return {};
}

}  // namespace

std::expected<TreeInfo, store::StoreError> describe_new_tree(store::TreeDocument& tree, const std::string& path) {
  QVL_TRY(info, summarise(tree, path));
  QVL_TRY(privatized, store::privatized_setting(tree));
  info.privatized = privatized;
  return info;
}

std::expected<TreeInfo, std::string> open_tree(std::string path, AppState& state, const AppHandle& app) {
  const std::string label = state.windows.current_window_label();
  std::optional<std::filesystem::path> stored;
  {
    TreePathGuard held = lock_window_tree(state.tree_path);
    if (held.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    stored = *held;
  }

  // A window that shares its tree asks again for what it shows already; a
  // window alone with its tree reopens the file instead.
  if (state.windows.windows_sharing_tree(label).size() >= 2 && stored &&
      app_data::same_tree_path(stored->native(), path)) {
    return tree_info(state);
  }

  if (auto other = state.windows.window_with_tree_path(path, label)) {
    QVL_CHECK(close_tree(state, app));
    state.windows.share_window_tree(*other, label);
    QVL_TRY(info, tree_info(state));
    remember_recent_tree(state, path, info.name);
    emit_tree_opened(app);
    emit_windows_changed(app);
    return info;
  }

  // A tree another process holds is refused before it is read at all.
  QVL_TRY(hold, TreeFileHold::take(path));
  QVL_TRY_AS(document, store::open_tree_file(path, {.kept_descriptor = hold.descriptor()}), store_error_to_string);
  return show_new_document(std::move(document), path, state, app);
}

std::expected<TreeInfo, std::string> new_tree(std::string path, std::optional<std::string> name, AppState& state,
                                              const AppHandle& app) {
  const std::string tree_name = name ? std::move(*name) : name_from_path(path);
  QVL_CHECK(ensure_folder_writable(path));
  QVL_TRY_AS(document, store::create_tree(path, tree_name), store_error_to_string);
  QVL_TRY(info, show_new_document(std::move(document), path, state, app));
  updates::track_event("tree_created", json::Value::object());
  return info;
}

std::expected<void, std::string> close_tree(AppState& state, const AppHandle& app) {
  const std::string label = state.windows.current_window_label();
  // A shared tree stays open for the other windows.
  if (state.windows.detach_window_tree(label)) return {};

  TreeGuard tree = lock_window_tree(state.tree);
  if (tree.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  if (*tree) QVL_CHECK(prepare_to_close(state, app, **tree));
  close_window_tree_readers(state);
  tree->reset();
  // The hold goes last: its descriptor's close would drop the locks of any
  // connection to the file still open.
  TreePathGuard held = lock_window_tree(state.tree_path);
  if (held.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  held->reset();
  held.slot().hold.reset();
  return {};
}

std::expected<void, std::string> save_tree(AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  store::TreeDocument& tree = held.document();
  QVL_CHECK_AS(store::touch_metadata(tree), store_error_to_string);
  QVL_CHECK_AS(store::checkpoint_wal(tree), store_error_to_string);
  QVL_CHECK_AS(store::check_integrity(tree), store_error_to_string);
  return {};
}

std::expected<TreeInfo, std::string> tree_info(AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  std::string path;
  {
    TreePathGuard stored = lock_window_tree(state.tree_path);
    if (stored.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    if (*stored) path = (*stored)->string();
  }
  QVL_TRY_AS(info, summarise(held.document(), std::move(path)), store_error_to_string);
  info.privatized = store::is_privatized(held.document());
  return info;
}

std::expected<bool, std::string> set_privatized(bool on, AppState& state, const AppHandle& app) {
  bool privatized = false;
  {
    QVL_TRY(held, lock_open_tree(state));
    QVL_CHECK_AS(store::switch_privatized(held.document(), on), store_error_to_string);
    privatized = store::is_privatized(held.document());
  }
  emit_tree_changed(app);
  return privatized;
}

std::expected<void, std::string> install_open_tree(AppState& state, const AppHandle& app, store::TreeDocument document,
                                                   const std::filesystem::path& path) {
  QVL_TRY(hold, TreeFileHold::take(path));
  QVL_CHECK_AS(store::privatize(document), store_error_to_string);
  state.windows.detach_window_tree(state.windows.current_window_label());

  TreeGuard tree = lock_window_tree(state.tree);
  if (tree.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  if (*tree) {
    QVL_CHECK(prepare_to_close(state, app, **tree));
    close_window_tree_readers(state);
    tree->reset();
  }
  tree->emplace(std::move(document));

  TreePathGuard stored = lock_window_tree(state.tree_path);
  if (stored.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  *stored = path;
  stored.slot().hold = std::move(hold);
  open_window_tree_readers(state, path);
  return {};
}

void remember_recent_tree(AppState& state, std::string_view path, std::string_view name) {
  auto held = state.app_data.lock();
  if (held.poisoned()) return;
  app_data::record_recent_tree(*held, path, name);
}

}  // namespace qvl::app::commands
