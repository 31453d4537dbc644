// The commands that open, create, close, save and describe the calling
// window's tree document, and the two steps the asynchronous commands that
// produce a new document share with them: installing a document in the
// calling window and putting it at the head of the recent-tree list.
//
// A window shows its own tree, shares the tree of other windows (one slot),
// or shows none. Opening a file that another window shows joins that
// window's slot instead of opening the file twice. Lock order: the slot's
// tree lock, then its path lock; the app-data lock alone, after both.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/commands/settings/tree_records.hpp"

namespace qvl::store {
class StoreError;
class TreeDocument;
}  // namespace qvl::store

namespace qvl::app::commands {

//! Shows the tree file at `path` in the calling window: answers the
//! summary alone when the window shares a slot that shows that file already;
//! joins the slot of another window that shows it; else opens it, replacing
//! the window's tree. Records the recent tree and announces "tree-changed"
//! then "windows-changed" (not when nothing changed). Fails with "state
//! poisoned" or the store's text, the window's tree kept.
[[nodiscard]] std::expected<TreeInfo, std::string> open_tree(std::string path, AppState& state, const AppHandle& app);

//! Creates a tree file at `path` named `name` (else after the file, else
//! "Untitled Tree") and shows it in the calling window as open_tree does;
//! records the usage event "tree_created". Fails with the write test's or
//! the store's text; a failure after creating leaves the file on disk.
[[nodiscard]] std::expected<TreeInfo, std::string> new_tree(std::string path, std::optional<std::string> name,
                                                            AppState& state, const AppHandle& app);

//! Empties the calling window's slot: a shared slot is left to the other
//! windows; an own tree is checkpointed, checked, backed up (shown on the
//! host as `back_up_closing_tree` shows it) and closed.
//! Fails with "state poisoned" or the checkpoint's or check's text, the
//! tree kept open. Announces nothing: its handler does, after success.
[[nodiscard]] std::expected<void, std::string> close_tree(AppState& state, const AppHandle& app);

//! Stamps, checkpoints and checks the open tree; the first failure's text.
[[nodiscard]] std::expected<void, std::string> save_tree(AppState& state);

//! The summary of the calling window's open tree.
[[nodiscard]] std::expected<TreeInfo, std::string> tree_info(AppState& state);

//! Turns Privatize File mode on or off (rebuilding it when on already) and
//! answers whether it is in force; announces "tree-changed" on success.
[[nodiscard]] std::expected<bool, std::string> set_privatized(bool on, AppState& state, const AppHandle& app);

//! Puts a freshly opened document and its path into the calling window's
//! slot (detached first from other windows). A tree being replaced is
//! checkpointed, checked, backed up (shown on the host as `close_tree`
//! shows it) and closed; when its checkpoint or check fails it stays and
//! the new document is closed. The slot holds the file
//! (`TreeFileHold`) for as long as it has the tree. Fails with "state
//! poisoned", the refusal of a file another process holds, the privatize
//! step's or the old tree's text.
[[nodiscard]] std::expected<void, std::string> install_open_tree(AppState& state, const AppHandle& app,
                                                                 store::TreeDocument document,
                                                                 const std::filesystem::path& path);

//! The summary of a document just opened or created for `path`, read before
//! it is installed: its privatize setting counts, since the mode is applied
//! only on installing. Fails with the first failed read.
[[nodiscard]] std::expected<TreeInfo, store::StoreError> describe_new_tree(store::TreeDocument& tree,
                                                                           const std::string& path);

//! Puts the tree at the head of the recent-tree list; nothing when the
//! app-data lock is poisoned. Never fails.
void remember_recent_tree(AppState& state, std::string_view path, std::string_view name);

}  // namespace qvl::app::commands
