// The media repair command bodies over the store's repair. The store's
// repair already answers the user's texts, so the tree is held here
// directly rather than through the store-error shapes of tree_work.hpp.
#include "qvl/app/commands/media/media_repair_commands.hpp"

#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::app::commands {

std::expected<std::vector<store::RepairProposal>, std::string> media_repair_preview(std::string folder,
                                                                                    AppState& state) {
  QVL_TRY(tree, lock_open_tree(state));
  QVL_TRY(tree_at, tree_folder(state));
  return store::media_repair_preview(tree.document(), tree_at, folder);
}

std::expected<void, std::string> media_repair(std::int64_t id, std::string source_path, AppState& state,
                                              const AppHandle& app) {
  {
    QVL_TRY(tree, lock_open_tree(state));
    QVL_TRY(tree_at, tree_folder(state));
    QVL_CHECK(store::media_repair(tree.document(), tree_at, id, source_path));
  }
  emit_tree_changed(app);
  return {};
}

std::expected<std::uint64_t, std::string> media_repair_batch(std::vector<store::RepairProposal> rows, AppState& state,
                                                             const AppHandle& app) {
  std::int64_t relinked = 0;
  {
    QVL_TRY(tree, lock_open_tree(state));
    QVL_TRY(tree_at, tree_folder(state));
    QVL_TRY(count, store::media_repair_batch(tree.document(), tree_at, rows));
    relinked = count;
  }
  emit_tree_changed(app);
  return static_cast<std::uint64_t>(relinked);
}

}  // namespace qvl::app::commands
