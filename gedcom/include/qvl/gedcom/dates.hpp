// Dates of GEDCOM lines: what the DATE (and PHRASE) line of each version
// holds for a stored date text, and the tests other writers use.
#pragma once

#include "qvl/core/date.hpp"
#include "qvl/gedcom/line_writer.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvl::gedcom {

//! The GEDCOM 5.5.1 form of the date text, or nothing when it would not say
//! what the text says: the date parser gives a phrase, or the form drops a
//! word or a number of the text, moves one, or writes a day without a month.
std::optional<std::string> to_gedcom_date(std::string_view text);

//! The year that the digits after the slash of a double year ("1750/51",
//! "1799/00", "1750/1751") name: the following year, or nothing when they
//! name another one or are not 1 to 4 digits.
std::optional<std::int32_t> following_year(std::int32_t year, std::string_view digits);

//! Whether the text holds "@#D" or one of the words JULIAN, HEBREW,
//! FRENCH_R, GREGORIAN (upper case).
bool names_calendar(std::string_view text);

//! The date a stored text that already is a clean GEDCOM date reads as:
//! one that names no calendar, has no "(" and converts faithfully; nothing
//! for any other text. The date comes with the answer, as the caller would
//! read the text again for it.
std::optional<core::DateValue> clean_gedcom_date(std::string_view text);

//! The DATE value for the target version. In 5.5.1 a text that does not
//! convert comes back unchanged; in 7.0 the value is always a 7.0 date value,
//! empty where the text goes on the PHRASE line instead.
std::string gedcom_date_text(std::string_view text, bool gedcom7);

//! Writes the level-2 DATE line of an event and, for 7.0, the level-3
//! PHRASE line of a date text that ends in a parenthesis or says more than
//! a 7.0 date can.
void write_date_lines(GedcomLineWriter& w, std::string_view date);

//! Writes a kept 7.0 DATE line (one without continuation lines) and its
//! lines below: its value as a 7.0 date, with a PHRASE when the value says
//! more than a 7.0 date can and the line has no PHRASE of its own.
void write_kept_date_node(GedcomLineWriter& w, unsigned level, const Node& node);

//! The key under which kept and written dates count as the same date.
std::string date_match_key(std::optional<std::string_view> text);

}  // namespace qvl::gedcom
