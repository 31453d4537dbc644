// Exporting the open tree as a GEDCOM 7.0 or 5.5.1 file: the tree's records
// become records of the document model one at a time (with the kept details
// the import stored, so unmapped lines travel back out), the privacy and
// scope options cut them down, and the writer turns each into text. The preview gives the same text and
// counts without writing a file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/writer.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! Which persons an export holds; in force only when `people` is not empty.
struct ExportScope {
  std::vector<std::int64_t> people;  //!< the chosen persons
  bool ancestors = false;            //!< add all their ancestors
  bool descendants = false;          //!< add all their descendants
  bool spouses = false;              //!< add the partners of the persons chosen so far
};

//! The choices of one export.
struct ExportOptions {
  ExportScope scope;                         //!< which persons
  bool privatize_living = false;             //!< mask persons presumed living
  bool exclude_private = false;              //!< leave out records, links, notes and media descriptions marked private
  bool include_notes = true;                 //!< false: no notes
  bool include_sources = true;               //!< false: no citations, sources, repositories
  bool include_media = true;                 //!< false: no media
  std::optional<std::int32_t> current_year;  //!< year "living" is judged against; absent: this UTC year
  bool gedcom7 = true;                       //!< GEDCOM 7.0, else 5.5.1
};

//! What an export wrote (or a preview would write).
struct ExportSummary {
  std::uint64_t individuals = 0;      //!< INDI records written
  std::uint64_t families = 0;         //!< FAM records written
  std::uint64_t sources = 0;          //!< SOUR records written
  std::string path;                   //!< the file written; empty for a preview
  std::vector<std::string> warnings;  //!< findings of the collection and the writer
};

//! A preview: the summary and the text an export with the same options
//! writes, before its media references are fitted to the new file's
//! folder (so the two are equal wherever no reference changes).
struct ExportPreview {
  ExportSummary summary;                     //!< counts and the collection's warnings
  std::string text;                          //!< the file's text
  std::vector<std::string> writer_warnings;  //!< what the writer found; an export adds them to its summary
};

//! The year of a free date text (its upper end for ranges and before
//! dates), from 100 to 9999; nothing for after dates, phrases and texts
//! that hold no year.
std::optional<std::int32_t> date_text_year(std::string_view text);

//! One fact as the living test sees it.
struct LivingFact {
  std::string tag;                       //!< fact tag
  std::optional<std::string> date_text;  //!< its date text
};

//! Whether a person with these facts is presumed living: no DEAT, BURI,
//! CREM or PROB, and no BIRT, CHR or BAPM year 100 or more years ago.
bool presumed_living(const std::vector<LivingFact>& facts, std::int32_t current_year);

//! The text and counts an export with these options would write.
[[nodiscard]] std::expected<ExportPreview, std::string> preview_gedcom_export(store::TreeDocument& doc,
                                                                              const ExportOptions& options);

//! Writes the export to `path`, which must not exist: media references are
//! made relative to the new file's folder where they lie inside it, the
//! text goes to a temporary file beside it, is flushed to disk, then moved
//! into place without ever replacing a file. Fails with the destination
//! refusals, the collection's error, a folder's system text, "cannot write
//! in {folder}: {reason}" or "writing {path} failed: {reason}"; nothing is
//! left behind then.
[[nodiscard]] std::expected<ExportSummary, std::string> export_gedcom_file(store::TreeDocument& doc,
                                                                           const std::string& path,
                                                                           const ExportOptions& options);

//! Rewrites the file references of these media objects for a file written
//! into the export folder (given canonical and absolute): web addresses,
//! "mailto:" and Windows drive or backslash-rooted paths stay as they are;
//! a relative reference is first taken from the tree's folder (left as it
//! is without one); a path inside the export folder becomes relative to
//! it, any other the whole path, always with "/" separators.
void relocate_media_paths(const std::optional<std::filesystem::path>& tree_folder,
                          const std::filesystem::path& canonical_export_folder,
                          const std::filesystem::path& absolute_export_folder,
                          std::vector<gedcom::GMediaObject>& media);

//! The writer's warnings, then one naming the extension tags that a 7.0
//! file cannot declare, when there are any.
std::vector<std::string> undeclared_tags_warning(const gedcom::GedcomWriteOutput& output);

}  // namespace qvl::migrate
