// Field type names and template equality. Equality is plain member-wise
// comparison; it is spelled out by name because callers (GEDCOM import,
// kept-detail comparison) rely on exactly these members taking part.
#include "qvl/core/source_template.hpp"

namespace qvl::core {

std::string_view field_type_name(FieldType type) {
  switch (type) {
    case FieldType::Text: return "text";
    case FieldType::Date: return "date";
    case FieldType::Url: return "url";
    case FieldType::Page: return "page";
    case FieldType::Volume: return "volume";
    case FieldType::Number: return "number";
    case FieldType::Place: return "place";
  }
  return "text";
}

std::optional<FieldType> field_type_from_name(std::string_view name) {
  for (FieldType type : all_field_types) {
    if (field_type_name(type) == name) return type;
  }
  return std::nullopt;
}

bool template_fields_equal(const std::vector<TemplateField>& a, const std::vector<TemplateField>& b) { return a == b; }

bool source_templates_equal(const SourceTemplate& a, const SourceTemplate& b) { return a == b; }

}  // namespace qvl::core
