// The command that lists the publication definitions a tree kept from an
// imported file of another genealogy program.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/tools/imported_publications.hpp"

namespace qvl::app::commands {

//! The kept publications, by ordinal; rows that do not qualify are left
//! out. Changes nothing.
[[nodiscard]] std::expected<std::vector<store::tools::ImportedPublication>, std::string> imported_publications(
    AppState& state);

}  // namespace qvl::app::commands
