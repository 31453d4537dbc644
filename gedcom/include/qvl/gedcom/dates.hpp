// Dates of GEDCOM lines: what the DATE (and PHRASE) line of each version
// holds for a stored date text, and the tests other writers use.
#pragma once

#include "qvl/gedcom/line_writer.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace qvl::gedcom {

//! The GEDCOM 5.5.1 form of the date text, or nothing when the date parser
//! gives a phrase or drops words the text has.
std::optional<std::string> to_gedcom_date(std::string_view text);

//! Whether the text holds "@#D" or one of the words JULIAN, HEBREW,
//! FRENCH_R, GREGORIAN (upper case).
bool names_calendar(std::string_view text);

//! Whether the stored text already is a clean GEDCOM date: names no
//! calendar, has no "(" and converts faithfully.
bool is_gedcom_date_text(std::string_view text);

//! The DATE value for the target version; text that does not convert comes
//! back unchanged.
std::string gedcom_date_text(std::string_view text, bool gedcom7);

//! Writes the level-2 DATE line of an event and, for 7.0, the level-3
//! PHRASE line of a date text that ends in a parenthesis.
void write_date_lines(GedcomLineWriter& w, std::string_view date);

//! The key under which kept and written dates count as the same date.
std::string date_match_key(std::optional<std::string_view> text);

}  // namespace qvl::gedcom
