// Opening a further window: on the calling window's tree, on a tree file, or
// on no tree. The new window's tree slot is prepared before the window
// exists, so its first page finds its tree; a window that cannot be made
// leaves no label behind.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Prepares the slot of the not yet registered `label`: with `path`, opens
//! that tree for it (joining a window that shows the same file); else, with
//! `same_tree`, shares the slot of `source`; else an empty slot. Fails with
//! the text of opening the tree.
[[nodiscard]] std::expected<void, std::string> prepare_window_tree(AppState& state, const AppHandle& app,
                                                                   std::string_view source, std::string_view label,
                                                                   const std::optional<std::string>& path,
                                                                   bool same_tree);

//! Opens the window "tree-N" (prepared as above, `same_tree` absent counted
//! as false), announces "windows-changed" and answers its label. Fails with
//! the opening's text (nothing left registered), or with "Could not open a
//! new window: {}" (the label released again).
[[nodiscard]] std::expected<std::string, std::string> open_window(std::optional<std::string> path,
                                                                  std::optional<bool> same_tree,
                                                                  const CallingWindow& window, AppState& state,
                                                                  const AppHandle& app);

}  // namespace qvl::app::commands
