// Reading a parsed GEDCOM file into the document model. Reading never fails
// and never drops what it cannot map: unknown lines are kept in the extras of
// their record (or as whole records) so an export can write them back.
#pragma once

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/lexer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::gedcom {

//! Builds the document of one parsed file: shared notes resolved, records
//! dispatched by tag, unmapped records kept. Cannot fail; its one warning is
//! about shared notes nothing refers to.
GedcomDocument read_gedcom_document(const ParsedGedcom& parsed);

//! The same document, from a parsed file the caller is done with: kept lines
//! are moved rather than copied, and each record's lines are freed once it
//! is read, which keeps the peak memory of an import near the larger of the
//! two forms instead of their sum. The records of `parsed` are left empty.
GedcomDocument read_gedcom_document(ParsedGedcom&& parsed);

//! The kept details of a record, fact or citation, given the tags the caller
//! reads itself: web links, record note and privacy, the program's own
//! extension tags, and copies of every other sub-line.
ExchangeExtras read_exchange_extras(const Node& node, const std::vector<std::string_view>& understood);

//! Unknown lines below the understood sub-lines of `node`, by tag and
//! occurrence.
std::vector<NestedUnknown> collect_nested_unknown(const Node& node, const std::vector<std::string_view>& understood);

//! The header's lines tagged "_..." or SCHMA, whole, in order.
std::vector<Node> collect_header_extensions(const std::vector<Node>& header_lines);

//! The pedigree word of a _FREL or _MREL line ("birth", "adopted", ...), or
//! nothing for an unknown word.
std::optional<std::string> canonical_pedigree_word(const Node& line);

//! A DATE line with a PHRASE as one date text ("INT 1850 (...)" or "(...)",
//! or the PHRASE alone where it is the text as entered beside the nearest
//! 7.0 date), or nothing when the pair does not combine.
std::optional<std::string> date_with_phrase(const Node& date_line);

//! An OBJE record or link as a media object.
GMediaObject read_media_object(const Node& obje);

//! An OBJE line under an owner as a link; nothing for "@VOID@".
std::optional<GMediaObject> read_media_link(const Node& obje);

//! One citation per SOUR line among the lines, in order.
std::vector<GCitationRecord> read_citations(const std::vector<Node>& lines);

//! One SOUR citation line.
GCitationRecord import_gedcom_citation(const Node& sour);

//! The texts joined by one empty line; nothing for no texts.
std::optional<std::string> join_with_blank_lines(const std::vector<std::string>& texts);

}  // namespace qvl::gedcom
