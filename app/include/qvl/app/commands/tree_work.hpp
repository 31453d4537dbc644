// The two shapes most command bodies take inside the command frame: read
// the calling window's open tree, or edit it and announce the change. Each
// holds the tree only while its work runs, turns a store failure into the
// user's text, and an edit announces "tree-changed" after the tree is
// released and only when the work succeeded.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::app::commands {

//! The text of a failed query of a body that runs its own statement:
//! SQLite's own words, without the "database: " of store_error_to_string.
inline std::string database_text(const store::StoreError& error) { return error.text(); }

//! Runs `work(document)` (a std::expected<T, StoreError>) on the calling
//! window's open tree and answers its value, or "state poisoned", "no tree
//! is open" or the failure through `text_of`.
template <class Work, class TextOf = std::string (*)(const store::StoreError&)>
auto read_open_tree(AppState& state, Work&& work, TextOf text_of = &store_error_to_string)
    -> std::expected<typename std::invoke_result_t<Work, store::TreeDocument&>::value_type, std::string> {
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto result = std::forward<Work>(work)(tree->document());
  if (!result) {
    // Work that already speaks the user's text passes it on unchanged.
    if constexpr (std::is_convertible_v<decltype(result.error()), std::string>)
      return std::unexpected(std::string(std::move(result.error())));
    else
      return std::unexpected(text_of(result.error()));
  }
  if constexpr (std::is_void_v<typename decltype(result)::value_type>)
    return {};
  else
    return std::move(*result);
}

//! read_open_tree, then, once the tree is released and only on success,
//! emit_tree_changed.
template <class Work>
auto edit_open_tree(AppState& state, const AppHandle& app, Work&& work)
    -> decltype(read_open_tree(state, std::forward<Work>(work))) {
  auto result = read_open_tree(state, std::forward<Work>(work));
  if (result) emit_tree_changed(app);
  return result;
}

}  // namespace qvl::app::commands
