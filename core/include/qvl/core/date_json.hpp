// The JSON forms of dates and of the date tools' answers, as command results
// carry them. A DateValue travels with its structure and its ready-made
// display text; its kind is externally tagged ({"Exact": part}, …). These
// forms are only written: dates come back from the front end as text, and
// only the calculator's direction is read.
//
// Each writer is `write_json`, found by argument-dependent lookup, so the
// values can be handed straight to qvl::json::Writer::value or member.
#pragma once

#include "qvl/core/date.hpp"
#include "qvl/core/date_calc.hpp"
#include "qvl/core/date_entry.hpp"
#include "qvl/json/record.hpp"

#include <string_view>

namespace qvl::json {
class Writer;
}

namespace qvl::core {

//! The wire name of a calendar ("Gregorian", …, "FrenchRepublican", "Unknown").
std::string_view calendar_name(Calendar calendar);

//! The wire name of a modifier ("None", "About", "Calculated", …).
std::string_view date_modifier_name(DateModifier modifier);

//! Writes the calendar's name.
void write_json(json::Writer& writer, Calendar calendar);

//! Writes the modifier's name.
void write_json(json::Writer& writer, DateModifier modifier);

//! Writes {"year","month","day","bc","dual_year","calendar"}, absent members as null.
void write_json(json::Writer& writer, const DatePart& part);

//! Writes {"modifier","kind","phrase","display"}; display is format_date
//! with the display month names.
void write_json(json::Writer& writer, const DateValue& value);

//! Writes {"normalized","error","notes"}.
void write_json(json::Writer& writer, const DateCheck& check);

//! Writes {"years","months","days"}.
void write_json(json::Writer& writer, const AgeParts& span);

//! Writes {"range","estimate","exact"}.
void write_json(json::Writer& writer, const DateFromAge& answer);

//! Writes {"exact","approximate","reversed","nominal","min","max","from","to","text"}.
void write_json(json::Writer& writer, const DateDifference& answer);

}  // namespace qvl::core

namespace qvl::json {

//! "birth", "event".
template <>
struct Describe<core::AgeDirection> {
  static const Enumeration<core::AgeDirection>& enumeration();
};

}  // namespace qvl::json
