// Source templates as a tree stores them: the rows of `source_template` and
// `source_template_field` read back into complete SourceTemplate records,
// and the test for the template columns later schema versions added.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "qvl/core/source_template.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! Every stored template ordered by category, then name, each with its
//! fields in sort order and completed by template_default_values. The
//! first failing read fails the whole listing.
[[nodiscard]] std::expected<std::vector<core::SourceTemplate>, StoreError> list_source_template_rows(TreeDocument& doc);

//! The stored template whose id equals `template_id` byte for byte, or none;
//! a failing read is the error.
[[nodiscard]] std::expected<std::optional<core::SourceTemplate>, StoreError> find_source_template(
    TreeDocument& doc, std::string_view template_id);

//! Completes a template read from the rows with its full format and, per
//! field, its default and citation-specific flag. A template or field row
//! that is missing gives "Query returned no rows"; other reads their error.
[[nodiscard]] std::expected<void, StoreError> template_default_values(TreeDocument& doc,
                                                                      core::SourceTemplate& source_template);

//! True when schema version 14 (template values and legacy template data)
//! has been applied to the tree; a failing read is the error.
[[nodiscard]] std::expected<bool, StoreError> has_schema_v14(TreeDocument& doc);

}  // namespace qvl::store::templates
