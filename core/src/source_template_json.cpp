// Writer and declarative reader of the source-template JSON form. The
// reader's rules (any order, unknown members skipped, duplicates and missing
// required members refused, null only for the optional texts) are those of
// the shared record engine; this file only binds the members to it.
#include "qvl/core/source_template_json.hpp"

#include "qvl/json/writer.hpp"

namespace qvl::json {

using core::FieldType;
using core::SourceTemplate;
using core::TemplateField;

// Reading goes through this table, writing through field_type_name, so the two lists must agree:
// Place is written as "place" and found again here. A new FieldType needs an entry in both, or its
// templates could be written but not read back.
const Enumeration<FieldType>& Describe<FieldType>::enumeration() {
  static const Enumeration<FieldType> e{{"text", FieldType::Text},     {"date", FieldType::Date},
                                        {"url", FieldType::Url},       {"page", FieldType::Page},
                                        {"volume", FieldType::Volume}, {"number", FieldType::Number},
                                        {"place", FieldType::Place}};
  return e;
}

// The first three members must be present; the flags and optional texts fall back to their
// defaults. The JSON name of default_value is "default", so a search for the C++ name misses it,
// and serialize_template_field must use the same spelling.
const Record<TemplateField>& Describe<TemplateField>::record() {
  static const Record<TemplateField> r{"TemplateField",
                                       {
                                           required<&TemplateField::key>("key"),
                                           required<&TemplateField::label>("label"),
                                           required<&TemplateField::field_type>("field_type"),
                                           defaulted<&TemplateField::required>("required"),
                                           defaulted<&TemplateField::citation_specific>("citation_specific"),
                                           defaulted<&TemplateField::default_value>("default"),
                                           defaulted<&TemplateField::hint>("hint"),
                                       }};
  return r;
}

// bibliography_format is required because render_full_citation falls back to it when full_format
// is absent or blank; the other two formats may be missing.
const Record<SourceTemplate>& Describe<SourceTemplate>::record() {
  static const Record<SourceTemplate> r{"SourceTemplate",
                                        {
                                            required<&SourceTemplate::id>("id"),
                                            required<&SourceTemplate::name>("name"),
                                            required<&SourceTemplate::category>("category"),
                                            required<&SourceTemplate::fields>("fields"),
                                            required<&SourceTemplate::bibliography_format>("bibliography_format"),
                                            defaulted<&SourceTemplate::full_format>("full_format"),
                                            defaulted<&SourceTemplate::short_format>("short_format"),
                                        }};
  return r;
}

}  // namespace qvl::json

namespace qvl::core {

// The flags and both optional texts are handed to the writer in every case, set or not, though the
// reader would accept their absence.
void serialize_template_field(json::Writer& writer, const TemplateField& field) {
  writer.begin_object();
  writer.member("key", field.key);
  writer.member("label", field.label);
  writer.member("field_type", field_type_name(field.field_type));
  writer.member("required", field.required);
  writer.member("citation_specific", field.citation_specific);
  writer.member("default", field.default_value);
  writer.member("hint", field.hint);
  writer.end_object();
}

void write_json(json::Writer& writer, const SourceTemplate& source_template) {
  writer.begin_object();
  writer.member("id", source_template.id);
  writer.member("name", source_template.name);
  writer.member("category", source_template.category);
  // The array is written by hand, so its key must come first, and begin_array and end_array must
  // enclose the loop; a template without fields gives an empty array, which keeps the required
  // member present.
  writer.key("fields");
  writer.begin_array();
  // The stored order is kept, since rendering fills placeholders in field order.
  for (const TemplateField& field : source_template.fields) serialize_template_field(writer, field);
  writer.end_array();
  writer.member("bibliography_format", source_template.bibliography_format);
  writer.member("full_format", source_template.full_format);
  writer.member("short_format", source_template.short_format);
  writer.end_object();
}

// The text is taken once write_json has closed the outer object; taking it earlier would give
// unfinished JSON.
std::string serialize_source_template(const SourceTemplate& source_template) {
  json::Writer writer;
  write_json(writer, source_template);
  return writer.take();
}

json::Result<SourceTemplate> parse_source_template_json(std::string_view text) {
  return json::read_text<SourceTemplate>(text);
}

}  // namespace qvl::core
