// The commands that read and set the options of the tree's automatic
// reference numbers.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/core/reference_options.hpp"

namespace qvl::app::commands {

//! The tree's options; both schemes off, "number" and no affix when none
//! were stored.
[[nodiscard]] std::expected<core::ReferenceOptions, std::string> reference_options(AppState& state);

//! The work of set_reference_options on the held tree: stores the options
//! and numbers or unnumbers the records of each kind, without a history
//! step. Announces nothing.
[[nodiscard]] std::expected<void, std::string> set_reference_options_locked(const core::ReferenceOptions& options,
                                                                            AppState& state);

//! set_reference_options_locked, then the announcement after a success.
[[nodiscard]] std::expected<void, std::string> set_reference_options(core::ReferenceOptions options, AppState& state,
                                                                     const AppHandle& app);

}  // namespace qvl::app::commands
