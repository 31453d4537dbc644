// The two ways a body works on the calling window's tree: reading it under
// its lock, or changing it and announcing the change once the lock is gone.
// The work is handed the open document and answers a store result; a store
// failure becomes the user's text, a frame failure ("state poisoned", "no
// tree is open") is answered before the work runs.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::app::commands {

//! The value type of the store result that `Work` answers.
template <class Work>
using TreeWorkValue = typename std::invoke_result_t<Work, store::TreeDocument&>::value_type;

//! Runs `work(document)` while holding the calling window's tree and gives
//! its value; the lock is released before this returns.
template <class Work>
[[nodiscard]] std::expected<TreeWorkValue<Work>, std::string> read_open_tree(AppState& state, Work&& work) {
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto result = std::forward<Work>(work)(tree->document());
  if (!result) return std::unexpected(store_error_to_string(result.error()));
  if constexpr (std::is_void_v<TreeWorkValue<Work>>)
    return {};
  else
    return std::move(*result);
}

//! read_open_tree for a change: after a success, with the tree released,
//! announces "tree-changed"; a failure announces nothing.
template <class Work>
[[nodiscard]] std::expected<TreeWorkValue<Work>, std::string> change_open_tree(AppState& state, const AppHandle& app,
                                                                               Work&& work) {
  auto result = read_open_tree(state, std::forward<Work>(work));
  if (result) emit_tree_changed(app);
  return result;
}

}  // namespace qvl::app::commands
