// The commands that list, add, edit, delete and replace the master sources
// of the calling window's tree. The edits, with their checks, texts and
// history labels, are the store's; these bodies hold the tree for them and
// announce each successful change.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/sources/master_source.hpp"

namespace qvl::app::commands {

//! Every master source, by title without regard to case.
[[nodiscard]] std::expected<std::vector<store::MasterSource>, std::string> list_master_sources(AppState& state);

//! Saves the source `id`, or adds one when `id` is absent; answers its id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_source(std::optional<std::int64_t> id,
                                                                   store::MasterSourceInput input, AppState& state,
                                                                   const AppHandle& app);

//! Adds a source; answers the new id.
[[nodiscard]] std::expected<std::int64_t, std::string> create_master_source(store::MasterSourceInput input,
                                                                            AppState& state, const AppHandle& app);

//! Deletes a source no citation uses.
[[nodiscard]] std::expected<void, std::string> delete_source(std::int64_t id, AppState& state, const AppHandle& app);

//! Moves everything of source `id` to source `with`, then deletes `id`.
[[nodiscard]] std::expected<void, std::string> replace_source(std::int64_t id, std::int64_t with, AppState& state,
                                                              const AppHandle& app);

}  // namespace qvl::app::commands
