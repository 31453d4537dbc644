// Copy and paste of a citation within one tree. The copy travels with the
// front end together with the identifier of the tree it came from; a paste
// is accepted only into the tree with that same, known identifier.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/json/value.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/sources/templates/templated_citations.hpp"

namespace qvl::app::commands {

//! {"data": the citation's copy, "tree_id": the tree's identifier or
//! "unknown"}, every object with its members in byte order. Changes
//! nothing.
[[nodiscard]] std::expected<json::Value, std::string> copy_citation_data(std::int64_t id, AppState& state);

//! Creates a new citation from `data` (or, without it, from citation `id`
//! of this tree), linked to `target` when given; answers its id. Refused
//! with "Copy a citation from the current tree first" unless the tree's
//! identifier is known and equals `expected_tree_id`.
[[nodiscard]] std::expected<std::int64_t, std::string> paste_citation(
    std::int64_t id, std::optional<store::templates::CitationClipboard> data, std::string expected_tree_id,
    std::optional<store::LinkTarget> target, std::optional<std::int64_t> certainty, AppState& state,
    const AppHandle& app);

}  // namespace qvl::app::commands
