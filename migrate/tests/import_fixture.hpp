// GEDCOM text imported straight into a tree, for the tests that build their
// tree from a few lines instead of a sample file.
#pragma once

#include <expected>
#include <string>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate::testing {

//! Parses the text and imports it into the tree, media names read against
//! `base_folder`; the parser's message when the text does not parse, else
//! what the import gives.
inline std::expected<GedcomImportStats, std::string> import_text(store::TreeDocument& doc, const std::string& text,
                                                                 const std::string& base_folder = ".") {
  auto parsed = gedcom::parse_gedcom_nodes(text);
  if (!parsed) return std::unexpected(parsed.error().message);
  return import_gedcom_document(doc, gedcom::read_gedcom_document(*parsed), base_folder);
}

}  // namespace qvl::migrate::testing
