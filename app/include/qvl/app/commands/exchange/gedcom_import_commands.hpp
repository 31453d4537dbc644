// The commands that bring a GEDCOM file into the calling window's tree:
// an import, and a merge that becomes one undoable step "Merge {file}".
// Both run on a worker inside the window's scope, hold the tree for the
// whole read and write (other commands on that tree wait, other trees go
// on), leave the tree unchanged when they fail, and record a usage event
// about the outcome. Only a success announces "tree-changed", after the
// tree was released. Media files the GEDCOM file names outside its own
// folder are linked only when `media_outside_folder` is true: the caller
// asked the user.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/migrate/gedcom_import.hpp"

namespace qvl::app::commands {

//! Imports the GEDCOM file at `path` into the calling window's tree and
//! answers what was read. Fails with "state poisoned", "no tree is open" or
//! the exchange layer's text (the file unreadable, undecodable or
//! unparsable, or the import failed); the tree is then unchanged.
[[nodiscard]] std::expected<migrate::GedcomImportStats, std::string> import_gedcom(
    std::string path, std::optional<bool> media_outside_folder, AppState& state, const AppHandle& app);

//! Merges the GEDCOM file at `path` into the calling window's tree as one
//! history step; fails as import_gedcom does.
[[nodiscard]] std::expected<migrate::GedcomImportStats, std::string> merge_gedcom(
    std::string path, std::optional<bool> media_outside_folder, AppState& state, const AppHandle& app);

//! The choice `media_outside_folder` of a command: Followed only when true.
migrate::OutsideMedia outside_media_choice(std::optional<bool> media_outside_folder);

}  // namespace qvl::app::commands
