// Writing the pieces every record kind shares: media links, citations, facts
// and the extension details (the program's own _QVL_ tags, web links, kept
// lines), and putting kept nested structures back under the lines a record
// was freshly written with.
#pragma once

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/line_writer.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvl::gedcom {

//! Row ids of the written structures, by tag (ExchangeExtras::exported_identities).
using IdentityMap = std::map<std::string, std::vector<std::int64_t>>;

//! OBJE pointers at `level` with their kept link lines; links without an id
//! write nothing.
void write_media_links(GedcomLineWriter& w, unsigned level, const std::vector<GMediaObject>& links);

//! SOUR citations at `level`; a citation with neither source nor text is
//! left out.
void write_citations(GedcomLineWriter& w, unsigned level, const std::vector<GCitationRecord>& citations);

//! One fact at level 1 with its date, place, note, media, citations and
//! extension details.
void write_fact(GedcomLineWriter& w, const GEvent& fact);

//! The extension details of a record at `level` ("WWW" links when
//! `standard_www`, else "_WWW"), its kept lines, then its kept nested
//! structures merged into what was written.
void write_source_extensions(GedcomLineWriter& w, unsigned level, const ExchangeExtras& extras, bool standard_www,
                             const IdentityMap& identities);

//! Rewrites the lines written after the last line above `level` with the
//! kept nested structures placed under their matching lines.
void merge_nested_into_text(GedcomLineWriter& w, unsigned level, const std::vector<NestedUnknown>& entries,
                            const IdentityMap& identities);

//! Places kept nested structures under the matching children of `parent`.
void merge_nested_unknowns(Node& parent, const std::vector<NestedUnknown>& entries, const IdentityMap& identities);

//! Whether the kept entry describes the node (tag, then value, DATE and
//! FORM compared by their keys).
bool nested_matches_node(const NestedUnknown& entry, const Node& node);

//! The media subtype key of a FORM value ("image/jpg" and "jpg" give "jpeg").
std::optional<std::string> media_form_key(const std::optional<std::string>& value);

}  // namespace qvl::gedcom
