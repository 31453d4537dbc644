// Save As: the copy under the tree's lock, then the copy shown in the
// calling window.
#include "qvl/app/commands/settings/tree_save_commands.hpp"

#include <utility>

#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/app/shell/tree_folders.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/schema/save_copy.hpp"

namespace qvl::app::commands {

namespace {

// Writes the copy while holding the tree, so no edit lands halfway.
std::expected<void, std::string> write_tree_copy(const std::string& dest_path, AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  QVL_TRY(current, copy_window_tree_path(state));
  QVL_CHECK(ensure_folder_writable(dest_path));
  // The media of the person's own tree travel with the copy, also those it
  // names by absolute path.
  QVL_CHECK_AS(store::save_copy(held.document(), current, dest_path, true), store_error_to_string);
  return {};
}

}  // namespace

std::expected<TreeInfo, std::string> save_tree_as(std::string dest_path, AppState& state, const AppHandle& app) {
  QVL_CHECK(write_tree_copy(dest_path, state));
  QVL_TRY(hold, TreeFileHold::take(dest_path));
  QVL_TRY_AS(copy, store::open_tree_file(dest_path, {.kept_descriptor = hold.descriptor()}), store_error_to_string);
  QVL_TRY_AS(name, store::read_tree_name(copy), store_error_to_string);
  QVL_CHECK(install_open_tree(state, app, std::move(copy), dest_path));
  remember_recent_tree(state, dest_path, name);
  emit_tree_changed(app);
  return tree_info(state);
}

}  // namespace qvl::app::commands
