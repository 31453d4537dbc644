// The title of a window: the program's name alone, or the tree's name with
// the privatized mark and the program's name.
#pragma once

#include <string>

namespace qvl::store {
class TreeDocument;
}

namespace qvl::app {

//! "Quorvel" without a tree; else "{name}{ - Privatized} — Quorvel", the name
//! "Untitled Tree" when the tree has none and "Family tree" when it cannot
//! be read. The caller holds the tree's lock.
std::string window_title(store::TreeDocument* tree);

//! The tree's name as its window title shows it: "Untitled Tree" when it has
//! none, "Family tree" when it cannot be read. The caller holds its lock.
std::string tree_title_name(store::TreeDocument& tree);

}  // namespace qvl::app
