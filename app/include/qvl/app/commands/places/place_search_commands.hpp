// The place commands of the place fields: suggestions while the user types
// (the tree's places, then countries of the built-in gazetteer), the
// offline gazetteer search, and the check of a typed place. Only the
// suggestions read the tree, and not for a blank query.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::app::commands {

//! Countries the suggestions add after the tree's places.
inline constexpr std::size_t place_country_suggestion_limit = 5;
//! Gazetteer candidates the offline search turns into rows.
inline constexpr std::size_t local_place_match_limit = 20;

//! One suggestion for a place field.
struct PlaceSuggestion {
  std::string name;                         //!< the suggested text
  std::string source;                       //!< "tree" or "gazetteer"
  std::optional<std::int64_t> id;           //!< the tree's place; none for a country
  std::optional<std::string> country_code;  //!< the country's code, when known

  bool operator==(const PlaceSuggestion&) const = default;
};

//! One match of the offline gazetteer search.
struct LocalPlaceMatch {
  std::string label;         //!< the gazetteer's label
  double latitude = 0;       //!< degrees north
  double longitude = 0;      //!< degrees east
  std::string country_code;  //!< ISO code
  bool exact = false;        //!< the label is that of the one exact candidate
  bool approximate = false;  //!< from the broader search over the query's parts

  bool operator==(const LocalPlaceMatch&) const = default;
};

//! The check of a typed place.
struct PlaceCheck {
  std::optional<std::string> normalized;    //!< the parts joined with ", "; none when refused
  std::optional<std::string> country_code;  //!< the country a part names, from the last part on
  std::optional<std::string> error;         //!< why the text is no place; none when it is one

  bool operator==(const PlaceCheck&) const = default;
};

//! Writes {"name","source","id","country_code"}.
void write_json(json::Writer& writer, const PlaceSuggestion& suggestion);
//! Writes {"label","latitude","longitude","country_code","exact","approximate"}.
void write_json(json::Writer& writer, const LocalPlaceMatch& match);
//! Writes {"normalized","country_code","error"}.
void write_json(json::Writer& writer, const PlaceCheck& check);

//! Up to 10 tree places whose name or display name holds the trimmed
//! query, then up to 5 gazetteer countries whose names are not already
//! listed (ASCII case ignored); a blank query answers [] without the tree.
[[nodiscard]] std::expected<std::vector<PlaceSuggestion>, std::string> place_suggestions(std::string query,
                                                                                         AppState& state);

//! The gazetteer's localities for the query (at most 20), or, when it has
//! none, the broader search's places (at most 5, marked approximate).
std::vector<LocalPlaceMatch> local_place_search(std::string query);

//! The typed text read as a place; never fails.
PlaceCheck place_check(std::string text);

}  // namespace qvl::app::commands
