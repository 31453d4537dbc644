// One record of the offline gazetteer: a locality, a division or a country,
// with its display label and modern position. Records never own their texts:
// they point into the embedded locality data or into the label storage of
// the index that holds them, and stay valid as long as that index does.
#pragma once

#include <string_view>

namespace qvl::core {

//! One gazetteer record; read-only once built.
struct GazetteerPlace {
  std::string_view label;         //!< "Name, Division, Country": most specific first, country last
  std::string_view country_code;  //!< ISO 3166 alpha-2
  std::string_view alternates;    //!< alternate names separated by '|'; empty for divisions and countries
  double latitude = 0;            //!< degrees, north positive
  double longitude = 0;           //!< degrees, east positive
};

//! The record's name: its label up to the first comma (all of it without one).
std::string_view gazetteer_place_name(const GazetteerPlace& place);

}  // namespace qvl::core
