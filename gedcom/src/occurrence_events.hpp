// The events whose own line holds no description in either GEDCOM version:
// 5.5.1 gives them "Y" or nothing, 7.0 "Y" alone. What the tree calls their
// description travels on their TYPE line, the one place both versions give
// these events for a descriptive text (internal).
#pragma once

#include <string_view>

namespace qvl::gedcom {

//! Whether the tag is one of those events (exact, upper-case tags).
bool is_occurrence_event(std::string_view tag);

}  // namespace qvl::gedcom
