// Reads of template links and the source value map. Blank values never
// fill a key, so a field left empty in one place falls through to the next
// place that has it, and in the end to the field's default at rendering.
#include "qvl/store/sources/templates/template_links.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::templates {

// Also serves as the test for whether a key is stored in a source column or in the link's JSON.
// The returned view points into the canonical table, so it needs no copy to stay valid.
std::optional<std::string_view> canonical_column_of(std::string_view key) {
  for (const CanonicalKey& canonical : canonical_keys)
    if (canonical.key == key) return canonical.column;
  return std::nullopt;
}

// Returns the template's text id, not its row id. Because of the inner join, a link whose template
// row is gone reads as no template, the same as no link at all.
std::expected<std::optional<std::string>, StoreError> source_template_id_of(TreeDocument& doc,
                                                                            std::int64_t master_source_id) {
  return query_first_row<std::string>(
      doc,
      "SELECT t.template_id FROM source_template_link l JOIN source_template t ON t.id=l.template_id WHERE "
      "l.master_source_id=?1",
      {master_source_id}, [](const Row& row) { return row.get_text(0); });
}

std::expected<core::TemplateValues, StoreError> source_link_field_values(TreeDocument& doc,
                                                                         std::int64_t master_source_id) {
  QVL_TRY(text, query_optional_text(doc, "SELECT field_values FROM source_template_link WHERE master_source_id=?1",
                                    {master_source_id}));
  // A source without a link is not an error; it simply has no shared values.
  if (!text) return core::TemplateValues{};
  return core::parse_field_values(*text);
}

// Reads the links of all sources in one query instead of one query per source. The left join keeps
// a link whose template row is gone: it appears with an empty template id, where the single-source
// read would report none.
std::expected<std::unordered_map<std::int64_t, SourceTemplateLink>, StoreError> source_template_links(
    TreeDocument& doc) {
  std::unordered_map<std::int64_t, SourceTemplateLink> links;
  QVL_CHECK(for_each_row(
      doc,
      "SELECT l.master_source_id, t.template_id, l.field_values FROM source_template_link l "
      "LEFT JOIN source_template t ON t.id=l.template_id",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(source, row.get_i64(0));
        QVL_TRY(template_id, row.get_optional_text(1));
        QVL_TRY(values, row.get_optional_text(2));
        SourceTemplateLink& link = links[source];
        link.template_id = std::move(template_id);
        // A null column leaves the entry's field values empty, while the source still gets an
        // entry in the map.
        if (values) link.field_values = core::parse_field_values(*values);
        return {};
      },
      StatementSource::Plain));
  return links;
}

std::expected<std::map<std::string, std::string>, StoreError> source_canonical_columns(TreeDocument& doc,
                                                                                       std::int64_t master_source_id) {
  // The order must match the select list below, since each name is paired with the result column
  // at the same index. The last one is named repository_id, but its value is the joined
  // repository's name.
  static constexpr std::array<std::string_view, 6> columns = {
      "title", "author", "publisher_name", "publisher_location", "publish_date", "repository_id"};
  return query_row<std::map<std::string, std::string>>(
      doc,
      "SELECT m.title,m.author,m.publisher_name,m.publisher_location,m.publish_date,r.name FROM master_source m "
      "LEFT JOIN repository r ON r.id=m.repository_id WHERE m.id=?1",
      {master_source_id}, [](const Row& row) -> std::expected<std::map<std::string, std::string>, StoreError> {
        std::map<std::string, std::string> present;
        for (std::size_t i = 0; i < columns.size(); ++i) {
          QVL_TRY(value, row.get_optional_text(static_cast<int>(i)));
          // Blank columns are left out altogether, so callers can take presence in the map to mean
          // a usable value.
          if (value && !core::is_blank_value(*value)) present.emplace(columns[i], std::move(*value));
        }
        return present;
      });
}

// Looks at the fields of the template the source is linked to now, so the set is empty for a
// source without a link and changes when the source is relinked.
std::expected<std::set<std::string>, StoreError> per_citation_field_keys(TreeDocument& doc,
                                                                         std::int64_t master_source_id) {
  QVL_TRY(keys, collect_rows<std::string>(doc,
                                          "SELECT f.field_key FROM source_template_field f JOIN source_template_link "
                                          "l ON l.template_id=f.template_id WHERE l.master_source_id=?1 AND "
                                          "f.citation_specific=1",
                                          {master_source_id}, [](const Row& row) { return row.get_text(0); }));
  return std::set<std::string>(keys.begin(), keys.end());
}

// Merges three places by filling each key once: source columns first, then the link's shared
// values, then the citation's own values. Since emplace does not overwrite, the order of the loops
// is the order of precedence, and moving one changes which value wins.
std::expected<core::TemplateValues, StoreError> source_template_values(TreeDocument& doc, std::int64_t master_source_id,
                                                                       const core::TemplateValues& own_values) {
  QVL_TRY(columns, source_canonical_columns(doc, master_source_id));
  core::TemplateValues values;
  for (const CanonicalKey& canonical : canonical_keys) {
    auto column = columns.find(std::string(canonical.column));
    // Several keys may map to one column; each of them then receives that column's value.
    if (column != columns.end()) values.emplace(canonical.key, column->second);
  }
  QVL_TRY(per_citation, per_citation_field_keys(doc, master_source_id));
  QVL_TRY(shared, source_link_field_values(doc, master_source_id));
  for (const auto& [key, value] : shared) {
    if (core::is_blank_value(value)) continue;
    // For a per-citation key the citation's own value beats the one stored on the link. With
    // volume 3 on the link and 5 on the citation, the result is 5 if volume is citation-specific
    // and 3 if it is shared. A blank own value does not count, so 3 is used then too.
    if (per_citation.contains(key)) {
      auto own = own_values.find(key);
      if (own != own_values.end() && !core::is_blank_value(own->second)) continue;
    }
    values.emplace(key, value);
  }
  // Adds what is still missing. An own author of "Jones" has no effect here when the source's
  // author column already gave "Smith".
  for (const auto& [key, value] : own_values)
    if (!core::is_blank_value(value)) values.emplace(key, value);
  return values;
}

std::expected<nlohmann::json, StoreError> snapshot_source_template_rows(TreeDocument& doc,
                                                                        std::int64_t master_source_id) {
  nlohmann::json snapshot = nlohmann::json::object();
  // Citations belong to the scope because storing field values also regenerates their texts. A
  // table that these edits begin to write must be added here, or its changes fall outside the
  // snapshot.
  for (std::string_view table :
       {"source_template_link", "source_template_conflict", "source_template_legacy", "citation"}) {
    QVL_TRY(rows, snapshot_rows(doc, table, "master_source_id=?1", {master_source_id}));
    merge_snapshot(snapshot, std::move(rows));
  }
  return snapshot;
}

// The wider scope, for edits that also change columns of the source. The source row is selected by
// its own id, the other tables by their reference to it.
std::expected<nlohmann::json, StoreError> snapshot_source_and_template_rows(TreeDocument& doc,
                                                                            std::int64_t master_source_id) {
  QVL_TRY(snapshot, snapshot_rows(doc, "master_source", "id=?1", {master_source_id}));
  QVL_TRY(template_rows, snapshot_source_template_rows(doc, master_source_id));
  merge_snapshot(snapshot, std::move(template_rows));
  return snapshot;
}

}  // namespace qvl::store::templates
