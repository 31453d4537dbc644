// Where a record is used, as the usage lists of the media, citation and
// place views show it: one row per linking record (or per fact on a
// place, places/place_merges.hpp), with the person it belongs to and what
// the record is.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One use of a record.
struct UsageRow {
  std::string kind;                             //!< the using record's kind ("fact" for a place's uses)
  std::int64_t id = 0;                          //!< the using record
  std::optional<std::int64_t> person_id;        //!< the person it belongs to
  std::optional<std::string> person_name;       //!< that person's display name
  std::optional<std::string> fact_name;         //!< what the using record is
  std::optional<std::int64_t> certainty;        //!< a citation link's certainty
  std::optional<std::string> fact_date;         //!< the fact's date text
  std::optional<std::string> fact_place;        //!< the name of the fact's place
  std::optional<std::string> person_sort_name;  //!< "Surname, Given" of the person's preferred name

  bool operator==(const UsageRow&) const = default;
};

//! Writes the members of UsageRow in declaration order.
void write_json(json::Writer& writer, const UsageRow& row);

//! The link tables whose uses are listed.
enum class UsageLinks : std::uint8_t {
  Media,     //!< media_link rows of a media item
  Citation,  //!< citation_link rows of a citation, with their certainty
};

//! The records that link item `item_id`, ordered by the person's display
//! name (rows without a person first), then by the linking record's id.
//! The person of a row is the linked person, the person of a linked fact,
//! or a couple's first partner (else its second). SQLite errors are
//! returned.
[[nodiscard]] std::expected<std::vector<UsageRow>, StoreError> query_usage_rows(TreeDocument& doc, UsageLinks links,
                                                                                std::int64_t item_id);

}  // namespace qvl::store
