// One name of a person and the two ways it is written out: the display text
// of lists and titles, and the value of a GEDCOM NAME line. The surname is
// held as it is written ("de Medici"); the particle it starts with, when an
// exchanged file named one, is kept beside the name (with its GEDCOM
// details), and the two functions at the end tell the surname proper
// ("Medici") it sorts and is exchanged under.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::core {

//! Whether a name is the person's primary name or one of the others.
enum class NameKind : std::uint8_t {
  Primary = 0,    //!< wire word "primary"
  Alternate = 1,  //!< wire word "alternate"
};

//! One name of a person. An empty part and an absent one are treated alike
//! by the writers below.
struct PersonName {
  std::optional<std::int64_t> id;       //!< row id of the stored name; absent before it is saved
  NameKind kind = NameKind::Primary;    //!< primary or alternate
  std::optional<std::string> given;     //!< given names
  std::optional<std::string> surname;   //!< surname
  std::optional<std::string> prefix;    //!< title or prefix shown before the given names
  std::optional<std::string> suffix;    //!< suffix such as a generation mark
  std::optional<std::string> nickname;  //!< nickname
  bool preferred = false;               //!< the person's preferred name

  bool operator==(const PersonName&) const = default;
};

//! The wire word of a name kind ("primary", "alternate").
std::string_view name_kind_word(NameKind kind);

//! Writes the JSON form of a name: id (left out when absent), kind, given,
//! surname, prefix, suffix, nickname (null when absent) and preferred.
void write_json(json::Writer& writer, const PersonName& name);

//! A fresh, preferred primary name from given names and surname, each trimmed
//! of white space and left out when nothing remains.
PersonName new_person_name(std::string_view given, std::string_view surname);

//! A full name as a person types it in one field, taken apart.
struct TypedName {
  std::string given;    //!< given names; empty when none
  std::string surname;  //!< surname with its particles ("de la Tour"); empty when none
  std::string suffix;   //!< what follows a surname between slashes ("Jr"); empty when none
};

//! Splits a typed full name. The GEDCOM form marks the surname between
//! slashes ("Jean /de la Fontaine/ Jr"); otherwise the last word is the
//! surname, together with the lower-case particles right before it
//! ("Marie Thérèse de la Tour" is filed under "de la Tour"), and a single
//! word is a given name. White space is collapsed.
TypedName split_typed_name(std::string_view text);

//! The text shown in lists and titles: prefix, given names, surname and
//! suffix joined by spaces; the nickname when none of those is there; else
//! the empty text.
std::string person_name_display(const PersonName& name);

//! Whether person_name_display gives the empty text, told without building
//! it: no part holds any text. A blank name is never stored.
bool person_name_is_blank(const PersonName& name);

//! The value of a GEDCOM NAME line ("John /Smith/ Jr"); empty for an empty
//! name. A suffix without a surname keeps the empty slashes before it
//! ("Cassandra // of Troy"), or a reader would take it for given names.
std::string gedcom_name_value(const PersonName& name);

//! The surname's particle when the surname starts with it and has more
//! after it; absent otherwise (a surname edited away from its particle).
std::optional<std::string_view> applied_surname_prefix(std::string_view surname, std::string_view particle);

//! The surname without its particle ("Medici" of "de Medici"), the part it
//! sorts under and GEDCOM's SURN; the whole surname when no particle
//! applies; empty without a surname.
std::string_view surname_proper(std::string_view surname, std::string_view particle);

}  // namespace qvl::core
