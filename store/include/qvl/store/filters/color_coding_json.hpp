// The JSON descriptions and writers of the colour-code and colour-mark
// records, for the commands that exchange them with the front end. Kept
// apart from color_coding.hpp so that users of the plain records do not
// pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/filters/color_coding.hpp"
#include "qvl/store/filters/color_marks.hpp"

namespace qvl::store {

//! {personId, scheme, colors, includeDescendants}.
void write_json(json::Writer& w, const ColorCode& code);
//! {before, personId, name, after, own, persons}.
void write_json(json::Writer& w, const ColorMarkReason& reason);
//! {color, reasons}.
void write_json(json::Writer& w, const ColorMark& mark);
//! {id, marks}.
void write_json(json::Writer& w, const PersonColorMarks& marks);

}  // namespace qvl::store

namespace qvl::json {

template <>
struct Describe<store::Scheme> {
  static const Enumeration<store::Scheme>& enumeration();
};
template <>
struct Describe<store::ColorCode> {
  static const Record<store::ColorCode>& record();
};

}  // namespace qvl::json
