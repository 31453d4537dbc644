// The report supplement: the optional parts of a report's data that only
// some reports need (sources with bibliographies and what they are cited
// for, media with their links, notes, the change history, the fact-type
// catalogue), computed only when asked for. The front end merges it with
// the report snapshot into one object. It reads only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qvl/store/history/change_log.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/attachments/note.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! A record a source is cited for, or a media item is linked to.
struct CitationLinkRow {
  std::string kind;                         //!< the link's target_kind, as stored
  std::int64_t id = 0;                      //!< the link's target_id
  std::optional<std::int64_t> citation_id;  //!< the citation (sources only)
  bool is_private = false;                  //!< `private`: the media link's flag (false for sources)
  std::optional<std::string> page;          //!< the citation's page_number (sources only)

  bool operator==(const CitationLinkRow&) const = default;
};

//! One master source of the source list.
struct SourceReportRow {
  std::int64_t id = 0;                    //!< master source id
  std::string title;                      //!< as stored
  std::string bibliography;               //!< the non-blank parts joined by ". "
  std::optional<std::string> repository;  //!< its repository's name
  std::vector<CitationLinkRow> links;     //!< citation links in link order

  bool operator==(const SourceReportRow&) const = default;
};

//! One media item with its links.
struct MediaReportRow {
  std::int64_t id = 0;                     //!< media item id
  std::string file_name;                   //!< stored file name
  std::optional<std::string> caption;      //!< caption
  std::optional<std::string> description;  //!< description
  std::optional<std::string> date_text;    //!< date
  std::string guid;                        //!< stable guid
  bool is_private = false;                 //!< `private`
  std::vector<CitationLinkRow> links;      //!< media links by link order

  bool operator==(const MediaReportRow&) const = default;
};

//! One note of a source, citation, repository or media item.
struct NoteReportRow {
  std::int64_t id = 0;          //!< record note id
  std::string target_kind;      //!< as stored
  std::int64_t target_id = 0;   //!< the record's id
  std::string label;            //!< how the record is named, "" when it is gone
  std::string text;             //!< plain text
  bool is_private = false;      //!< `private`: the note's own flag
  bool record_private = false;  //!< the media item's private flag (false for other records)

  bool operator==(const NoteReportRow&) const = default;
};

//! One fact type of the catalogue.
struct FactTypeRow {
  std::string tag;                             //!< tag
  std::string name;                            //!< display name
  std::string fact_class;                      //!< `class`
  std::optional<std::string> sentence_format;  //!< sentence template

  bool operator==(const FactTypeRow&) const = default;
};

//! The parts that were asked for; an absent member was not.
struct ReportSupplement {
  std::optional<std::vector<SourceReportRow>> sources;     //!< "sources"
  std::optional<std::vector<MediaReportRow>> media;        //!< "media"
  std::optional<std::vector<Note>> notes;                  //!< "notes": notes of persons, couples, facts
  std::optional<std::vector<NoteReportRow>> record_notes;  //!< "notes": notes of the other records
  std::optional<std::vector<ChangeLogEntry>> changes;      //!< "changes", newest first
  std::optional<std::vector<FactTypeRow>> fact_types;      //!< "factTypes"

  bool operator==(const ReportSupplement&) const = default;
};

//! The parts named in `parts` (exact names "sources", "media", "notes",
//! "changes", "factTypes"; others ignored, repeats computed once), computed
//! in that fixed order. The first failure is the answer and nothing else:
//! the SQLite layer's text for this file's own statements, the store
//! error's display text for the store's listings.
[[nodiscard]] std::expected<ReportSupplement, std::string> build_report_supplement(TreeDocument& doc,
                                                                                   std::span<const std::string> parts);

//! The bibliography of a source: author, title, publisher name, publisher
//! location, publish date and call number, those that are not blank, as
//! stored, joined by ". ".
std::string source_bibliography(const MasterSource& source);

//! Writes {"kind","id","citation_id","private","page"}.
void write_json(json::Writer& writer, const CitationLinkRow& row);
//! Writes {"id","title","bibliography","repository","links"}.
void write_json(json::Writer& writer, const SourceReportRow& row);
//! Writes {"id","file_name","caption","description","date_text","guid","private","links"}.
void write_json(json::Writer& writer, const MediaReportRow& row);
//! Writes {"id","target_kind","target_id","label","text","private","record_private"}.
void write_json(json::Writer& writer, const NoteReportRow& row);
//! Writes {"tag","name","class","sentence_format"}.
void write_json(json::Writer& writer, const FactTypeRow& row);
//! Writes only the members that are present, in declaration order
//! ("factTypes" for fact_types); nothing asked gives {}.
void write_json(json::Writer& writer, const ReportSupplement& supplement);

}  // namespace qvl::store::tools
