// The stored form of value maps (field key to text): a compact JSON object
// with its members in key order. Link values, a citation's own values and
// the payloads of legacy template data are all kept this way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qvl/core/template_rendering.hpp"

namespace qvl::core {

//! Reads a stored value map. A string member keeps its text, a null member
//! is left out, any other member becomes its compact JSON text (12 → "12").
//! Text that is not JSON, or JSON that is not an object, gives the empty
//! map; never fails.
TemplateValues parse_field_values(std::string_view text);

//! The compact JSON object of a value map, members in key order. Cannot
//! fail: texts are always writable.
std::string field_values_json(const TemplateValues& values);

//! The payload of a legacy template-data row: {"field_values": the map,
//! "template_id": the id or null}, compact, members in key order.
std::string legacy_template_payload(const TemplateValues& values, std::optional<std::string_view> template_id);

//! True when the text is empty or only Unicode White_Space.
bool is_blank_value(std::string_view text);

}  // namespace qvl::core
