// Places of a tree: turning a typed place text into a place row (the one
// place where free text becomes a place record), reading a place row into
// the Place record, and naming a place.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/core/text_map.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One place row as the place views show it.
struct Place {
  std::int64_t id = 0;                       //!< 0 when unreadable
  std::string name;                          //!< the whole place text; empty when unreadable
  std::optional<std::string> display_name;   //!< its most local part
  std::optional<double> latitude;            //!< degrees
  std::optional<double> longitude;           //!< degrees
  std::vector<std::string> hierarchy;        //!< parts, most local first
  std::optional<std::string> country_code;   //!< ISO 3166-1 alpha-2, upper case
  std::vector<std::string> alternate_names;  //!< other names of the place

  bool operator==(const Place&) const = default;
};

//! Maps a row whose columns 0 to 7 are id, name, display_name, latitude,
//! longitude, hierarchy_json, country_code, alternate_names_json. Never
//! fails: an unreadable column gives its empty value, a JSON column that is
//! not an array of strings an empty list.
Place place_from_row(const Row& row);

//! The `name` of the place, or nothing when there is no such row; SQLite
//! errors are returned.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> place_name(TreeDocument& doc,
                                                                               std::int64_t place_id);

//! The id of the place whose name is the trimmed text, creating it (with
//! its display name, hierarchy and country code) when there is none;
//! nothing for a blank text. SQLite errors are returned.
[[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> get_or_create_place(TreeDocument& doc,
                                                                                         std::string_view text);

//! get_or_create_place for one write that names many places, such as
//! creating a group of persons with their facts: each distinct trimmed
//! text is looked up (or its place created) once, on its first use, so the
//! ids and rows are those of calling get_or_create_place every time. Only
//! sound while no place is renamed or removed, so it lives for one write,
//! or for a run of writes with no other place edits between them.
class PlaceResolver {
 public:
  explicit PlaceResolver(TreeDocument& doc) : doc_(doc) {}

  //! get_or_create_place(doc, text), asked of the tree once per trimmed
  //! text.
  [[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> get_or_create(std::string_view text);

 private:
  TreeDocument& doc_;
  core::TextMap<std::int64_t> ids_;  // trimmed name → place
};

//! Writes {"id","name","display_name","latitude","longitude","hierarchy",
//! "country_code","alternate_names"}.
void write_json(json::Writer& writer, const Place& place);

}  // namespace qvl::store
