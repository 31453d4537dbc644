// The reading description of a place sent back by the place editor: `id`
// and `name` are required; the display name and coordinates may be null
// or absent; the two lists and the country code may be left out (an
// array form may stop after the longitude). Kept apart from place.hpp so
// that users of the plain record do not pull in the JSON reader.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/places/place.hpp"

namespace qvl::json {

template <>
struct Describe<store::Place> {
  static const Record<store::Place>& record();
};

}  // namespace qvl::json
