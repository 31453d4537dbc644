// Reading persons, families and their fact lines (internal to the reader).
#pragma once

#include "qvl/gedcom/reader.hpp"

#include <string>
#include <unordered_map>

namespace qvl::gedcom {

//! A shared note's text and privacy, by bare identifier.
struct SharedNote {
  std::string text;         //!< the note's text
  bool is_private = false;  //!< the note record is marked private
};
using SharedNoteTable = std::unordered_map<std::string, SharedNote>;

//! One fact line of a person or family.
GEvent read_gedcom_event(const Node& line);

//! One prepared INDI record, read into a fresh (default) person.
void read_individual(const Node& record, const SharedNoteTable& shared_notes, GIndividual& person);

//! One prepared FAM record, read into a fresh (default) family.
void read_family(const Node& record, GFamily& family);

}  // namespace qvl::gedcom
