// The two shapes of a body that asks the store one thing of the calling
// window's tree: a read, and an edit that is announced once it succeeded.
// Both hold the tree for the whole store call, turn a store failure into
// the user's text, and let the tree go before they answer; an edit calls
// `emit_tree_changed` only after that, and never after a failure.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::app::commands {

namespace detail {

template <class R>
struct StoreValue;
template <class T>
struct StoreValue<std::expected<T, store::StoreError>> {
  using type = T;
};

}  // namespace detail

//! Runs `work(TreeDocument&)`, which answers std::expected<T, StoreError>,
//! on the calling window's tree. Fails with the frame's texts or the store
//! failure's display text.
template <class Work>
[[nodiscard]] auto read_tree(AppState& state, Work&& work)
    -> std::expected<typename detail::StoreValue<std::invoke_result_t<Work&, store::TreeDocument&>>::type,
                     std::string> {
  using T = typename detail::StoreValue<std::invoke_result_t<Work&, store::TreeDocument&>>::type;
  auto lock = lock_open_tree(state);
  if (!lock) return std::unexpected(std::move(lock).error());
  auto answer = work(lock->document());
  if (!answer) return std::unexpected(store_error_to_string(answer.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*answer);
  }
}

//! As read_tree, then announces the change through `app` once the tree is
//! let go, only when `work` succeeded.
template <class Work>
[[nodiscard]] auto edit_tree(AppState& state, const AppHandle& app, Work&& work) -> decltype(read_tree(state, work)) {
  auto answer = read_tree(state, work);
  if (answer) emit_tree_changed(app);
  return answer;
}

}  // namespace qvl::app::commands
