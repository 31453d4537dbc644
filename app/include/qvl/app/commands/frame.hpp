// The frame every command body runs in: the application handle a body is
// given, the texts of a store failure, the announcement of a changed tree,
// and the folder of the calling window's tree.
//
// A body that changes a tree holds it through `lock_open_tree` for its whole
// work, releases it, and only then calls `emit_tree_changed`, so an
// announcement never waits behind the body's own lock.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qvl::store {
class StoreError;
}

namespace qvl::app {
struct AppState;
}

namespace qvl::app::host {
class Host;
}

namespace qvl::app::commands {

//! What a body that announces changes or works on windows is given: the
//! process's state and the platform layer.
struct AppHandle {
  AppState& state;   //!< the one application state
  host::Host& host;  //!< windows, events, desktop services
};

//! The calling window, for the commands that act on the window itself.
struct CallingWindow {
  std::string label;  //!< "main" or "tree-N"
};

//! The user's text of a store failure: the message, or "database: " and the
//! SQLite text, or exactly the privatized-tree message when the SQLite text
//! holds it.
std::string store_error_to_string(const store::StoreError& error);

//! Announces a change of the calling window's tree: refreshes the tree's
//! modification stamp and the titles of the windows that show it (skipped
//! when the tree is busy or poisoned), then sends "tree-changed" with those
//! windows' labels in byte order to every window. Never fails.
void emit_tree_changed(const AppHandle& app);

//! Announces a tree just opened in, or joined by, the calling window: the
//! titles and "tree-changed" as `emit_tree_changed` sends them, but no new
//! modification stamp, so that a tree opened and closed unchanged does not
//! look changed to the automatic backup on close.
void emit_tree_opened(const AppHandle& app);

//! The folder of the calling window's tree file: the stored path less its
//! last part ("." for a path without a parent). Fails with "state
//! poisoned" or "no tree is open" (no stored path).
[[nodiscard]] std::expected<std::filesystem::path, std::string> tree_folder(AppState& state);

}  // namespace qvl::app::commands
