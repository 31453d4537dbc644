// The commands that ask the person for a location: a file of a named
// category, a folder, or a tree file starting in the tree folder. Each
// waits on its worker until the dialog is answered, opens nothing, and
// answers the chosen path as text, or null when the person cancelled.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! A chosen location, or none when the dialog was cancelled.
using ChosenPath = std::expected<std::optional<std::string>, std::string>;

//! Asks for a file of the category `kind` (`file_category_dialog`); a save
//! dialog when `save`, proposing `default_name`. Fails with "Unknown file
//! category" before any dialog, or with the dialog's failure text.
[[nodiscard]] ChosenPath choose_path(std::string kind, bool save, std::optional<std::string> default_name,
                                     const AppHandle& app);

//! Asks for a folder.
[[nodiscard]] ChosenPath choose_folder(const AppHandle& app);

//! Asks for a tree file, starting in the tree folder when it exists (else,
//! for the built-in folder, where `dialog_start_folder` says; a missing
//! folder of the person's preference gives no start folder).
[[nodiscard]] ChosenPath choose_tree_path(bool save, std::optional<std::string> default_name, AppState& state,
                                          const AppHandle& app);

}  // namespace qvl::app::commands
