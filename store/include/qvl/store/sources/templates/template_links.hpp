// The link of a master source to its template and the value maps rendered
// from it: the linked template's id, the link's shared values, the source's
// canonical columns (title, author, … that stand for template keys), the
// source's value map that every bibliography and citation text is filled
// from, and the snapshot of a source's template rows that history steps
// about them record.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "qvl/core/template_rendering.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! A template key that stands for a `master_source` column.
struct CanonicalKey {
  std::string_view key;     //!< the template key
  std::string_view column;  //!< the `master_source` column it fills
};

//! The seven canonical keys in the order a value map is filled from them;
//! "publisher_location" and "publisher_place" share one column, and
//! "repository" stands for `repository_id`, matched by repository name.
inline constexpr CanonicalKey canonical_keys[] = {
    {"title", "title"},
    {"author", "author"},
    {"publisher", "publisher_name"},
    {"publisher_location", "publisher_location"},
    {"publisher_place", "publisher_location"},
    {"published_date", "publish_date"},
    {"repository", "repository_id"},
};

//! The column a canonical key stands for, or none for any other key.
std::optional<std::string_view> canonical_column_of(std::string_view key);

//! The id text of the template the source is linked to; none without a
//! link (or without such a source). A failing read is the error.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> source_template_id_of(
    TreeDocument& doc, std::int64_t master_source_id);

//! The link's shared values; empty without a link or with a NULL or
//! unreadable map. A failing read is the error.
[[nodiscard]] std::expected<core::TemplateValues, StoreError> source_link_field_values(TreeDocument& doc,
                                                                                       std::int64_t master_source_id);

//! One source's template link: the linked template's id text (none when
//! its template row is gone) and the link's shared values.
struct SourceTemplateLink {
  std::optional<std::string> template_id;  //!< as source_template_id_of gives it
  core::TemplateValues field_values;       //!< as source_link_field_values gives them
};

//! The template link of every source that has one, by source id, read at
//! once for a pass over all sources; a source without a link is not listed.
//! A failing read is the error.
[[nodiscard]] std::expected<std::unordered_map<std::int64_t, SourceTemplateLink>, StoreError> source_template_links(
    TreeDocument& doc);

//! The source's canonical columns that hold more than white space, by
//! column name (title, author, publisher_name, publisher_location,
//! publish_date, and repository_id holding the repository's name), texts
//! unchanged. No such source gives "Query returned no rows".
[[nodiscard]] std::expected<std::map<std::string, std::string>, StoreError> source_canonical_columns(
    TreeDocument& doc, std::int64_t master_source_id);

//! Keys of the linked template's per-citation fields (empty without a link).
[[nodiscard]] std::expected<std::set<std::string>, StoreError> per_citation_field_keys(TreeDocument& doc,
                                                                                       std::int64_t master_source_id);

//! The source's value map for one citation: for each key the first
//! non-blank of the source's own column, the link's shared value (passed
//! over for a per-citation field the citation fills) and the citation's own
//! value. Pass an empty map for a bibliography. No such source gives "Query
//! returned no rows"; other failing reads their error.
[[nodiscard]] std::expected<core::TemplateValues, StoreError> source_template_values(
    TreeDocument& doc, std::int64_t master_source_id, const core::TemplateValues& own_values);

//! The source's `source_template_link`, `source_template_conflict`,
//! `source_template_legacy` and `citation` rows as one snapshot.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_source_template_rows(TreeDocument& doc,
                                                                                      std::int64_t master_source_id);

//! The source's `master_source` row (none for an id that matches no
//! source) together with snapshot_source_template_rows.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_source_and_template_rows(
    TreeDocument& doc, std::int64_t master_source_id);

}  // namespace qvl::store::templates
