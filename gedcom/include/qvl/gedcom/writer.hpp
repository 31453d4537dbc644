// The GEDCOM writer: one document model into the text of a GEDCOM 7.0 or
// 5.5.1 file. Pass 1 writes the header, the submitter and every record; pass
// 2 takes those lines as written, links inline notes to shared notes of the
// same text, drops pointers to records that are not in the file, declares
// the extension tags (7.0) and writes the result.
#pragma once

#include "qvl/gedcom/document.hpp"

#include <string>
#include <vector>

namespace qvl::gedcom {

//! The user's submitter details; every member may be empty.
struct Submitter {
  std::string name;     //!< the submitter's name
  std::string address;  //!< postal address, lines separated by line feeds
  std::string phone;    //!< phone number
  std::string email;    //!< e-mail address
};

//! The header values given to the writer.
struct GedcomHeaderInfo {
  std::string product_name;     //!< display name: HEAD.SOUR (as identifier) and SOUR.NAME
  std::string product_version;  //!< HEAD.SOUR.VERS
  Submitter submitter;          //!< the SUBM record
  bool gedcom7 = true;          //!< GEDCOM 7.0 when true, 5.5.1 otherwise
};

//! The written file and what the 7.0 schema could not settle.
struct GedcomWriteOutput {
  std::string text;                          //!< UTF-8, LF line ends, "0 HEAD" first, "0 TRLR" last
  std::vector<std::string> undeclared_tags;  //!< 7.0: extension tags without a declaration, in byte order
  std::vector<std::string> warnings;         //!< 7.0: messages about kept schema lines
};

//! Writes the document as a complete GEDCOM file. Has no failure: missing
//! optional values only leave their lines out. The writer prepares its own
//! copy of the document; a caller done with it can move it in.
GedcomWriteOutput write_gedcom(GedcomDocument document, const GedcomHeaderInfo& header);

}  // namespace qvl::gedcom
