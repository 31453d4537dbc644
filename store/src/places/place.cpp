// Place rows from typed place texts, and the Place record.
#include "qvl/store/places/place.hpp"
#include "qvl/json/writer.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/countries.hpp"
#include "qvl/core/place_text.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/places/place_json.hpp"

namespace qvl::store {
namespace {

// Turns typed place texts into rows of place and reads such rows back as Place records. The
// trimmed text is the key: get_or_create_place looks it up by name and inserts a row only when
// none is found, and PlaceResolver puts a map in front to spare repeated queries. Lists are stored
// as JSON text, which place_from_row decodes through string_array; unreadable text gives an empty
// list, not an error.
std::vector<std::string> string_array(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
  if (!value.is_array()) return out;
  for (const nlohmann::json& item : value) {
    // One item of another type discards the whole list: ["Paris", 7] gives an empty list, not one
    // with Paris.
    if (!item.is_string()) return {};
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

// Reads by position, so a query must select id, name, display name, latitude, longitude,
// hierarchy, country code and alternate names in this order. There is no way to report an error: a
// column that cannot be read becomes 0, empty or nullopt.
Place place_from_row(const Row& row) {
  Place place;
  place.id = row.get_i64(0).value_or(0);
  place.name = row.get_text(1).value_or("");
  place.display_name = row.get_optional_text(2).value_or(std::nullopt);
  place.latitude = row.get_optional_f64(3).value_or(std::nullopt);
  place.longitude = row.get_optional_f64(4).value_or(std::nullopt);
  place.hierarchy = string_array(row.get_optional_text(5).value_or(std::nullopt));
  place.country_code = row.get_optional_text(6).value_or(std::nullopt);
  place.alternate_names = string_array(row.get_optional_text(7).value_or(std::nullopt));
  return place;
}

std::expected<std::optional<std::string>, StoreError> place_name(TreeDocument& doc, std::int64_t place_id) {
  auto name = query_first_row<std::string>(doc, "SELECT name FROM place WHERE id=?1", {place_id},
                                           [](const Row& row) { return row.get_text(0); });
  // Only a failed query is an error; an id without a row comes back as nullopt.
  if (!name) return std::unexpected(name.error());
  return std::move(*name);
}

std::expected<std::optional<std::int64_t>, StoreError> get_or_create_place(TreeDocument& doc, std::string_view text) {
  std::string name(core::trim_white_space(text));
  // Blank text names no place, so it gives nullopt and creates no row.
  if (name.empty()) return std::optional<std::int64_t>{};
  QVL_TRY(existing, query_first_row<std::int64_t>(doc, "SELECT id FROM place WHERE name=?1", {name},
                                                  [](const Row& row) { return row.get_i64(0); }));
  if (existing) return existing;

  auto parsed = core::parse_place_input(name);
  // Text the parser rejects is kept as a single part, which also gives parts.front() below
  // something to read. With the parts Lyon and France, display_name is Lyon and hierarchy_json is
  // ["Lyon","France"].
  std::vector<std::string> parts =
      parsed ? std::move(*parsed) : std::vector<std::string>{core::collapse_white_space(name)};
  std::optional<std::string> country_code;
  if (const core::CountryEntry* country = core::place_parts_country(parts)) country_code = std::string(country->code);
  nlohmann::json hierarchy = parts;
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO place(name, display_name, hierarchy_json, country_code) "
                        "VALUES(?1,?2,?3,?4)",
                        {name, parts.front(), hierarchy.dump(), country_code}));
  return std::optional<std::int64_t>(doc.last_insert_rowid());
}

std::expected<std::optional<std::int64_t>, StoreError> PlaceResolver::get_or_create(std::string_view text) {
  std::string_view name = core::trim_white_space(text);
  if (name.empty()) return std::optional<std::int64_t>{};
  // Known names are answered without a query, so the ids stay right only while the rows behind
  // them are neither deleted nor renamed.
  if (auto known = ids_.find(name); known != ids_.end()) return std::optional<std::int64_t>(known->second);
  QVL_TRY(id, get_or_create_place(doc_, name));
  // The dereference holds because name is not blank here, and blank text is the only case in which
  // get_or_create_place succeeds without an id. A failed call has already returned, so errors are
  // not remembered.
  ids_.emplace(std::string(name), *id);
  return id;
}

void write_json(json::Writer& writer, const Place& place) {
  writer.begin_object();
  writer.member("id", place.id);
  writer.member("name", place.name);
  writer.member("display_name", place.display_name);
  writer.member("latitude", place.latitude);
  writer.member("longitude", place.longitude);
  writer.member("hierarchy", place.hierarchy);
  writer.member("country_code", place.country_code);
  writer.member("alternate_names", place.alternate_names);
  writer.end_object();
}

}  // namespace qvl::store

namespace qvl::json {

const Record<store::Place>& Describe<store::Place>::record() {
  using store::Place;
  // Built once, on the first call, and shared afterwards. The keys are the same eight that
  // write_json writes, so a renamed or added field has to be changed in both places.
  static const Record<Place> r{"Place",
                               {
                                   required<&Place::id>("id"),
                                   required<&Place::name>("name"),
                                   optional<&Place::display_name>("display_name"),
                                   optional<&Place::latitude>("latitude"),
                                   optional<&Place::longitude>("longitude"),
                                   defaulted<&Place::hierarchy>("hierarchy"),
                                   defaulted<&Place::country_code>("country_code"),
                                   defaulted<&Place::alternate_names>("alternate_names"),
                               }};
  return r;
}

}  // namespace qvl::json
