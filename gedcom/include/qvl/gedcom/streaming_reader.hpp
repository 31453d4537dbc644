// Reading a large file without ever holding all of it. Persons and families
// are most of a file, and each becomes a large part of the document; this
// reader keeps every other record from a first pass over the lexed records,
// and reads the persons and families one at a time on later passes over the
// same text, as the import writes them. The records read are those
// read_gedcom_document gives: shared notes, which may come after the records
// that use them, are all known before the first person or family is read.
#pragma once

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/lexer.hpp"

#include <memory>
#include <string>
#include <vector>

namespace qvl::gedcom {

class StreamingReader {
 public:
  StreamingReader();
  ~StreamingReader();
  StreamingReader(const StreamingReader&) = delete;
  StreamingReader& operator=(const StreamingReader&) = delete;

  //! Whether a record is a person (INDI) or a family (FAM), which later
  //! passes read.
  static bool is_person(const Node& record);
  static bool is_family(const Node& record);

  //! First pass: one record, in file order. The lines of a person or family
  //! are dropped once the records they name are noted; any other record is
  //! kept.
  void take_record(Node&& record);

  //! After the first pass: the document of every record but the persons and
  //! families (both lists empty), from the header and problems the pass gave.
  GedcomDocument finish(ParsedGedcom&& header_and_problems);

  //! The identifier of each person / family of the first pass, bare, in
  //! file order (empty for a record without one).
  const std::vector<std::string>& person_xrefs() const;
  const std::vector<std::string>& family_xrefs() const;

  //! Later passes, after finish: one record, read as read_gedcom_document
  //! reads it.
  GIndividual read_person(Node&& record) const;
  GFamily read_family(Node&& record) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qvl::gedcom
