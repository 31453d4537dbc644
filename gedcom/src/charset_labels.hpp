// Lookup of Encoding Standard labels (internal to the character-set code).
#pragma once

#include <optional>
#include <string_view>

namespace qvl::gedcom {

// The encoding a lower-case label names, or nothing.
std::optional<std::string_view> encoding_of_label(std::string_view label);

// The ICU converter that decodes an encoding of the standard, or nothing
// when ICU has none for it.
std::optional<std::string_view> icu_converter_name(std::string_view encoding);

}  // namespace qvl::gedcom
