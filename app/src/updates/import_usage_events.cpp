// The GEDCOM import usage events and the version property they carry.
#include "qvl/app/updates/import_usage_events.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <variant>

#include "qvl/app/updates/usage_events.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/migrate/source_detection.hpp"

namespace qvl::app::updates {

namespace {

// Names the kind of file an import read and sends the usage events for a finished or failed
// import. Both events take their version property from one function, which returns "zip",
// "unknown" or the file's own version text. That text is cut to this many characters.
constexpr std::size_t max_version_characters = 16;

// A count below zero is sent as 0, so -1 becomes 0 and 12 stays 12.
std::int64_t at_least_zero(std::int64_t n) { return std::max<std::int64_t>(n, 0); }

}  // namespace

std::string gedcom_version_property(const std::string& path) {
  auto kind = migrate::detect_migration_source(path);
  if (!kind) return "unknown";
  if (std::holds_alternative<migrate::ArchiveSource>(*kind)) return "zip";
  const auto* gedcom = std::get_if<migrate::GedcomSource>(&*kind);
  if (gedcom == nullptr) return "unknown";
  // Counting in UTF-32 makes the cut fall between code points, so it never splits a UTF-8
  // sequence.
  std::u32string version = core::to_utf32(core::trim_white_space(gedcom->version));
  if (version.empty()) return "unknown";
  // The min matters because resize would pad a shorter version with null characters: "5.5.1" stays
  // at 5.
  version.resize(std::min(version.size(), max_version_characters));
  return core::to_utf8(version);
}

void track_gedcom_imported(std::string_view how, const std::string& path, std::int64_t people, std::int64_t citations,
                           std::uint64_t errors) {
  // Tested first, so that with sharing off the file is not examined for its version.
  if (!usage_sharing_enabled()) return;
  track_event("gedcom_imported", json::Value{{"how", how},
                                             {"gedcom_version", gedcom_version_property(path)},
                                             {"people", at_least_zero(people)},
                                             {"citations", at_least_zero(citations)},
                                             {"errors", errors}});
}

void track_gedcom_import_failed(std::string_view how, const std::string& path) {
  if (!usage_sharing_enabled()) return;
  track_event("gedcom_import_failed", json::Value{{"how", how}, {"gedcom_version", gedcom_version_property(path)}});
}

}  // namespace qvl::app::updates
