// The GEDCOM writer: one document model into the text of a GEDCOM 7.0 or
// 5.5.1 file. Pass 1 writes the header, the submitter and every record; pass
// 2 takes those lines as written, links inline notes to shared notes of the
// same text, drops pointers to records that are not in the file, declares
// the extension tags (7.0) and writes the result. A large file's persons and
// families can be handed over one at a time: each is written as text at
// once, so the whole tree is never held as records.
#pragma once

#include "qvl/gedcom/document.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
  std::string failure;                       //!< why no text could be given (the system's text); empty when it was
};

//! Where a streamed file's written persons and families wait on disk while
//! the rest of them are still being made: in unnamed files in `folder`,
//! parked whenever the text in memory reaches `threshold` bytes. With an
//! empty folder they stay in memory.
struct LineSpill {
  std::filesystem::path folder;                   //!< a folder on disk; empty: none
  std::size_t threshold = std::size_t{16} << 20;  //!< bytes of text held before they are parked
};

//! Takes a finished file's text piece by piece, in file order, so that a
//! large file need not be held whole a second time to be written out.
using TextSink = std::function<void(std::string_view)>;

//! Whether one of the persons or families a streamed write is handed, or a
//! media object they link, has this identifier (bare, as records hold it).
using StreamedXrefs = std::function<bool(std::string_view)>;

//! Writes a GEDCOM file whose persons and families are handed over one at a
//! time, all persons before all families, and whose other records are held
//! as a document. Each person or family is written as text as soon as it is
//! handed over. Its identifier must be set, and each complete media object
//! it links must carry its own identifier: the shared OBJE records are
//! settled only when the file is finished.
class GedcomStreamWriter {
 public:
  //! Starts a file with these other records (persons and families among
  //! them are not written); `streamed` tells which identifiers the records
  //! still to come take; `expected_records` sizes the text; `spill` says
  //! where the written records may wait until the file is finished.
  GedcomStreamWriter(GedcomDocument other_records, const GedcomHeaderInfo& header, StreamedXrefs streamed,
                     std::size_t expected_records, LineSpill spill = {});
  ~GedcomStreamWriter();
  GedcomStreamWriter(const GedcomStreamWriter&) = delete;
  GedcomStreamWriter& operator=(const GedcomStreamWriter&) = delete;

  //! The other records; until the file is finished, records may be left
  //! out of them (none added).
  GedcomDocument& other_records();

  //! Writes one INDI record; no family may have been handed over before.
  void write_individual(GIndividual person);

  //! Writes one FAM record.
  void write_family(GFamily family);

  //! The other records, the records handed over and the trailer as a
  //! complete file; the writer is spent. When records parked on disk
  //! cannot be read back, the output has no text and says why.
  GedcomWriteOutput finish();

  //! The same file handed to `sink` instead of returned; the output's text
  //! stays empty.
  GedcomWriteOutput finish(const TextSink& sink);

 private:
  GedcomWriteOutput finish_into(const TextSink* sink);

  struct State;
  std::unique_ptr<State> state_;
};

//! Writes the document as a complete GEDCOM file. Has no failure: missing
//! optional values only leave their lines out. The writer prepares its own
//! copy of the document; a caller done with it can move it in.
GedcomWriteOutput write_gedcom(GedcomDocument document, const GedcomHeaderInfo& header);

}  // namespace qvl::gedcom
