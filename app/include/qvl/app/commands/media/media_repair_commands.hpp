// The media repair commands: proposing replacement files from a folder for
// the items whose files are gone, and relinking items to chosen files
// (copied into the tree's media folder), one item or an accepted batch.
// The two repairs announce "tree-changed" after a success only.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/media/media_repair.hpp"

namespace qvl::app::commands {

//! The proposals from the files directly inside `folder`, by item id.
[[nodiscard]] std::expected<std::vector<store::RepairProposal>, std::string> media_repair_preview(std::string folder,
                                                                                                  AppState& state);

//! Copies `source_path` into the media folder and points item `id` at it
//! ("Repair media path").
[[nodiscard]] std::expected<void, std::string> media_repair(std::int64_t id, std::string source_path, AppState& state,
                                                            const AppHandle& app);

//! Copies the accepted proposals' files and relinks their items as one step
//! ("Repair media paths"); answers how many were relinked.
[[nodiscard]] std::expected<std::uint64_t, std::string> media_repair_batch(std::vector<store::RepairProposal> rows,
                                                                           AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
