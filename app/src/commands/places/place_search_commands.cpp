// The place-field command bodies over the tree's place search and the
// built-in gazetteer.
#include "qvl/app/commands/places/place_search_commands.hpp"

#include <algorithm>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/core/countries.hpp"
#include "qvl/core/gazetteer_search.hpp"
#include "qvl/core/place_text.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/tools/place_source_search.hpp"

namespace qvl::app::commands {

namespace {

LocalPlaceMatch match_of(const core::GazetteerPlace& place, bool exact, bool approximate) {
  return LocalPlaceMatch{std::string(place.label),        place.latitude, place.longitude,
                         std::string(place.country_code), exact,          approximate};
}

}  // namespace

void write_json(json::Writer& writer, const PlaceSuggestion& suggestion) {
  writer.begin_object();
  writer.member("name", suggestion.name);
  writer.member("source", suggestion.source);
  writer.member("id", suggestion.id);
  writer.member("country_code", suggestion.country_code);
  writer.end_object();
}

void write_json(json::Writer& writer, const LocalPlaceMatch& match) {
  writer.begin_object();
  writer.member("label", match.label);
  writer.member("latitude", match.latitude);
  writer.member("longitude", match.longitude);
  writer.member("country_code", match.country_code);
  writer.member("exact", match.exact);
  writer.member("approximate", match.approximate);
  writer.end_object();
}

void write_json(json::Writer& writer, const PlaceCheck& check) {
  writer.begin_object();
  writer.member("normalized", check.normalized);
  writer.member("country_code", check.country_code);
  writer.member("error", check.error);
  writer.end_object();
}

std::expected<std::vector<PlaceSuggestion>, std::string> place_suggestions(std::string query, AppState& state) {
  const std::string_view text = core::trim_white_space(query);
  if (text.empty()) return std::vector<PlaceSuggestion>{};
  QVL_TRY(places, read_open_tree(state, [&](store::TreeDocument& doc) {
            return store::tools::place_suggestion_rows(doc, text, store::tools::place_suggestion_limit);
          }));
  std::vector<PlaceSuggestion> out;
  for (store::Place& place : places)
    out.push_back({std::move(place.name), "tree", place.id, std::move(place.country_code)});
  // The countries are asked for after the tree is released.
  for (const core::CountryEntry* country : core::suggest_countries(text, place_country_suggestion_limit)) {
    const bool listed = std::any_of(
        out.begin(), out.end(), [&](const PlaceSuggestion& s) { return core::ascii_iequals(s.name, country->name); });
    if (!listed) out.push_back({std::string(country->name), "gazetteer", std::nullopt, std::string(country->code)});
  }
  return out;
}

std::vector<LocalPlaceMatch> local_place_search(std::string query) {
  const std::vector<core::GazetteerHit> hits = core::gazetteer_match(query);
  std::vector<LocalPlaceMatch> out;
  // A name that is a country or a first-level division ("England",
  // "Russia") means that area, whatever towns abroad share the name: the
  // area comes first as the exact match and the towns stay as alternatives.
  // A name that stands for other areas too ("Georgia", "Suffolk") leaves
  // every town unmarked and offers those areas after them.
  const core::GazetteerPlace* area = core::whole_text_area(query);
  const bool other_areas = area == nullptr && core::names_area(query);
  if (area != nullptr) out.push_back(match_of(*area, true, false));
  if (!hits.empty()) {
    // Only a single exact candidate names the exact label; two or more
    // leave every row unmarked.
    const auto exact_count = std::count_if(
        hits.begin(), hits.end(), [](const core::GazetteerHit& hit) { return hit.status == core::MatchStatus::Exact; });
    std::optional<std::string_view> exact_label;
    if (exact_count == 1 && area == nullptr && !other_areas)
      exact_label = std::find_if(hits.begin(), hits.end(), [](const core::GazetteerHit& hit) {
                      return hit.status == core::MatchStatus::Exact;
                    })->place->label;
    for (std::size_t i = 0; i < hits.size() && out.size() < local_place_match_limit; ++i)
      out.push_back(match_of(*hits[i].place, exact_label && hits[i].place->label == *exact_label, false));
    if (other_areas) {
      for (const core::GazetteerPlace& place : core::gazetteer_search(query))
        out.push_back(match_of(place, false, true));
    }
    return out;
  }
  if (area != nullptr) return out;
  for (const core::GazetteerPlace& place : core::gazetteer_search(query)) out.push_back(match_of(place, false, true));
  return out;
}

PlaceCheck place_check(std::string text) {
  auto parts = core::parse_place_input(text);
  if (!parts) return PlaceCheck{std::nullopt, std::nullopt, std::move(parts.error())};
  PlaceCheck check;
  std::string joined;
  for (const std::string& part : *parts) {
    if (!joined.empty()) joined += ", ";
    joined += part;
  }
  check.normalized = std::move(joined);
  if (const core::CountryEntry* country = core::place_parts_country(*parts))
    check.country_code = std::string(country->code);
  return check;
}

}  // namespace qvl::app::commands
