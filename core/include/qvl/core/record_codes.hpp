// The small codes every layer shares: a person's sex and the kind of record
// that a note, link, medium, task or citation is attached to. Each has one
// stored spelling and one wire word; readers of stored or typed text turn it
// back into the code here and nowhere else.
#pragma once

#include <cstdint>
#include <string_view>

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::core {

//! A person's sex. Stored in the tree as one letter, carried on the wire as
//! a word.
enum class Sex : std::uint8_t {
  Unknown = 0,  //!< letter "U"
  Male = 1,     //!< letter "M"
  Female = 2,   //!< letter "F"
  Other = 3,    //!< letter "O"
};

//! The kind of record something is attached to. Its text is both the stored
//! and the wire form.
enum class TargetKind : std::uint8_t {
  Person = 0,
  Relationship = 1,
  Fact = 2,
  MasterSource = 3,
  Citation = 4,
  Repository = 5,
  MediaItem = 6,
  Place = 7,
  NoKind = 255,  //!< only ever the result of reading a text that names no kind; never stored
};

//! Reads a stored sex letter: trimmed, fully upper-cased, then "U", "?" or
//! nothing is Unknown, "M" Male, "F" Female and every other text Other.
Sex parse_sex_letter(std::string_view text);

//! The one-letter stored form of a sex ("U", "M", "F", "O").
std::string_view sex_letter(Sex sex);

//! The wire word of a sex ("Unknown", "Male", "Female", "Other").
std::string_view sex_word(Sex sex);

//! The kind whose text is exactly this text (case-sensitive, untrimmed), or
//! TargetKind::NoKind when it names none.
TargetKind parse_target_kind(std::string_view text);

//! Writes a sex as its wire word.
void write_json(json::Writer& writer, Sex sex);

//! The stored and wire text of a kind ("person", …, "place"); the empty text
//! for TargetKind::NoKind.
std::string_view target_kind_text(TargetKind kind);

//! Writes a kind as its text.
void write_json(json::Writer& writer, TargetKind kind);

}  // namespace qvl::core
