// Unpacking a ZIP migration source for import. The archive comes from
// outside, so only what the import needs leaves it: its first GEDCOM entry,
// written under a fixed name in the folder its entry name gives, and the
// entries that the GEDCOM's FILE lines name, at the places those relative
// references point to. Everything lands below one folder of its own (never
// beside the tree document being built); no name may leave that folder; the
// total size is capped and the free space checked before a byte is written.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/migrate_error.hpp"

namespace qvl::migrate {

//! The most bytes one archive source may unpack to (8 GiB).
inline constexpr std::uint64_t max_extracted_bytes = 8ULL << 30;

//! Free space kept beyond twice the unpacked size (the new tree's copy of
//! the media needs as much again), 64 MiB.
inline constexpr std::uint64_t extraction_headroom_bytes = 64ULL << 20;

//! The name the GEDCOM entry is written under, whatever the entry is called.
inline constexpr std::string_view extracted_gedcom_name = "source.ged";

//! What was unpacked.
struct ExtractedArchive {
  std::filesystem::path gedcom_file;               //!< the GEDCOM entry's bytes
  std::vector<std::filesystem::path> media_files;  //!< media entries, in central-directory order
};

//! Unpacks the archive at `archive_path` into `folder` (which must exist and
//! be empty): the first GEDCOM entry and the entries named by
//! `media_references`, the FILE texts of the archive's GEDCOM as already
//! read (gedcom_media_references). Entries with
//! the extension ftm are ignored. Fails with the ZIP reader's text, "unsafe
//! entry name: {name}" for any other entry whose name could leave the folder,
//! "No GEDCOM entry", "archive too large to migrate: …" when the chosen
//! entries hold more than `byte_limit` bytes (at most
//! max_extracted_bytes), or `Io` (free space included);
//! files written before a failure stay for the caller to remove with the
//! folder.
[[nodiscard]] std::expected<ExtractedArchive, MigrateError> extract_archive_source(
    const std::string& archive_path, const std::filesystem::path& folder,
    const std::vector<std::string>& media_references, std::uint64_t byte_limit = max_extracted_bytes);

//! Every FILE text of the document's media objects: records, and the links
//! of people, families, sources, events and citations.
std::vector<std::string> gedcom_media_references(const gedcom::GedcomDocument& document);

//! Appends the FILE texts of one person's or family's media objects (its
//! own, its events', and those of their citations) to `out`: the share of
//! gedcom_media_references of a record read on its own.
void add_media_references(const gedcom::GIndividual& person, std::vector<std::string>& out);
void add_media_references(const gedcom::GFamily& family, std::vector<std::string>& out);

}  // namespace qvl::migrate
