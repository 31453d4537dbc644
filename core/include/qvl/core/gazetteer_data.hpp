// The locality data compiled into the program: the seed places and the two
// tab-separated texts (Natural Earth populated places and the GeoNames
// cities500 extract) that the gazetteer index is built from. Nothing is read
// from disk: the texts are embedded by the build (tools/gazetteer).
#pragma once

#include <span>
#include <string_view>

#include "qvl/core/gazetteer_place.hpp"

namespace qvl::core {

//! The 21 seed places, the first place records of every gazetteer index.
std::span<const GazetteerPlace> seed_places();

//! The embedded Natural Earth text: comment lines, then one locality per
//! line (label, latitude, longitude, country code, alternates).
std::string_view natural_earth_text();

//! The embedded GeoNames text: comment lines, the area rows ("=" code,
//! first-level division, second-level division, alternates), then one
//! locality per line (name, latitude, longitude, area number, alternates).
std::string_view geonames_text();

}  // namespace qvl::core
