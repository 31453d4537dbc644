// The commands that list, add, edit, delete and replace the repositories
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
#include "qvl/store/sources/repository.hpp"

namespace qvl::app::commands {

//! Every repository, by name without regard to case.
[[nodiscard]] std::expected<std::vector<store::Repository>, std::string> list_repositories(AppState& state);

//! Saves the repository `id`, or adds one when `id` is absent (the input's
//! own `id` is not used); answers its id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_repository(std::optional<std::int64_t> id,
                                                                       store::Repository input, AppState& state,
                                                                       const AppHandle& app);

//! Deletes a repository no source uses.
[[nodiscard]] std::expected<void, std::string> delete_repository(std::int64_t id, AppState& state,
                                                                 const AppHandle& app);

//! Moves the sources and attachments of repository `id` to `with`, then
//! deletes `id`.
[[nodiscard]] std::expected<void, std::string> replace_repository(std::int64_t id, std::int64_t with, AppState& state,
                                                                  const AppHandle& app);

}  // namespace qvl::app::commands
