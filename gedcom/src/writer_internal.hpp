// The steps of the GEDCOM writer (internal): identifiers, media
// preparation, person and family records, and the extension-tag schema.
#pragma once

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/line_writer.hpp"
#include "qvl/gedcom/writer.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvl::gedcom {

using XrefSet = std::unordered_set<std::string>;
using RenameTable = std::unordered_map<std::string, std::string>;  // "@old@" -> "@new@"

//! The pointer to a record: the identifier between "@" signs.
std::string record_pointer(std::string_view id);

//! A record's level-0 head: "@id@ TAG", or the tag alone without identifier.
std::string record_head(const std::string& xref, std::string_view tag);

//! A value line split into CONT and CONC lines, "@" signs escaped.
inline void escaped(GedcomLineWriter& w, unsigned level, std::string_view tag, std::string_view value) {
  split_cont_conc(w, level, tag, value, false);
}

//! The identifiers beginning with `first` of every record, shared note,
//! media object and kept record: all that can clash with identifiers made
//! up from a prefix beginning with it.
XrefSet collect_used_xrefs(const GedcomDocument& doc, char first);

//! Gives an empty identifier the first prefix + n (n from 1) that is
//! neither in `used` nor streamed.
void assign_record_xref(XrefSet& used, const StreamedXrefs& streamed, std::string& xref, std::string_view prefix);

//! Removes shared notes without identifier.
void drop_notes_without_xref(GedcomDocument& doc);

//! New identifiers for kept records that clash with the document's or the
//! streamed records' identifiers or are over 20 bytes.
RenameTable reassign_kept_xrefs(GedcomDocument& doc, const StreamedXrefs& streamed);

//! Replaces whole kept values equal to a renamed pointer.
void rewrite_kept_pointers(GedcomDocument& doc, const RenameTable& table);

//! The same for the kept values of one person or family.
void rewrite_record_pointers(GIndividual& person, const RenameTable& table);
void rewrite_record_pointers(GFamily& family, const RenameTable& table);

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

//! The lines a 7.0 file was written without (empty ones, files with no URL),
//! as "parent.TAG" with their number, for the export's summary.
struct Gedcom7LeftOut {
  std::map<std::string, std::size_t> lines;  //!< "INDI.CONL" -> lines left out
};

//! 7.0: rewrites the records written from `first_byte` on (whole records,
//! each starting at level 0) in the standard's forms where a line of them
//! has none: kept RIN, AFN and RFN of a record as EXID, lines 7.0 has no
//! place for under an extension tag, 5.5.1 values (names, ages, name
//! types, roles, media kinds, restrictions) as 7.0 writes them, and empty
//! events as "Y"; other empty lines are left out and counted in `left_out`.
void conform_records_to_gedcom7(GedcomLineWriter& w, std::size_t first_byte, Gedcom7LeftOut& left_out);

//! The summary's message about the lines left out; none when there are none.
std::vector<std::string> left_out_warnings(const Gedcom7LeftOut& left_out);

//! Whether the tag is one of 5.5.1's that 7.0 dropped (RIN, AFN, RELA, SUBN,
//! ...): carried in 7.0 under "_" and the tag, declared as the 5.5.1 structure.
bool is_gedcom551_only_tag(std::string_view tag);

//! The 7.0 schema of the extension tags used.
struct SchemaResult {
  std::optional<Node> schma;                 //!< the SCHMA node, when anything is declared
  std::vector<std::string> undeclared_tags;  //!< in tag order
  std::vector<std::string> warnings;         //!< in order of production
};

//! Declares every extension tag the HEAD node and records use.
SchemaResult build_extension_schema(const Node& head, const std::vector<Node>& records,
                                    const std::vector<Node>& header_extensions);

//! Each extension tag written with the contexts it was written in: the tags
//! above it joined by "/" ("" for a record).
using UsedTags = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

//! The declarations kept with an imported file, by tag, and what was wrong
//! with them.
struct KeptSchema {
  std::map<std::string, std::string> uris;  //!< tag -> URI, the first of each tag
  std::vector<std::string> warnings;        //!< in order of production
};

//! Reads the SCHMA lines among the kept header lines.
KeptSchema read_kept_schema(const std::vector<Node>& header_extensions);

//! Tags declared in the kept schema that were not written as tags.
std::set<std::string> declared_tags_not_used(const KeptSchema& kept, const UsedTags& used);

//! Adds each word of the value (split at blanks and commas) that is one of
//! `wanted` to `found`.
void find_declared_tags_in_value(std::string_view value, const std::set<std::string>& wanted,
                                 std::set<std::string>& found);

//! The schema of the used tags (those found in values included).
SchemaResult declare_extension_tags(KeptSchema kept, const UsedTags& used);

//! The second pass on the lines of pass 1 as logged: links notes, prunes
//! dangling pointers, declares the extension tags (7.0) and writes the final
//! text, taking `text` over when nothing in it changes, or hands it to
//! `sink` when one is given. Nothing, and `text` as it was, when a logged
//! line would not read back as written; the caller then reads the text
//! instead.
std::optional<GedcomWriteOutput> finish_logged_lines(std::string& text, const LineLog& log, bool gedcom7,
                                                     const std::vector<Node>& header_extensions, const TextSink* sink);

}  // namespace qvl::gedcom
