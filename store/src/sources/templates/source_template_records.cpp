// Reading templates back from their rows. The listing reads the columns the
// oldest schema already had and then completes each template from the
// columns added later, so the same reader serves every tree it can open.
#include "qvl/store/sources/templates/source_template_records.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::templates {

namespace {

struct TemplateRow {
  std::int64_t row_id = 0;
  core::SourceTemplate source_template;
};

[[nodiscard]] std::expected<TemplateRow, StoreError> template_row(const Row& row) {
  TemplateRow out;
  QVL_TRY(row_id, row.get_i64(0));
  QVL_TRY(id, row.get_text(1));
  QVL_TRY(name, row.get_text(2));
  QVL_TRY(category, row.get_text(3));
  QVL_TRY(bibliography, row.get_text(4));
  QVL_TRY(short_format, row.get_optional_text(5));
  out.row_id = row_id;
  out.source_template.id = std::move(id);
  out.source_template.name = std::move(name);
  out.source_template.category = std::move(category);
  out.source_template.bibliography_format = std::move(bibliography);
  out.source_template.short_format = std::move(short_format);
  return out;
}

// Saving a template validates its field types, so a stored name outside the
// seven only comes from a damaged file; it is shown as plain text rather
// than hiding every template of the tree.
[[nodiscard]] std::expected<core::TemplateField, StoreError> field_row(const Row& row) {
  core::TemplateField field;
  QVL_TRY(key, row.get_text(0));
  QVL_TRY(label, row.get_text(1));
  QVL_TRY(type, row.get_text(2));
  QVL_TRY(required, row.get_bool(3));
  QVL_TRY(hint, row.get_optional_text(4));
  field.key = std::move(key);
  field.label = std::move(label);
  field.field_type = core::field_type_from_name(type).value_or(core::FieldType::Text);
  field.required = required;
  field.hint = std::move(hint);
  return field;
}

}  // namespace

std::expected<std::vector<core::SourceTemplate>, StoreError> list_source_template_rows(TreeDocument& doc) {
  QVL_TRY(rows, collect_rows<TemplateRow>(doc,
                                          "SELECT id, template_id, name, category, bibliography_format, short_format "
                                          "FROM source_template ORDER BY category, name",
                                          {}, template_row));
  std::vector<core::SourceTemplate> templates;
  templates.reserve(rows.size());
  for (TemplateRow& row : rows) {
    QVL_TRY(fields, collect_rows<core::TemplateField>(doc,
                                                      "SELECT field_key, label, field_type, required, hint FROM "
                                                      "source_template_field WHERE template_id = ?1 ORDER BY "
                                                      "sort_order, id",
                                                      {row.row_id}, field_row));
    row.source_template.fields = std::move(fields);
    QVL_CHECK(template_default_values(doc, row.source_template));
    templates.push_back(std::move(row.source_template));
  }
  return templates;
}

std::expected<std::optional<core::SourceTemplate>, StoreError> find_source_template(TreeDocument& doc,
                                                                                    std::string_view template_id) {
  QVL_TRY(templates, list_source_template_rows(doc));
  for (core::SourceTemplate& source_template : templates)
    if (source_template.id == template_id) return std::optional<core::SourceTemplate>(std::move(source_template));
  return std::optional<core::SourceTemplate>{};
}

std::expected<void, StoreError> template_default_values(TreeDocument& doc, core::SourceTemplate& source_template) {
  QVL_TRY(full_format, query_row<std::optional<std::string>>(
                           doc, "SELECT full_format FROM source_template WHERE template_id=?1", {source_template.id},
                           [](const Row& row) { return row.get_optional_text(0); }));
  source_template.full_format = std::move(full_format);
  // Read straight from the statement: g++ 12 warns falsely about a
  // row value holding an optional text inside an optional.
  for (core::TemplateField& field : source_template.fields) {
    QVL_TRY(statement, doc.cached("SELECT f.default_value,f.citation_specific FROM source_template_field f JOIN "
                                  "source_template t ON t.id=f.template_id WHERE t.template_id=?1 AND "
                                  "f.field_key=?2"));
    QVL_CHECK(statement->bind(source_template.id, field.key));
    QVL_TRY(has_row, statement->step());
    if (!has_row) return std::unexpected(StoreError::no_rows());
    QVL_TRY(default_value, statement->row().get_optional_text(0));
    QVL_TRY(citation_specific, statement->row().get_bool(1));
    field.default_value = std::move(default_value);
    field.citation_specific = citation_specific;
  }
  return {};
}

std::expected<bool, StoreError> has_schema_v14(TreeDocument& doc) {
  QVL_TRY(exists, query_integer(doc, "SELECT EXISTS(SELECT 1 FROM schema_migrations WHERE version=14)", {}));
  return exists != 0;
}

}  // namespace qvl::store::templates
