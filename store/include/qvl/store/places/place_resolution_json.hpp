// How the rows a place-resolution apply takes back are read from the
// command's JSON: `id`, `original`, `verified`, `note`, `current` and
// `version` are required; the proposed values may be null or absent;
// `online` and `replace_location` default to false. Kept apart from
// place_resolution.hpp so that users of the plain records do not pull in
// the JSON reader.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/places/place_resolution.hpp"

namespace qvl::json {

template <>
struct Describe<store::places::CurrentGeography> {
  static const Record<store::places::CurrentGeography>& record();
};
template <>
struct Describe<store::places::Resolution> {
  static const Record<store::places::Resolution>& record();
};

}  // namespace qvl::json
