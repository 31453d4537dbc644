// Describing record references of the open tree.
#include "qvl/app/commands/history/target_commands.hpp"

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::app::commands {

// Takes the open tree and has the store describe the given record references while the tree is
// held; a closed tree or a store failure comes back as the user's text instead of a list.
std::expected<std::vector<store::ResolvedTarget>, std::string> resolve_targets(std::vector<store::LinkTarget> targets,
                                                                               AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  QVL_TRY_AS(described, store::target_descriptions(held.document(), targets), store_error_to_string);
  return described;
}

}  // namespace qvl::app::commands
