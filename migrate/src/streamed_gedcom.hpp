// A GEDCOM text read the way a large file is imported: every record but the
// persons and families held as a document, those read a group at a time on
// passes of their own over the text, so that neither the lines nor the
// records of all of them are ever held at once. The import and the preview
// of a migration both read a file so. Private to the migration sources.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import_context.hpp"
#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/streaming_reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"

namespace qvl::migrate::detail {

//! The text and what its first pass read. `grouped` reads from `bytes` and
//! `reader`, so the whole stays where it was made.
struct StreamedGedcom {
  std::string bytes;                  //!< the file's text, read again by each later pass
  gedcom::StreamingReader reader;     //!< reads each person and family of a later pass
  std::vector<std::string> problems;  //!< the decoder's and lexer's messages, in order
  gedcom::GedcomDocument document;    //!< every other record; its warnings those of the whole file
  GroupedRecords grouped;             //!< the persons and families, a group at a time
};

//! Reads `bytes` once through. Fails with "parse error: {message}".
[[nodiscard]] std::expected<std::unique_ptr<StreamedGedcom>, std::string> stream_gedcom_text(std::string bytes);

//! first_duplicate_xref for a document whose persons and families are in
//! `grouped`.
std::optional<DuplicateXref> first_duplicate_xref(const gedcom::GedcomDocument& document,
                                                  const GroupedRecords& grouped);

}  // namespace qvl::migrate::detail
