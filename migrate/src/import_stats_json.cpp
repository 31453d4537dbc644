// The JSON form of an import's statistics, shared by the migration preview
// (which counts a document the same way) and the import results.
#include "qvl/json/writer.hpp"
#include "qvl/migrate/gedcom_import.hpp"

namespace qvl::migrate {

void write_json(json::Writer& writer, const GedcomImportStats& stats) {
  writer.begin_object();
  writer.member("individuals", stats.individuals);
  writer.member("families", stats.families);
  writer.member("sources", stats.sources);
  writer.member("media", stats.media);
  writer.member("notes", stats.notes);
  writer.member("errors", stats.errors);
  writer.end_object();
}

}  // namespace qvl::migrate
