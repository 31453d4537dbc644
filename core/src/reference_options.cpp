// Reference-number options: their shown number texts and their one JSON
// form. Every member is defaulted on reading because options saved by
// earlier releases may lack the ones added later.
#include "qvl/core/reference_options.hpp"

#include "qvl/core/reference_options_json.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::json {

// These three texts are what saved options hold, and ref_format_name takes the shown name from the
// wire name, so changing one changes both the stored and the shown form and leaves older saved
// options with a name no longer listed.
const Enumeration<core::RefFormat>& Describe<core::RefFormat>::enumeration() {
  static const Enumeration<core::RefFormat> e{
      {"number", core::RefFormat::Number}, {"prefix", core::RefFormat::Prefix}, {"suffix", core::RefFormat::Suffix}};
  return e;
}

// A saved scheme that lacks a member still reads, since all three are defaulted. The names here
// must match those write_json puts out for a RefScheme, or a written value would not come back.
const Record<core::RefScheme>& Describe<core::RefScheme>::record() {
  static const Record<core::RefScheme> r{"RefScheme",
                                         {
                                             defaulted<&core::RefScheme::enabled>("enabled"),
                                             defaulted<&core::RefScheme::format>("format"),
                                             defaulted<&core::RefScheme::affix>("affix"),
                                         }};
  return r;
}

const Record<core::ReferenceOptions>& Describe<core::ReferenceOptions>::record() {
  static const Record<core::ReferenceOptions> r{"ReferenceOptions",
                                                {
                                                    defaulted<&core::ReferenceOptions::individual>("individual"),
                                                    defaulted<&core::ReferenceOptions::relationship>("relationship"),
                                                }};
  return r;
}

}  // namespace qvl::json

namespace qvl::core {

std::string_view ref_format_name(RefFormat format) { return json::wire_name(format); }

// The affix is joined without any separator: with affix "I" and number 42 the result is 42 for
// Number, I42 for Prefix and 42I for Suffix. The enabled flag is not looked at, so a caller that
// cares must test it first.
std::string reference_number_text(const RefScheme& scheme, std::int64_t number) {
  std::string digits = std::to_string(number);
  switch (scheme.format) {
    case RefFormat::Number: return digits;
    case RefFormat::Prefix: return scheme.affix + digits;
    case RefFormat::Suffix: return digits + scheme.affix;
  }
  // Reached only when format holds a value outside the three enumerators; the bare digits are then
  // the result.
  return digits;
}

std::string serialize_reference_options(const ReferenceOptions& options) {
  json::Writer writer;
  write_json(writer, options);
  return writer.take();
}

std::expected<ReferenceOptions, std::string> parse_reference_options_json(std::string_view text) {
  return json::read_text<ReferenceOptions>(text);
}

void write_json(json::Writer& writer, const RefScheme& scheme) {
  writer.begin_object();
  writer.member("enabled", scheme.enabled);
  writer.member("format", ref_format_name(scheme.format));
  writer.member("affix", scheme.affix);
  writer.end_object();
}

void write_json(json::Writer& writer, const ReferenceOptions& options) {
  writer.begin_object();
  writer.member("individual", options.individual);
  writer.member("relationship", options.relationship);
  writer.end_object();
}

}  // namespace qvl::core
