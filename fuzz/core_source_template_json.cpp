// Fuzzes the source-template reader and the value-map reader. Templates
// reach the program from outside in a GEDCOM file's template structure and
// as command arguments; value maps in every stored citation and link.
// Whatever reads must write back to a text that reads as the same record.
#include "qvl/core/source_template_json.hpp"
#include "qvl/core/template_value_map.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvl::core;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto read = parse_source_template_json(text)) {
    auto again = parse_source_template_json(serialize_source_template(*read));
    if (!again || !source_templates_equal(*again, *read)) std::abort();
  }
  const TemplateValues values = parse_field_values(text);
  if (parse_field_values(field_values_json(values)) != values) std::abort();
  return 0;
}
