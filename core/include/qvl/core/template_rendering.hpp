// Filling source-template format texts with field values: the placeholder
// language of templates ("{key}", nothing else) and the required-field check
// that guards every templated citation.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/core/source_template.hpp"

namespace qvl::core {

//! Field key to value; a key present with an empty text differs from an
//! absent key. Kept in byte order of the keys.
using TemplateValues = std::map<std::string, std::string>;

//! Keys every format may use whether or not its template declares them, in
//! the order they are filled.
inline constexpr std::string_view generic_template_keys[] = {
    "title",      "author", "publisher", "publisher_location", "publisher_place", "published_date",
    "repository", "page",   "text"};

//! Fills one format text: the template's fields first (value, else default,
//! else empty), then the generic keys (value, else empty); then runs of
//! spaces become one and White_Space is trimmed from both ends. Placeholders
//! of other keys stay as they are. Never fails.
std::string render_template_text(const std::vector<TemplateField>& fields, std::string_view format,
                                 const TemplateValues& values);

//! The full (footnote) form: the full format when it holds anything but
//! white space, else the bibliography format, filled as above.
std::string render_full_citation(const SourceTemplate& source_template, const TemplateValues& values);

//! Checks the required fields in order; fails with "required field '{}' is
//! empty" naming the label of the first one whose value (else default) is
//! missing or only white space.
[[nodiscard]] std::expected<void, std::string> check_required_fields(const SourceTemplate& source_template,
                                                                     const TemplateValues& values);

}  // namespace qvl::core
