// The numbers and words of a date text in the order they were written, so a
// converted date can be held against the text it came from: a conversion
// that drops, moves or changes a number, or drops a word, is no conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::gedcom {

//! What a date text says, piece by piece. Numeric dates ("25.12.1850",
//! "1850-03-15") count as their day and year with the month as a word, and a
//! double year ("1750/51") as both of its years, so the GEDCOM form of the
//! same date has the same pieces.
struct DatePieces {
  std::vector<std::int64_t> numbers;  //!< the numbers' values, in text order
  std::vector<std::string> words;     //!< the words, as the date keyword or month they stand for
  bool readable = true;               //!< false when a number is too long or a slash names no double year
};

//! The pieces of a date text (a stored text or a GEDCOM date value).
DatePieces date_pieces(std::string_view text);

//! Whether every piece of the text reads: date_pieces(text).readable,
//! found without making the pieces.
bool date_pieces_readable(std::string_view text);

//! Whether `converted` says everything `text` says: the same numbers in the
//! same order, and every word of the text among the converted words in order
//! (a conversion may add the words of a range it read from a dash).
bool keeps_every_piece(const DatePieces& text, const DatePieces& converted);

}  // namespace qvl::gedcom
