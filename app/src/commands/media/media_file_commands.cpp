// The media preview and file command bodies over the store's media reads.
#include "qvl/app/commands/media/media_file_commands.hpp"

#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::app::commands {

std::expected<store::MediaPreview, std::string> media_preview(std::int64_t id, AppState& state) {
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(folder, tree_folder(state));
  return store::media_preview(tree.document(), folder, id);
}

std::expected<RawBytes, std::string> media_file(std::int64_t id, AppState& state) {
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(folder, tree_folder(state));
  QVL_TRY(bytes, store::media_file_bytes(tree.document(), folder, id));
  return RawBytes{std::move(bytes)};
}

}  // namespace qvl::app::commands
