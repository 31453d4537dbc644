// Template format filling. Replacements are done one placeholder at a time,
// left to right and without rescanning inserted text, because a value that
// itself holds a later placeholder is filled in turn by design.
#include "qvl/core/template_rendering.hpp"

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  std::size_t at = text.find(placeholder);
  if (at == std::string::npos) return;
  out.reserve(text.size());
  while (at != std::string::npos) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + placeholder.size();
    at = text.find(placeholder, from);
  }
  out.append(text, from);
  text = std::move(out);
}

// Pairs of spaces become one space until no two stand together; a single
// left-to-right pass that keeps one space of each run gives the same text.
std::string collapse_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(ch);
  }
  return out;
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace

std::string render_template_text(const std::vector<TemplateField>& fields, std::string_view format,
                                 const TemplateValues& values) {
  std::string text(format);
  for (const TemplateField& field : fields) {
    std::string placeholder = "{" + field.key + "}";
    auto value = values.find(field.key);
    std::string_view replacement;
    if (value != values.end()) {
      replacement = value->second;
    } else if (field.default_value) {
      replacement = *field.default_value;
    }
    replace_all(text, placeholder, replacement);
  }
  for (std::string_view key : generic_template_keys) {
    std::string placeholder = "{" + std::string(key) + "}";
    auto value = values.find(std::string(key));
    replace_all(text, placeholder, value != values.end() ? std::string_view(value->second) : std::string_view());
  }
  return std::string(trim_white_space(collapse_spaces(text)));
}

std::string render_full_citation(const SourceTemplate& source_template, const TemplateValues& values) {
  const bool has_full = source_template.full_format && !is_blank(*source_template.full_format);
  return render_template_text(source_template.fields,
                              has_full ? *source_template.full_format : source_template.bibliography_format, values);
}

std::expected<void, std::string> check_required_fields(const SourceTemplate& source_template,
                                                       const TemplateValues& values) {
  for (const TemplateField& field : source_template.fields) {
    if (!field.required) continue;
    const std::string* effective = nullptr;
    if (auto value = values.find(field.key); value != values.end()) {
      effective = &value->second;
    } else if (field.default_value) {
      effective = &*field.default_value;
    }
    if (effective == nullptr || is_blank(*effective)) {
      return std::unexpected("required field '" + field.label + "' is empty");
    }
  }
  return {};
}

}  // namespace qvl::core
