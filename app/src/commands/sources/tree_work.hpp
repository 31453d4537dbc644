// The "Body" shape of the frame for the source and citation commands: hold
// the calling window's tree for one piece of store work, turn a store
// failure into the user's text, release the tree, and announce a change
// only after a success.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::commands::sources_detail {

// The user's text of a failure: a store error's display text, a plain text
// as it is.
inline std::string failure_text(const store::StoreError& error) { return store_error_to_string(error); }
inline std::string failure_text(std::string error) { return error; }

// Runs `work(document)` on the calling window's open tree and answers its
// value, or "state poisoned", "no tree is open" or the failure's text. The
// tree is released when this returns.
template <class Work>
auto on_open_tree(AppState& state, Work&& work)
    -> std::expected<typename std::invoke_result_t<Work&, store::TreeDocument&>::value_type, std::string> {
  using Value = typename std::invoke_result_t<Work&, store::TreeDocument&>::value_type;
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto result = work(tree->document());
  if (!result) return std::unexpected(failure_text(std::move(result.error())));
  if constexpr (std::is_void_v<Value>)
    return {};
  else
    return std::move(*result);
}

// on_open_tree for work that changes the tree: after a success, with the
// tree released, the change is announced to the windows that show it.
template <class Work>
auto change_open_tree(AppState& state, const AppHandle& app, Work&& work) {
  auto result = on_open_tree(state, std::forward<Work>(work));
  if (result) emit_tree_changed(app);
  return result;
}

}  // namespace qvl::app::commands::sources_detail
