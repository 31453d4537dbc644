// The commands of the start page and the options that read and change the
// application's own records instead of a tree: the recent-tree list, the
// launch preferences and the one-time start-up error. Each holds the
// app-data lock alone, touches no tree and announces nothing.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/app_data/app_data_files.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! The recent trees in stored order, each with whether its file exists
//! (a folder does not count); nothing is removed or written.
[[nodiscard]] std::expected<std::vector<app_data::RecentTreeEntry>, std::string> recent_trees(AppState& state);

//! Empties the recent list and rewrites its file (a write failure is not
//! reported).
[[nodiscard]] std::expected<void, std::string> clear_recent_trees(AppState& state);

//! Removes every entry that names the same file as `path`; the file is
//! rewritten only when one was removed. An unknown path is no failure.
[[nodiscard]] std::expected<void, std::string> remove_recent_tree(std::string path, AppState& state);

//! A copy of the launch preferences.
[[nodiscard]] std::expected<app_data::LaunchPreferences, std::string> launch_preferences(AppState& state);

//! Turns the two consent switches to the new values at once, then replaces
//! and writes the preferences; fails with "state poisoned", "no app-data
//! directory" or the system's text, the new values kept in memory.
[[nodiscard]] std::expected<void, std::string> set_launch_preferences(app_data::LaunchPreferences preferences,
                                                                      AppState& state);

//! The start-up error, taken out: a second call answers none, and so does a
//! poisoned lock.
std::optional<std::string> startup_error(AppState& state);

//! The GEDCOM file the program was started with or handed, for the window
//! to open the import with, taken out as the start-up error is.
std::optional<std::string> startup_import(AppState& state);

}  // namespace qvl::app::commands
