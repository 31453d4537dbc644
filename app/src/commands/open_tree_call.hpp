// The one shape of a body that works on the calling window's tree: take the
// tree, run one store operation on it, let the tree go, and hand back the
// operation's answer with a store failure turned into the user's text. The
// lock is released when this returns, so a body may announce afterwards.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::app::commands {

//! Runs `operation(document)` under the calling window's tree lock. The
//! operation answers std::expected<T, StoreError> or std::expected<T,
//! std::string>; fails with "state poisoned", "no tree is open" or the
//! operation's text.
template <class Operation>
auto on_open_tree(AppState& state, Operation&& operation)
    -> std::expected<typename std::invoke_result_t<Operation&, store::TreeDocument&>::value_type, std::string> {
  using Answer = std::invoke_result_t<Operation&, store::TreeDocument&>;
  auto lock = lock_open_tree(state);
  if (!lock) return std::unexpected(std::move(lock.error()));
  Answer answer = operation(lock->document());
  if constexpr (std::is_same_v<typename Answer::error_type, std::string>) {
    return answer;
  } else {
    if (!answer) return std::unexpected(store_error_to_string(answer.error()));
    if constexpr (std::is_void_v<typename Answer::value_type>)
      return {};
    else
      return std::move(*answer);
  }
}

}  // namespace qvl::app::commands
