// Reads of a source's template state, its native template data and the
// legacy master-source settings. The settings are chosen by the name range
// from "ftm:master-source:" up to "ftm:master-source;" (";" follows ":"),
// which holds exactly the names that begin with the prefix.
#include "qvl/store/sources/templates/template_state.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::templates {

namespace {

// Marks native data as such in the legacy list, where it stands among the stored legacy rows.
constexpr std::string_view native_data_line = "Native template data (unmapped): ";

// The statement must select one text column and take the source id as its only parameter.
[[nodiscard]] std::expected<std::vector<std::string>, StoreError> text_rows(TreeDocument& doc, std::string_view sql,
                                                                            std::int64_t master_source_id) {
  return collect_rows<std::string>(doc, sql, {master_source_id}, [](const Row& row) { return row.get_text(0); });
}

}  // namespace

// Gathers the state through separate reads, and the first one that fails fails the whole call.
// There is no partly filled state for a caller to handle.
std::expected<SourceTemplateState, StoreError> source_template_state(TreeDocument& doc, std::int64_t master_source_id) {
  SourceTemplateState state;
  // Only open conflicts are returned. Relinking sets `resolved` to 1, so a conflict disappears
  // from here without its row being deleted.
  QVL_TRY(conflicts,
          text_rows(doc, "SELECT message FROM source_template_conflict WHERE master_source_id=?1 AND resolved=0",
                    master_source_id));
  state.conflicts = std::move(conflicts);
  // Each entry joins the origin and the payload, so a row left by relinking reads "removed source
  // template: " followed by its JSON. The ids keep the entries in the order they were added.
  QVL_TRY(legacy, text_rows(doc,
                            "SELECT origin||': '||payload FROM source_template_legacy WHERE master_source_id=?1 "
                            "ORDER BY id",
                            master_source_id));
  state.legacy = std::move(legacy);
  QVL_TRY(native, native_template_data_of(doc, master_source_id));
  // Native data is appended after the stored rows, so it is always the last entry when present.
  if (native) state.legacy.push_back(std::string(native_data_line) + *native);
  QVL_TRY(values, source_link_field_values(doc, master_source_id));
  state.field_values = std::move(values);
  QVL_TRY(template_id, source_template_id_of(doc, master_source_id));
  state.template_id = std::move(template_id);
  return state;
}

// The source's own column wins, and the settings are searched only when it has no data.
std::expected<std::optional<std::string>, StoreError> native_template_data_of(TreeDocument& doc,
                                                                              std::int64_t master_source_id) {
  QVL_TRY(own, query_optional_text(doc, "SELECT template_data FROM master_source WHERE id=?1", {master_source_id}));
  if (own) return own;
  // The CASE makes sure json_extract sees valid JSON only: SQLite does not promise to evaluate AND
  // terms in written order, and malformed text would make the whole query fail. If several
  // settings name the source, the first by name is used.
  return query_optional_text(doc,
                             "SELECT value FROM setting WHERE name>='ftm:master-source:' AND name<'ftm:master-source;' "
                             "AND CASE WHEN json_valid(value) THEN json_extract(value,'$.id')=?1 ELSE 0 END "
                             "ORDER BY name LIMIT 1",
                             {master_source_id});
}

// Reads the settings for all sources at once, for callers that would otherwise search them source
// by source.
std::expected<std::unordered_map<std::int64_t, std::string>, StoreError> legacy_master_source_settings(
    TreeDocument& doc) {
  struct Setting {
    std::optional<std::int64_t> id;  // none: no usable id
    std::string value;
  };
  QVL_TRY(settings,
          collect_rows<Setting>(doc,
                                "SELECT json_extract(value,'$.id'),value FROM setting WHERE name>='ftm:master-source:' "
                                "AND name<'ftm:master-source;' AND json_valid(value) ORDER BY name",
                                {}, [](const Row& row) -> std::expected<Setting, StoreError> {
                                  // The storage class is checked before the id is read as an
                                  // integer, because a row with another type must be skipped and
                                  // not turned into an error.
                                  QVL_TRY(type, row.type(0));
                                  QVL_TRY(value, row.get_text(1));
                                  // Imported data may name a source by a string or a
                                  // fraction; such a row belongs to no source, and must
                                  // not make every reader (the GEDCOM export) fail.
                                  if (type != StorageClass::Integer) return Setting{std::nullopt, std::move(value)};
                                  QVL_TRY(id, row.get_i64(0));
                                  return Setting{id, std::move(value)};
                                }));
  std::unordered_map<std::int64_t, std::string> by_source;
  // try_emplace keeps the first entry for an id, and the rows arrive sorted by name. If settings
  // ending in 1 and 2 both carry id 5, the one ending in 1 is returned for source 5.
  for (Setting& setting : settings)
    if (setting.id) by_source.try_emplace(*setting.id, std::move(setting.value));
  return by_source;
}

// The member names are what readers of this JSON depend on, so they must stay the same even if the
// struct's fields are renamed.
void write_json(json::Writer& writer, const SourceTemplateState& state) {
  writer.begin_object();
  writer.member("template_id", state.template_id);
  writer.member("field_values", state.field_values);
  writer.member("conflicts", state.conflicts);
  writer.member("legacy", state.legacy);
  writer.end_object();
}

}  // namespace qvl::store::templates
