// The GEDCOM document model: the in-memory form of one GEDCOM file, between
// the text and the tree. Import fills it from parsed lines, export fills it
// from the tree; the writer turns it into text. Beside what the system
// understands, every record keeps what it does not (its ExchangeExtras), so a
// file can pass through the program without losing lines it does not model.
//
// Identifiers are held bare ("I1", never "@I1@"); kept nodes hold theirs in
// pointer form as written. Parallel lists (notes/notes_private, children/
// child_relations, ...) always have equal lengths, except that
// spouse_orders may be empty.
#pragma once

#include "qvl/gedcom/boxed.hpp"
#include "qvl/gedcom/node.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/record_codes.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvl::gedcom {

//! A web link of a record {title, url}.
struct GWebLink {
  std::string title;  //!< empty when the link has none
  std::string url;    //!< the address
  friend bool operator==(const GWebLink&, const GWebLink&) = default;
};

//! One file of a media object.
struct GMediaFile {
  std::string file;                   //!< the path or URL as written
  std::optional<std::string> format;  //!< FORM: a media type or a file-type word
  std::optional<std::string> title;   //!< TITL
  std::optional<std::string> medium;  //!< FORM.MEDI (7.0) or FORM.TYPE (5.5.1)
  friend bool operator==(const GMediaFile&, const GMediaFile&) = default;
};

//! Unknown lines below an understood line, located by tag and occurrence
//! (or by identity once the importer knows which row the line became).
struct NestedUnknown {
  std::optional<std::int64_t> identity;  //!< row id of the structure; the reader leaves it absent
  std::string tag;                       //!< tag of the understood line
  unsigned occurrence = 0;               //!< index among same-tag siblings, from 0
  std::optional<std::string> value;      //!< the understood line's raw value
  std::vector<Node> children;            //!< the kept unknown sub-lines, whole
  std::vector<NestedUnknown> nested;     //!< kept lines further down
  friend bool operator==(const NestedUnknown&, const NestedUnknown&) = default;
};

//! How a citation or source is formatted and referenced: the program's own
//! lines that only citations and template-based sources carry. The source
//! template and the citation guidance are held as the compact JSON text the
//! program wrote them in (accepted only when it is a JSON object).
struct CitingDetails {
  std::optional<std::string> citation_guidance;        //!< _QVL_CITATION_GUIDANCE, JSON object text
  std::optional<std::string> web_address;              //!< _QVL_CITATION_WWW
  std::optional<std::string> reference_note;           //!< _QVL_REFERENCE_NOTE
  std::optional<std::string> full_reference;           //!< _QVL_FULL_REFERENCE
  std::optional<std::string> short_reference;          //!< _QVL_SHORT_REFERENCE
  std::optional<std::string> source_template;          //!< _QVL_TEMPLATE, JSON object text
  std::map<std::string, std::string> template_values;  //!< _QVL_FIELDS, by key
  std::optional<std::string> native_template_data;     //!< _QVL_NATIVE_TEMPLATE
  std::optional<bool> include_comment;                 //!< _QVL_INCLUDE_TEXT
  bool include_web = false;                            //!< _QVL_INCLUDE_WEB is "Y"
  friend bool operator==(const CitingDetails&, const CitingDetails&) = default;
};

//! The kept GEDCOM details of one record, fact or citation. The citing
//! details are boxed: most records have none, and every record, fact and
//! citation carries these extras.
struct ExchangeExtras {
  std::vector<GWebLink> web_links;                                       //!< WWW / _WWW lines
  std::optional<std::string> record_note;                                //!< _QVL_RECORD_NOTE
  Boxed<CitingDetails> citing;                                           //!< citation and source-template lines
  std::vector<Node> unknown;                                             //!< unknown direct sub-lines, whole
  std::vector<NestedUnknown> nested_unknown;                             //!< unknown lines below understood ones
  std::vector<unsigned> note_positions;                                  //!< positions of inline notes among NOTE lines
  std::vector<unsigned> note_ref_positions;                              //!< positions of shared-note references
  std::map<std::string, std::vector<std::int64_t>> exported_identities;  //!< tag -> row ids written
  bool note_private = false;                                             //!< a NOTE or record note is marked private
  std::optional<bool> description_private;                               //!< set for media objects
  friend bool operator==(const ExchangeExtras&, const ExchangeExtras&) = default;
};

struct GMediaObject;
struct GCitationRecord;

//! A media object: an OBJE record, or an OBJE link under an owner.
struct GMediaObject {
  ExchangeExtras extras;                   //!< kept details
  std::vector<GMediaFile> files;           //!< one per FILE line
  std::vector<Node> link_lines;            //!< for a link: its kept sub-lines
  std::optional<std::string> id;           //!< record identifier, or a link's target
  std::optional<std::string> description;  //!< the object's description
  friend bool operator==(const GMediaObject&, const GMediaObject&) = default;
};

//! One citation of a source, under an owner or stand-alone.
struct GCitationRecord {
  std::optional<unsigned> quality;         //!< QUAY, 0 to 3
  ExchangeExtras extras;                   //!< kept details
  std::vector<GMediaObject> media;         //!< media links
  std::optional<std::string> source_xref;  //!< the cited source
  std::optional<std::string> text;         //!< an inline source description
  std::optional<std::string> page;         //!< PAGE
  std::optional<std::string> note;         //!< the notes, joined by blank lines
  std::optional<std::string> data_text;    //!< DATA.TEXT
  friend bool operator==(const GCitationRecord&, const GCitationRecord&) = default;
};

