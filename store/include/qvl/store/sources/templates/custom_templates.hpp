// The user's own source templates: saving one (creating it, or replacing
// the template with the same id, built-in ones included) and deleting one
// that nothing uses. Each is one undoable history step of kind "workspace",
// labelled "Save source template" or "Delete source template".
//
// A save also carries a changed template over to the sources linked to it:
// values of fields that turned from shared into per citation move from the
// source's link into its citations (and the other way round when every
// citation agrees), and the citation texts of each linked source are
// rendered again. What cannot be kept in place is recorded as legacy data
// "shared values before the field became per citation".
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/core/source_template.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! Checks the template and saves it as the step "Save source template";
//! gives its row id. Refuses, before writing anything, with "Template ID,
//! name and bibliography format are required", "Field keys must be unique
//! letters/numbers/underscores and have labels" or "Unknown template field
//! {name}"; store failures roll the step back and are returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> save_source_template(TreeDocument& doc,
                                                                           const core::SourceTemplate& source_template);

//! Stores a template coming from outside (the template editor, a GEDCOM
//! file); gives its row id. On a tree with the template values of schema
//! version 14, which every opened tree has, this is save_source_template
//! with its refusals and its step. An older tree gets the template row
//! (built-in flag kept) and its field rows written as given, without checks
//! and without a step. Store failures are returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> upsert_custom_template(
    TreeDocument& doc, const core::SourceTemplate& source_template);

//! As upsert_custom_template, without a history step, for a caller that
//! records its own (the GEDCOM import): the same refusals on a current
//! tree, then write_source_template. Runs inside the caller's transaction,
//! which a failure leaves to be rolled back.
[[nodiscard]] std::expected<std::int64_t, StoreError> upsert_custom_template_unrecorded(
    TreeDocument& doc, const core::SourceTemplate& source_template);

//! The writes of a template save: the template row (its built-in flag
//! kept), its field rows written anew, the value moves and text
//! regeneration of every linked source. Gives the row id; runs inside the
//! caller's frame or transaction.
[[nodiscard]] std::expected<std::int64_t, StoreError> write_source_template(
    TreeDocument& doc, const core::SourceTemplate& source_template);

//! Saves a checked template as one step labelled `label`: the template row
//! (its built-in flag kept), its field rows written anew, the value moves
//! and text regeneration of every linked source. Gives the row id; any
//! failure rolls everything back and is returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> save_template_edit(TreeDocument& doc, std::string_view label,
                                                                         const core::SourceTemplate& source_template);

//! For one linked source: moves the shared value of each newly
//! per-citation key into the citations that lack one (keeping it as legacy
//! data when a citation disagrees or there is none), and moves the value
//! of each newly shared key into the link when every citation holds the
//! same one. Runs inside the caller's savepoint; failures are returned.
[[nodiscard]] std::expected<void, StoreError> move_field_values_to_citations(
    TreeDocument& doc, std::string_view template_id, std::int64_t master_source_id,
    const std::vector<std::string>& per_citation_keys, const std::vector<std::string>& shared_keys);

//! Deletes the template as the step "Delete source template". Refuses with
//! "Template not found" when no template has the id, and with "Only unused
//! custom templates can be deleted" for a built-in one or one in use (a
//! source is linked to it, an earlier templated citation names it, or a
//! legacy record naming it belongs to a source with an unresolved
//! conflict). Store failures are returned.
[[nodiscard]] std::expected<void, StoreError> delete_source_template_checked(TreeDocument& doc,
                                                                             std::string_view template_id);

//! Deletes the template and its fields as one step labelled `label`; a
//! missing template records nothing. Failures roll back and are returned.
[[nodiscard]] std::expected<void, StoreError> delete_template_edit(TreeDocument& doc, std::string_view label,
                                                                   std::string_view template_id);

//! The rows a template edit may change: the template, its fields, and the
//! citations, link and legacy rows of every source linked to it.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_template_rows(TreeDocument& doc,
                                                                               std::string_view template_id);

}  // namespace qvl::store::templates
