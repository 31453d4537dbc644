// The date value grammar of GEDCOM 7.0, so nothing leaves on a 7.0 DATE line
// that another program could not read as a date.
#pragma once

#include <string_view>

namespace qvl::gedcom {

//! Whether the text is a 7.0 date value: empty, a date, a range or period of
//! dates, or an approximated date, each date with a year, single spaces
//! between its words, the months and era its calendar has, and a day that
//! its month can hold.
bool is_gedcom7_date_value(std::string_view text);

}  // namespace qvl::gedcom
