// Citation guidance and extras: their JSON form and their stored form. No
// member is required on reading, so records written before a member
// existed still read.
#include "qvl/core/citation_guidance.hpp"

#include <utility>

#include "qvl/core/citation_guidance_json.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::json {

// Turns citation guidance and citation extras into JSON text and back, and tidies extras. Reading
// goes through the record tables and writing through the write_json overloads. The two list the
// same member names separately, so a new or renamed member must be changed in both or it will be
// written but not read, or the reverse. Normalising and the emptiness test are separate steps that
// callers combine themselves.
const Record<core::CitationGuidance>& Describe<core::CitationGuidance>::record() {
  static const Record<core::CitationGuidance> r{"CitationGuidance",
                                                {
                                                    defaulted<&core::CitationGuidance::consulted>("consulted"),
                                                    defaulted<&core::CitationGuidance::website>("website"),
                                                    defaulted<&core::CitationGuidance::accessed>("accessed"),
                                                    defaulted<&core::CitationGuidance::original>("original"),
                                                }};
  return r;
}

const Record<core::CitationExtra>& Describe<core::CitationExtra>::record() {
  static const Record<core::CitationExtra> r{"CitationExtra",
                                             {
                                                 defaulted<&core::CitationExtra::guidance>("guidance"),
                                                 defaulted<&core::CitationExtra::web_address>("web_address"),
                                                 defaulted<&core::CitationExtra::include_web>("include_web"),
                                                 defaulted<&core::CitationExtra::reference_note>("reference_note"),
                                             }};
  return r;
}

}  // namespace qvl::json

namespace qvl::core {

namespace {

// A text as stored: trimmed, and absent when nothing remains.
std::optional<std::string> trimmed_or_absent(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view kept = trim_white_space(*text);
  if (kept.empty()) return std::nullopt;
  // The copy is needed because kept only views the argument, and normalized_citation_extra assigns
  // the result back to the very member that was passed in.
  return std::string(kept);
}

}  // namespace

std::string serialize_citation_guidance(const CitationGuidance& guidance) {
  json::Writer writer;
  write_json(writer, guidance);
  return writer.take();
}

std::expected<CitationGuidance, std::string> parse_citation_guidance_json(std::string_view text) {
  return json::read_text<CitationGuidance>(text);
}

std::string serialize_citation_extra(const CitationExtra& extra) {
  json::Writer writer;
  write_json(writer, extra);
  return writer.take();
}

// Does not normalise: texts come back as they were stored, and a failed read is returned as the
// error text.
std::expected<CitationExtra, std::string> parse_citation_extra_json(std::string_view text) {
  return json::read_text<CitationExtra>(text);
}

// Works on its own copy, so the caller's extra is unchanged. A web address of "  " becomes absent
// and " a " becomes "a"; guidance and include_web are left alone.
CitationExtra normalized_citation_extra(CitationExtra extra) {
  extra.web_address = trimmed_or_absent(extra.web_address);
  extra.reference_note = trimmed_or_absent(extra.reference_note);
  return extra;
}

bool is_empty_citation_extra(const CitationExtra& extra) {
  // Tests presence, not content: a reference note of only spaces still counts as something, so
  // normalise first when blank texts should count as empty.
  return !extra.include_web && !extra.guidance && !extra.web_address && !extra.reference_note;
}

void write_json(json::Writer& writer, const CitationGuidance& guidance) {
  writer.begin_object();
  writer.member("consulted", guidance.consulted);
  writer.member("website", guidance.website);
  writer.member("accessed", guidance.accessed);
  writer.member("original", guidance.original);
  writer.end_object();
}

// The members go out in the same order as in the CitationExtra record above.
void write_json(json::Writer& writer, const CitationExtra& extra) {
  writer.begin_object();
  writer.member("guidance", extra.guidance);
  writer.member("web_address", extra.web_address);
  writer.member("include_web", extra.include_web);
  writer.member("reference_note", extra.reference_note);
  writer.end_object();
}

}  // namespace qvl::core
