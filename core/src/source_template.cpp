// Field type names and template equality. Equality is plain member-wise
// comparison; it is spelled out by name because callers (GEDCOM import,
// kept-detail comparison) rely on exactly these members taking part.
#include "qvl/core/source_template.hpp"

namespace qvl::core {

std::string_view field_type_name(FieldType type) {
  switch (type) {
    case FieldType::text: return "text";
    case FieldType::date: return "date";
    case FieldType::url: return "url";
    case FieldType::page: return "page";
    case FieldType::volume: return "volume";
    case FieldType::number: return "number";
    case FieldType::place: return "place";
  }
  return "text";
}

std::optional<FieldType> field_type_from_name(std::string_view name) {
  for (FieldType type : all_field_types) {
    if (field_type_name(type) == name) return type;
  }
  return std::nullopt;
}

bool template_fields_equal(const std::vector<TemplateField>& a, const std::vector<TemplateField>& b) {
  return a == b;
}

bool source_templates_equal(const SourceTemplate& a, const SourceTemplate& b) {
  return a == b;
}

}  // namespace qvl::core
