// The description of record references for the front end's lists of
// attachments and tasks: each reference becomes a label, the person or
// source to open for it and the workspace that shows it, also when the
// record has gone.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "qvl/store/db/single_row.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! One description per target, in the given order; the first failure's
//! text discards the rest.
[[nodiscard]] std::expected<std::vector<store::ResolvedTarget>, std::string> resolve_targets(
    std::vector<store::LinkTarget> targets, AppState& state);

}  // namespace qvl::app::commands
