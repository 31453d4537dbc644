// Reading and writing stored value maps. Reading is lenient by design: a
// damaged map must never block the rendering of a citation, so anything
// unreadable counts as no values at all.
#include "qvl/core/template_value_map.hpp"

#include <nlohmann/json.hpp>

#include "qvl/core/unicode.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::core {

TemplateValues parse_field_values(std::string_view text) {
  TemplateValues values;
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return values;
  for (const auto& [key, value] : parsed->items()) {
    if (value.is_null()) continue;
    if (value.is_string())
      values[key] = value.get<std::string>();
    else
      values[key] = json::to_text(value);
  }
  return values;
}

std::string field_values_json(const TemplateValues& values) {
  json::Writer writer;
  writer.value(values);
  return writer.take();
}

std::string legacy_template_payload(const TemplateValues& values, std::optional<std::string_view> template_id) {
  json::Writer writer;
  writer.begin_object();
  writer.member("field_values", values);
  writer.member("template_id", template_id);
  writer.end_object();
  return writer.take();
}

bool is_blank_value(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace qvl::core
