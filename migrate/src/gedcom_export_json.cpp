// The export options as the readers bind them, and the summary's writer.
#include "qvl/migrate/gedcom_export_json.hpp"

#include "qvl/json/writer.hpp"

namespace qvl::json {

using migrate::ExportOptions;
using migrate::ExportScope;

// The table is a function-local static, built on the first call and handed out by reference
// afterwards, so every caller reads the same one. Each entry ties a member to its JSON key.
const Record<ExportScope>& Describe<ExportScope>::record() {
  static const Record<ExportScope> r{"ExportScope",
                                     {
                                         defaulted<&ExportScope::people>("people"),
                                         defaulted<&ExportScope::ancestors>("ancestors"),
                                         defaulted<&ExportScope::descendants>("descendants"),
                                         defaulted<&ExportScope::spouses>("spouses"),
                                     }};
  return r;
}

// Keys are spelled out apart from the members: renaming `privatize_living` leaves files and
// requests unchanged, while editing "privatizeLiving" changes what the readers accept. The scope
// is an object of its own inside the options, with the four keys listed for ExportScope above.
const Record<ExportOptions>& Describe<ExportOptions>::record() {
  static const Record<ExportOptions> r{"ExportOptions",
                                       {
                                           defaulted<&ExportOptions::scope>("scope"),
                                           defaulted<&ExportOptions::privatize_living>("privatizeLiving"),
                                           defaulted<&ExportOptions::exclude_private>("excludePrivate"),
                                           defaulted<&ExportOptions::include_notes>("includeNotes"),
                                           defaulted<&ExportOptions::include_sources>("includeSources"),
                                           defaulted<&ExportOptions::include_media>("includeMedia"),
                                           defaulted<&ExportOptions::current_year>("currentYear"),
                                       }};
  return r;
}

}  // namespace qvl::json

namespace qvl::migrate {

// Members are written in the order of these calls, between the opening and the closing of one
// object. A new summary field needs its own line here, since nothing ties this list to the struct.
void write_json(json::Writer& writer, const ExportSummary& summary) {
  writer.begin_object();
  writer.member("individuals", summary.individuals);
  writer.member("families", summary.families);
  writer.member("sources", summary.sources);
  writer.member("path", summary.path);
  writer.member("warnings", summary.warnings);
  writer.end_object();
}

}  // namespace qvl::migrate