//! One fact line of a person or family.
struct GEvent {
  ExchangeExtras extras;                   //!< kept details
  std::string tag;                         //!< the tag ("REFNU" for a family's REFN)
  std::vector<GCitationRecord> citations;  //!< the fact's citations
  std::vector<GMediaObject> media;         //!< the fact's media links
  std::optional<std::string> date;         //!< DATE text (with its PHRASE joined)
  std::optional<std::string> place;        //!< PLAC
  std::optional<std::string> value;        //!< the line's text, else its TEXT
  std::optional<std::string> note;         //!< the notes, joined by blank lines
  std::optional<std::string> event_type;   //!< TYPE of EVEN and FACT
  friend bool operator==(const GEvent&, const GEvent&) = default;
};

//! One FAMC link.
struct GChildLink {
  std::string family;                   //!< the family
  std::optional<std::string> pedigree;  //!< PEDI, or its PHRASE when PEDI says OTHER
  friend bool operator==(const GChildLink&, const GChildLink&) = default;
};

//! A child's relation to the two partners of its family.
struct GChildRelation {
  std::optional<std::string> father;  //!< "birth", "adopted", "step", "foster", "guardian", "sealed", "unknown"
  std::optional<std::string> mother;  //!< the same words
  friend bool operator==(const GChildRelation&, const GChildRelation&) = default;
};

//! One person (INDI record).
struct GIndividual {
  ExchangeExtras extras;                                    //!< kept details
  std::string xref;                                         //!< the identifier, empty when none
  std::vector<core::PersonName> names;                      //!< first primary and preferred
  std::vector<GEvent> events;                               //!< fact lines
  std::vector<std::string> notes;                           //!< inline note texts
  std::vector<std::string> note_refs;                       //!< shared notes referenced
  std::vector<bool> notes_private;                          //!< parallel to notes
  std::vector<bool> note_refs_private;                      //!< parallel to note_refs
  std::vector<GChildLink> child_of;                         //!< FAMC links
  std::vector<std::string> spouse_of;                       //!< FAMS families
  std::vector<std::optional<std::uint32_t>> spouse_orders;  //!< parallel to spouse_of, or empty
  std::vector<std::string> media_files;                     //!< FILE text of each OBJE that has one
  std::vector<GMediaObject> media;                          //!< media links
  std::vector<GCitationRecord> citations;                   //!< the person's own citations
  std::optional<std::string> custom_facts_json;             //!< [[tag, text], ...] of uncatalogued facts
  core::Sex sex = core::Sex::Unknown;                       //!< from the first SEX line
  friend bool operator==(const GIndividual&, const GIndividual&) = default;
};

//! One couple with its children (FAM record).
struct GFamily {
  ExchangeExtras extras;                        //!< kept details
  std::string xref;                             //!< the identifier, empty when none
  std::vector<std::string> children;            //!< children
  std::vector<GChildRelation> child_relations;  //!< parallel to children
  std::vector<GEvent> events;                   //!< family facts
  std::vector<std::string> notes;               //!< note texts
  std::vector<bool> notes_private;              //!< parallel to notes
  std::vector<std::string> media_files;         //!< FILE text of each OBJE that has one
  std::vector<GMediaObject> media;              //!< media links
  std::vector<GCitationRecord> citations;       //!< the family's own citations
  std::optional<std::string> husband;           //!< the first partner
  std::optional<std::string> wife;              //!< the second partner
  friend bool operator==(const GFamily&, const GFamily&) = default;
};

//! One source (SOUR record).
struct GSource {
  ExchangeExtras extras;                   //!< kept details, template extensions included
  std::string xref;                        //!< the identifier, empty when none
  std::vector<std::string> notes;          //!< note texts
  std::vector<GMediaObject> media;         //!< media links
  std::optional<std::string> title;        //!< TITL, else ABBR
  std::optional<std::string> author;       //!< AUTH
  std::optional<std::string> publication;  //!< PUBL
  std::optional<std::string> text;         //!< TEXT
  std::optional<std::string> repository;   //!< the holding repository
  std::optional<std::string> call_number;  //!< REPO.CALN
  friend bool operator==(const GSource&, const GSource&) = default;
};

//! One repository (REPO record).
struct GRepository {
  ExchangeExtras extras;               //!< kept details; record_note holds the notes
  std::string xref;                    //!< the identifier, empty when none
  std::optional<std::string> name;     //!< NAME
  std::optional<std::string> address;  //!< ADDR
  std::optional<std::string> phone;    //!< PHON
  std::optional<std::string> email;    //!< EMAIL
  friend bool operator==(const GRepository&, const GRepository&) = default;
};

//! One shared note (NOTE record of 5.5.1, SNOTE record of 7.0).
struct GNote {
  std::string xref;  //!< the identifier
  std::string text;  //!< the note's text
  friend bool operator==(const GNote&, const GNote&) = default;
};

//! One GEDCOM file.
struct GedcomDocument {
  std::vector<Node> header_extensions;           //!< header lines tagged "_..." or SCHMA, whole
  std::vector<GCitationRecord> citations;        //!< stand-alone citations (_QVL_CITATION)
  std::vector<Node> unknown_records;             //!< records kept as lines
  std::vector<GMediaObject> media;               //!< OBJE records
  std::vector<GIndividual> individuals;          //!< INDI records
  std::vector<GFamily> families;                 //!< FAM records
  std::vector<GSource> sources;                  //!< SOUR records
  std::vector<GRepository> repositories;         //!< REPO records
  std::vector<GNote> notes;                      //!< shared notes with text
  std::vector<std::string> warnings;             //!< parse problems, then the reader's
  std::vector<std::string> unknown_record_tags;  //!< tag of each record kept for its tag
  friend bool operator==(const GedcomDocument&, const GedcomDocument&) = default;
};

}  // namespace qvl::gedcom
