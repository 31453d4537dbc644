// What a later start of the program hands to the run that is there: its
// tree files or a GEDCOM file to import, or only the wish to see the program.
#pragma once

#include <span>
#include <string>

#include "qvl/app/commands/frame.hpp"

namespace qvl::app {

//! For each path: the window that has that tree comes forward, else a new
//! window opens with it. A tree that fails to open (held by another
//! process, say) opens no window: "Could not open {path}: {error}" becomes
//! the start-up message and the window a menu activation would be for
//! comes forward with "open-error" (a new empty window when none is open).
//! A GEDCOM file (`is_gedcom_file_name`) becomes the file to import
//! (`startup_import`) and that window comes forward with "open-import" (a
//! new empty window, which asks for it, when none is open). Without paths
//! that window comes forward, or a new empty window opens when none is open.
void open_handed_over_trees(const commands::AppHandle& app, std::span<const std::string> paths);

}  // namespace qvl::app
