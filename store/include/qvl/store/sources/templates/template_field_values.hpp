// Changing a source's template data: storing the values of its template's
// shared fields (which also fill the source's empty canonical columns and
// keep disagreeing ones aside as legacy data), and linking the source to
// another template or to none. Each is one workspace history step; values
// that do not survive a change are kept as legacy data, never dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvl/core/template_rendering.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! One planned write of a canonical `master_source` column.
struct ColumnUpdate {
  std::string_view column;                        //!< one of the canonical columns
  std::variant<std::string, std::int64_t> value;  //!< a text, or the repository id
};

//! What storing a source's values will write, worked out before any write.
struct TemplateValuesPlan {
  std::vector<ColumnUpdate> column_updates;  //!< empty canonical columns to fill, in order
  core::TemplateValues differing;            //!< canonical values that disagree with the source
  std::string template_id;                   //!< the linked template's id
  std::string link_values_json;              //!< the new link values, replacing the stored ones
};

//! Stores the shared values of the source's linked template from `values`:
//! shared-field keys go to the link (replacing its values), canonical keys
//! fill empty source columns or are kept as legacy data when they differ,
//! and the source's generated citations are rendered again. Fails with
//! "Choose a source template first", "Template not found", "required field
//! '{}' is empty" (before any write) or an SQLite error. History label
//! "Edit source template fields".
[[nodiscard]] std::expected<void, StoreError> edit_source_template_fields(TreeDocument& doc,
                                                                          std::int64_t master_source_id,
                                                                          const core::TemplateValues& values);

//! As edit_source_template_fields, without a history step and without
//! refusing blank required fields: gives the labels of the required shared
//! fields left blank, in field order. For a caller that records its own
//! step (the GEDCOM import); runs inside the caller's transaction, which a
//! failure leaves to be rolled back.
[[nodiscard]] std::expected<std::vector<std::string>, StoreError> edit_source_template_fields_unrecorded(
    TreeDocument& doc, std::int64_t master_source_id, const core::TemplateValues& values);

//! Writes a plan in one workspace edit labelled `label` (one step when
//! anything changed); an error rolls everything back.
[[nodiscard]] std::expected<void, StoreError> template_values_edit(TreeDocument& doc, std::string_view label,
                                                                   std::int64_t master_source_id,
                                                                   const TemplateValuesPlan& plan);

//! Links the source to the template `template_id`, or to none; does nothing
//! when it already follows that template and has no unresolved conflict.
//! Fails with "The selected record no longer exists in this tree",
//! "Template not found" or an SQLite error. History label "Change source
//! template". Citation texts are not regenerated.
[[nodiscard]] std::expected<void, StoreError> change_source_template(TreeDocument& doc, std::int64_t master_source_id,
                                                                     const std::optional<std::string>& template_id);

//! As change_source_template, without a history step; runs inside the
//! caller's transaction, which a failure leaves to be rolled back.
[[nodiscard]] std::expected<void, StoreError> change_source_template_unrecorded(
    TreeDocument& doc, std::int64_t master_source_id, const std::optional<std::string>& template_id);

//! What relinking a source needs to know.
struct TemplateLinkRequest {
  std::int64_t master_source_id = 0;               //!< the source
  std::optional<std::string> template_id;          //!< the template to link; none removes the link
  core::TemplateValues state_values;               //!< the source's current link values
  std::optional<std::string> current_template_id;  //!< the template it follows now
};

//! Rewrites the source's link in one workspace edit labelled `label`: keeps
//! the shared values the new template also has, records all old values as
//! "removed source template" legacy data when any are lost, and marks the
//! source's conflicts resolved. "Template not found" or an SQLite error
//! roll it back.
[[nodiscard]] std::expected<void, StoreError> source_template_link_edit(TreeDocument& doc, std::string_view label,
                                                                        const TemplateLinkRequest& request);

//! The writes of source_template_link_edit, inside the caller's frame or
//! transaction.
[[nodiscard]] std::expected<void, StoreError> relink_source_template(TreeDocument& doc,
                                                                     const TemplateLinkRequest& request);

}  // namespace qvl::store::templates
