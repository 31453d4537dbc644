// The records that use one citation or one media item: every link row of
// the item with the person it belongs to and a label of the linked record,
// for the usage lists of the record panels.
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

//! One record that uses an item.
struct UsageRow {
  std::string kind;                        //!< the link's target kind text
  std::int64_t id = 0;                     //!< the link's target id
  std::optional<std::int64_t> person_id;   //!< the person the linked record belongs to
  std::optional<std::string> person_name;  //!< that person's display name
  std::optional<std::string> fact_name;    //!< what the linked record is: fact type, "Source: …", "Citation: …"
  std::optional<std::int64_t> certainty;   //!< the citation link's certainty; none for media
  std::optional<std::string> fact_date;    //!< the linked fact's date text
  std::optional<std::string> fact_place;   //!< the linked fact's place name
  std::optional<std::string> person_sort_name;  //!< "Surname, Given" of the person's preferred name

  bool operator==(const UsageRow&) const = default;
};

//! Whose links a usage list walks: a fixed choice, never a table name
//! from outside.
enum class UsageLinks : std::uint8_t {
  Citation,  //!< `citation_link` by `citation_id`, with each link's certainty
  Media,     //!< `media_link` by `media_item_id`, certainty always none
};

//! The users of item `item_id`, ordered by the person's display name (rows
//! without a person first), then by the linked record's id. A linked
//! relationship, or a relationship's fact, belongs to its first partner (the
//! second when the first is missing). SQLite failures are returned.
[[nodiscard]] std::expected<std::vector<UsageRow>, StoreError> query_usage_rows(TreeDocument& doc, UsageLinks links,
                                                                                std::int64_t item_id);

//! Writes the nine members in declaration order; absent values as null.
void write_json(json::Writer& writer, const UsageRow& row);

}  // namespace qvl::store
