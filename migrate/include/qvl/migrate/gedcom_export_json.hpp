// The JSON forms of a GEDCOM export: the options the export commands read
// (camelCase keys, every member defaulted, so `{}` and `[]` are the default
// export) and the summary they answer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/migrate/gedcom_export.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::json {

//! "struct ExportScope": people, ancestors, descendants, spouses.
template <>
struct Describe<migrate::ExportScope> {
  static const Record<migrate::ExportScope>& record();
};

//! "struct ExportOptions": scope, privatizeLiving, excludePrivate,
//! includeNotes, includeSources, includeMedia, currentYear. The GEDCOM
//! version is the export command's own argument, never read here.
template <>
struct Describe<migrate::ExportOptions> {
  static const Record<migrate::ExportOptions>& record();
};

}  // namespace qvl::json

namespace qvl::migrate {

//! Writes {individuals, families, sources, path, warnings}.
void write_json(json::Writer& writer, const ExportSummary& summary);

}  // namespace qvl::migrate
