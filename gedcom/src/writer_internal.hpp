// The steps of the GEDCOM writer (internal): identifiers, media
// preparation, person and family records, and the extension-tag schema.
#pragma once

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/line_writer.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvl::gedcom {

using XrefSet = std::unordered_set<std::string>;
using RenameTable = std::unordered_map<std::string, std::string>;  // "@old@" -> "@new@"

//! Identifiers of every record, shared note, media object and kept record.
XrefSet collect_used_xrefs(const GedcomDocument& doc);

//! Gives an empty identifier the first free prefix + n (n from 1).
void assign_record_xref(XrefSet& used, std::string& xref, std::string_view prefix);

//! Removes shared notes without identifier.
void drop_notes_without_xref(GedcomDocument& doc);

//! New identifiers for kept records that clash or are over 20 bytes.
RenameTable reassign_kept_xrefs(GedcomDocument& doc);

//! Replaces whole kept values equal to a renamed pointer.
void rewrite_kept_pointers(GedcomDocument& doc, const RenameTable& table);

//! Removes sub-lines pointing at no record of `records` (pointer forms).
void prune_dangling_pointers(Node& node, const XrefSet& records, bool gedcom7);

//! Turns the complete media objects of one media list into pointers to
//! shared media records (appending records as needed).
void prepare_media_links(std::vector<GMediaObject>& records, std::vector<GMediaObject>& links,
                         const std::vector<std::string>& paths);

//! One complete media object per file path.
std::vector<GMediaObject> media_from_paths(const std::vector<std::string>& paths);

//! The lines of one INDI record.
void write_individual(GedcomLineWriter& w, const GIndividual& person);

//! The lines of one FAM record.
void write_family(GedcomLineWriter& w, const GFamily& family);

//! The 7.0 schema of the extension tags used.
struct SchemaResult {
  std::optional<Node> schma;                 //!< the SCHMA node, when anything is declared
  std::vector<std::string> undeclared_tags;  //!< in tag order
  std::vector<std::string> warnings;         //!< in order of production
};

//! Declares every extension tag the HEAD node and records use.
SchemaResult build_extension_schema(const Node& head, const std::vector<Node>& records,
                                    const std::vector<Node>& header_extensions);

}  // namespace qvl::gedcom
