// Citations (a reference into a master source) and their links to persons,
// couples and facts.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class Row;
class TreeDocument;

//! The input of a new citation.
struct CitationInput {
  std::int64_t master_source_id = 0;       //!< the source cited
  std::optional<std::string> page_number;  //!< where in the source
  std::optional<std::string> comment;      //!< free comment
  std::optional<bool> include_comment;     //!< absent stores 0
  std::optional<LinkTarget> target;        //!< record to link the citation to
  std::optional<std::int64_t> certainty;   //!< clamped to 0..3; absent is 0
};

//! One citation of a record.
struct Citation {
  std::int64_t id = 0;                             //!< citation id
  std::int64_t master_source_id = 0;               //!< source cited
  std::optional<std::string> master_source_title;  //!< null when the source row is missing
  std::optional<std::string> page_number;          //!< where in the source
  std::optional<std::string> comment;              //!< free comment
  std::optional<std::string> footnote;             //!< generated footnote text
  std::optional<std::string> abbreviated;          //!< generated short text
  bool include_comment = false;                    //!< show the comment in footnotes

  bool operator==(const Citation&) const = default;
};

//! Creates the citation and, when a target is given, its link (an existing
//! identical link stays); gives the new id. SQLite errors are returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_citation(TreeDocument& doc, const CitationInput& input);

//! The citations linked to a record, by citation id; the first unreadable
//! row is the error.
[[nodiscard]] std::expected<std::vector<Citation>, StoreError> citations_of_target(TreeDocument& doc,
                                                                                   core::TargetKind kind,
                                                                                   std::int64_t target_id);

//! Maps a row whose columns 0 to 7 are the citation's id, source id, source
//! title, page number, comment, footnote, abbreviated text and include
//! flag; a value of the wrong type is the access layer's error.
[[nodiscard]] std::expected<Citation, StoreError> citation_from_row(const Row& row);

//! Writes the eight members in declaration order; absent texts as null.
void write_json(json::Writer& writer, const Citation& citation);

//! Writes the eight members into the object being written, for records
//! that carry a citation's members inline.
void write_citation_members(json::Writer& writer, const Citation& citation);

}  // namespace qvl::store
