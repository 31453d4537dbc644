// The fourteen built-in source templates the program ships with and seeds
// into every tree document that lacks them.
#pragma once

#include <vector>

#include "qvl/core/source_template.hpp"

namespace qvl::core {

//! Builds the built-in templates, fresh, in catalogue order. Cannot fail.
std::vector<SourceTemplate> builtin_source_templates();

}  // namespace qvl::core
