// Sex letters and record-kind texts. The sex reader is deliberately loose
// (stored letters come from many programs' GEDCOM files), the kind reader
// deliberately strict (kind texts are only ever written by this program).
#include "qvl/core/record_codes.hpp"

#include "qvl/core/record_codes_json.hpp"

#include <array>
#include <string>

#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::json {

const Enumeration<core::Sex>& Describe<core::Sex>::enumeration() {
  static const Enumeration<core::Sex> e{{"Unknown", core::Sex::Unknown},
                                        {"Male", core::Sex::Male},
                                        {"Female", core::Sex::Female},
                                        {"Other", core::Sex::Other}};
  return e;
}

}  // namespace qvl::json

namespace qvl::core {

namespace {

constexpr std::array<std::string_view, 8> target_kind_texts = {
    "person", "relationship", "fact", "master_source", "citation", "repository", "media_item", "place",
};

}  // namespace

Sex parse_sex_letter(std::string_view text) {
  const std::string upper = to_upper(trim_white_space(text));
  if (upper.empty()) return Sex::Unknown;
  // Anything longer than one byte, a non-ASCII letter included, is Other.
  if (upper.size() != 1) return Sex::Other;
  switch (upper[0]) {
    case '?':
    case 'U': return Sex::Unknown;
    case 'M': return Sex::Male;
    case 'F': return Sex::Female;
    default: return Sex::Other;
  }
}

std::string_view sex_letter(Sex sex) {
  switch (sex) {
    case Sex::Unknown: return "U";
    case Sex::Male: return "M";
    case Sex::Female: return "F";
    case Sex::Other: return "O";
  }
  return "U";
}

std::string_view sex_word(Sex sex) {
  switch (sex) {
    case Sex::Unknown: return "Unknown";
    case Sex::Male: return "Male";
    case Sex::Female: return "Female";
    case Sex::Other: return "Other";
  }
  return "Unknown";
}

void write_json(json::Writer& writer, Sex sex) { writer.value(sex_word(sex)); }

TargetKind parse_target_kind(std::string_view text) {
  for (std::size_t code = 0; code < target_kind_texts.size(); ++code) {
    if (target_kind_texts[code] == text) return static_cast<TargetKind>(code);
  }
  return TargetKind::NoKind;
}

std::string_view target_kind_text(TargetKind kind) {
  const auto code = static_cast<std::size_t>(kind);
  return code < target_kind_texts.size() ? target_kind_texts[code] : std::string_view{};
}

void write_json(json::Writer& writer, TargetKind kind) { writer.value(target_kind_text(kind)); }

}  // namespace qvl::core
