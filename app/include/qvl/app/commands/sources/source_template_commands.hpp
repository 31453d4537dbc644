// The commands of the tree's source templates: listing them and their
// categories, a source's template with its values, choosing a source's
// template and storing its values, adding and deleting custom templates,
// saving a source with its template, the bibliography of all sources, and
// the preview of a formatted citation.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/json/value.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/sources/templates/citation_texts.hpp"
#include "qvl/store/sources/templates/template_state.hpp"

namespace qvl::app::commands {

//! The source's template id, shared values, conflicts and legacy data.
[[nodiscard]] std::expected<store::templates::SourceTemplateState, std::string> get_source_template(
    std::int64_t source_id, AppState& state);

//! Links the source to the template, or to none when `template_id` is
//! absent; succeeds (and announces) also when nothing changes.
[[nodiscard]] std::expected<void, std::string> set_source_template(std::int64_t source_id,
                                                                   std::optional<std::string> template_id,
                                                                   AppState& state, const AppHandle& app);

//! Every template, by category and then name, each an object of its
//! members with its fields, written with the members in byte order.
[[nodiscard]] std::expected<json::Value, std::string> list_source_templates(AppState& state);

//! The templates' categories, in byte order, each once.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> source_template_categories(AppState& state);

//! Reads `raw_template` as a template ("bad template: {}" before the
//! tree is looked at), adds or replaces it as a custom template and
//! answers its id.
[[nodiscard]] std::expected<std::string, std::string> create_custom_template(json::Value raw_template, AppState& state,
                                                                             const AppHandle& app);

//! Deletes a custom template nothing uses.
[[nodiscard]] std::expected<void, std::string> delete_source_template(std::string template_id, AppState& state,
                                                                      const AppHandle& app);

//! Saves a source (a new one when `id` is absent) with its template and
//! shared values as one step; answers the source's id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_source_with_template(
    std::optional<std::int64_t> id, store::MasterSourceInput input, std::optional<std::string> template_id,
    std::map<std::string, std::string> field_values, AppState& state, const AppHandle& app);

//! Stores the shared values of the source's template.
[[nodiscard]] std::expected<void, std::string> save_source_template_values(
    std::int64_t source_id, std::map<std::string, std::string> field_values, AppState& state, const AppHandle& app);

//! The three texts {bibliography, full, short} the template renders from
//! the values; nothing is stored. Fails with "template '{}' not found" or
//! "required field '{}' is empty".
[[nodiscard]] std::expected<std::map<std::string, std::string>, std::string> format_citation(
    std::string template_id, std::map<std::string, std::string> field_values, AppState& state);

//! One bibliography entry per master source.
[[nodiscard]] std::expected<std::vector<store::templates::BibliographyEntry>, std::string> source_bibliography(
    AppState& state);

}  // namespace qvl::app::commands
