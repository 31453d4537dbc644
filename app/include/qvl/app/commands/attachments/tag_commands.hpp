// The research-tag commands: listing the tree's tags and a record's tags,
// creating a tag, and linking a tag to a record or unlinking it. The three
// edits announce "tree-changed" after every success, also when nothing
// changed (an existing name, an existing or missing link).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/attachments/tags.hpp"

namespace qvl::app::commands {

//! Every tag of the tree, by name without regard to case; a failed query
//! answers SQLite's own text.
[[nodiscard]] std::expected<std::vector<store::Tag>, std::string> list_tags(AppState& state);

//! The tags linked to `target`, unsorted; errors as list_tags.
[[nodiscard]] std::expected<std::vector<store::Tag>, std::string> tags_for(store::LinkTarget target, AppState& state);

//! The id of the tag named by the trimmed `name`, created with `color` when
//! no tag bears it. "Tag name is required" comes before the tree is taken.
[[nodiscard]] std::expected<std::int64_t, std::string> create_tag(std::string name, std::optional<std::int64_t> color,
                                                                  AppState& state, const AppHandle& app);

//! Links tag `tag_id` to `target`; fails with "The selected record no longer
//! exists in this tree" or the store's text.
[[nodiscard]] std::expected<void, std::string> link_tag(std::int64_t tag_id, store::LinkTarget target, AppState& state,
                                                        const AppHandle& app);

//! Removes the link of tag `tag_id` to `target`, if there is one.
[[nodiscard]] std::expected<void, std::string> unlink_tag(std::int64_t tag_id, store::LinkTarget target,
                                                          AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
