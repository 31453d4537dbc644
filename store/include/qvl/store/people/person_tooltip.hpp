// The short summary of one person shown when the pointer rests on it: name,
// birth, first spouse with the marriage, and death.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! The tooltip of one person; absent texts are shown as nothing.
struct PersonTooltip {
  std::string name;                           //!< display name as stored; empty when none
  std::optional<std::string> birth_date;      //!< date text of the first BIRT fact
  std::optional<std::string> birth_place;     //!< place name of that fact
  std::optional<std::string> marriage_date;   //!< marriage of the first spouse in the person's order
  std::optional<std::string> marriage_place;  //!< place of that marriage
  std::optional<std::string> spouse;          //!< name of that spouse
  std::optional<std::string> death_date;      //!< date text of the first DEAT fact
  std::optional<std::string> death_place;     //!< place name of that fact

  bool operator==(const PersonTooltip&) const = default;
};

//! (date text, place name) of the person's first fact with `tag`; each is
//! none when missing, empty or blank. SQLite errors are returned.
[[nodiscard]] std::expected<std::pair<std::optional<std::string>, std::optional<std::string>>, StoreError>
person_fact_date_place(TreeDocument& doc, std::int64_t person_id, std::string_view tag);

//! The person's tooltip; "person not found" when there is no such person,
//! other read errors as they are.
[[nodiscard]] std::expected<PersonTooltip, StoreError> person_tooltip_info(TreeDocument& doc, std::int64_t person_id);

//! Writes {"name","birth_date","birth_place","marriage_date",
//! "marriage_place","spouse","death_date","death_place"}; absent as null.
void write_json(json::Writer& writer, const PersonTooltip& tooltip);

}  // namespace qvl::store
