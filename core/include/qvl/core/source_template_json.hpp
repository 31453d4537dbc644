// The one JSON form of source templates, shared by the GEDCOM extension
// structure, the kept GEDCOM details and the command protocol: a compact
// writer that lists every member in declaration order (absent texts as
// null) and a strict reader that takes members in any order, skips unknown
// ones and rejects a member given twice. Kept apart from source_template.hpp
// so that users of the plain records do not pull in the JSON layer.
#pragma once

#include <string>
#include <string_view>

#include "qvl/core/source_template.hpp"
#include "qvl/json/record.hpp"
#include "qvl/json/value.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::core {

//! The compact JSON text of a template: id, name, category, fields,
//! bibliography_format, full_format, short_format. Cannot fail.
std::string serialize_source_template(const SourceTemplate& source_template);

//! Appends one field's object (key, label, field_type, required,
//! citation_specific, default, hint) to the text being written.
void serialize_template_field(json::Writer& writer, const TemplateField& field);

//! Reads exactly one template from JSON text (only whitespace may follow).
//! Fails, without a partial record, with the reader's text: a missing or
//! duplicate member named, an unknown field type with the seven accepted
//! names, or a syntax fault with its line and column.
[[nodiscard]] json::Result<SourceTemplate> parse_source_template_json(std::string_view text);

//! Writes the template as serialize_source_template does, for writers that
//! embed it in a larger record.
void write_json(json::Writer& writer, const SourceTemplate& source_template);

}  // namespace qvl::core

namespace qvl::json {

template <>
struct Describe<core::FieldType> {
  static const Enumeration<core::FieldType>& enumeration();
};
template <>
struct Describe<core::TemplateField> {
  static const Record<core::TemplateField>& record();
};
template <>
struct Describe<core::SourceTemplate> {
  static const Record<core::SourceTemplate>& record();
};

}  // namespace qvl::json
