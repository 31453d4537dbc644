// What a researcher records about the copy a citation was taken from: the
// guidance (which version was consulted, on which website, when, and which
// original the copy cites) and the citation's extra, which bundles the
// guidance with the web address, whether to show it, and a reference note.
// Here are the two records, their one JSON form and the normal form an
// extra is stored in.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::core {

//! Which copy of a record was consulted. All four are plain texts, kept
//! unchecked; a guidance with four empty texts is still a guidance.
struct CitationGuidance {
  std::string consulted;  //!< "original", "image", "index", "transcription" or empty, as the editor writes it
  std::string website;    //!< name of the website holding the copy
  std::string accessed;   //!< date the copy was consulted ("YYYY-MM-DD" from the editor)
  std::string original;   //!< the original record the copy cites

  bool operator==(const CitationGuidance&) const = default;
};

//! A citation's extra; the default value is the empty extra every citation
//! without a stored one has.
struct CitationExtra {
  std::optional<CitationGuidance> guidance;   //!< the guidance, when recorded
  std::optional<std::string> web_address;     //!< web address of the cited copy
  bool include_web = false;                   //!< show the web address in the citation text
  std::optional<std::string> reference_note;  //!< free note kept with the reference

  bool operator==(const CitationExtra&) const = default;
};

//! The compact JSON of a guidance: its four texts in declaration order.
//! Never fails.
std::string serialize_citation_guidance(const CitationGuidance& guidance);

//! Reads a guidance: one object, members in any order, unknown ones
//! skipped, missing texts empty. Fails with the reader's text on a member
//! given twice, a value that is not a text (null included) or trailing text.
[[nodiscard]] std::expected<CitationGuidance, std::string> parse_citation_guidance_json(std::string_view text);

//! The compact JSON of an extra, every member in declaration order, absent
//! ones as null. Never fails.
std::string serialize_citation_extra(const CitationExtra& extra);

//! Reads an extra: as for the guidance; null means absent for `guidance`,
//! `web_address` and `reference_note`, a missing `include_web` is false.
//! Fails with the reader's text (null for `include_web` included).
[[nodiscard]] std::expected<CitationExtra, std::string> parse_citation_extra_json(std::string_view text);

//! The extra as it is stored: web address and reference note trimmed of
//! White_Space and dropped when nothing remains; guidance and flag as given.
CitationExtra normalized_citation_extra(CitationExtra extra);

//! Whether an extra holds nothing to store: no guidance, web address or
//! reference note and the flag off.
bool is_empty_citation_extra(const CitationExtra& extra);

//! Writes {"consulted","website","accessed","original"}.
void write_json(json::Writer& writer, const CitationGuidance& guidance);

//! Writes {"guidance","web_address","include_web","reference_note"}.
void write_json(json::Writer& writer, const CitationExtra& extra);

}  // namespace qvl::core
