// The commands that add, save, link, unlink and delete citations, save a
// citation's extra fields and add a citation from a template. Each holds
// the calling window's tree for one store edit and announces the change
// after a success.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/core/citation_guidance.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/sources/citation.hpp"

namespace qvl::app::commands {

//! Adds a citation and, when the input names a target, its link (the
//! target is not looked up); answers the new id.
[[nodiscard]] std::expected<std::int64_t, std::string> create_citation(store::CitationInput input, AppState& state,
                                                                       const AppHandle& app);

//! Saves the citation `id`, or a new one (linked to the input's target)
//! when `id` is absent; absent values save as none, an absent extra keeps
//! the stored one. Answers the citation's id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_citation(
    std::optional<std::int64_t> id, store::CitationInput input, std::optional<std::string> template_id,
    std::optional<std::map<std::string, std::string>> field_values, std::optional<core::CitationExtra> extra,
    AppState& state, const AppHandle& app);

//! Deletes a citation with everything that hangs off it; a missing one
//! changes nothing and still succeeds.
[[nodiscard]] std::expected<void, std::string> delete_citation(std::int64_t id, AppState& state, const AppHandle& app);

//! Links the citation to the record, the certainty clamped to 0..3.
[[nodiscard]] std::expected<void, std::string> link_citation(std::int64_t id, store::LinkTarget target,
                                                             std::int64_t certainty, AppState& state,
                                                             const AppHandle& app);

//! Removes the citation's link to the record.
[[nodiscard]] std::expected<void, std::string> unlink_citation(std::int64_t id, store::LinkTarget target,
                                                               AppState& state, const AppHandle& app);

//! Stores the citation's extra as the step "Edit citation"; fails with
//! "Citation no longer exists" for a missing citation.
[[nodiscard]] std::expected<void, std::string> save_citation_extra(std::int64_t id, core::CitationExtra extra,
                                                                   AppState& state, const AppHandle& app);

//! Adds an unlinked citation of the source from the template and values;
//! answers its id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_templated_citation(
    std::int64_t master_source_id, std::string template_id, std::map<std::string, std::string> field_values,
    AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
