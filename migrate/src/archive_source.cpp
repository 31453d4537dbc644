// Selective, bounded unpacking of an archive source. The selection mirrors
// where the import looks for a FILE reference: relative to the GEDCOM
// file's folder ("\" read as "/"), and for a path of another system (an
// absolute or drive-letter path) its last component beside the GEDCOM file.
#include "qvl/migrate/archive_source.hpp"

#include <sys/statvfs.h>

#include <cassert>
#include <cerrno>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "qvl/migrate/source_detection.hpp"
#include "qvl/zip/zip_reader.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

// An entry name or reference as a relative path inside the archive:
// backslashes read as "/", "." and ".." folded; empty when it is absolute
// or climbs above the archive's top.
std::string inside_name(std::string_view text) {
  std::string slashed(text);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  // The folding works on the text alone and needs no file on disk. "media\..\photos\a.jpg" becomes
  // "photos/a.jpg", while "a/../../b" becomes "../b" and is refused below.
  fs::path normal = fs::path(slashed).lexically_normal();
  // In a folded relative path any ".." that is left stands at the front, so looking at the first
  // component is enough. The empty test must come first, since an empty path has no first
  // component to read.
  if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") return {};
  return normal.generic_string();
}

// The drive test looks only at the second character, so "C:\Photos\a.jpg" and "C:a.jpg" both
// count. Paths starting with "/" count too, even though they are absolute on this system as well.
bool is_foreign_absolute(std::string_view text) {
  return text.starts_with('/') || text.starts_with('\\') || (text.size() >= 2 && text[1] == ':');
}

void add_files(const std::vector<gedcom::GMediaObject>& objects, std::vector<std::string>& out) {
  for (const auto& object : objects)
    for (const auto& file : object.files) out.push_back(file.file);
}

void add_citations(const std::vector<gedcom::GCitationRecord>& citations, std::vector<std::string>& out) {
  for (const auto& citation : citations) add_files(citation.media, out);
}

// Works for a record type with media, citations and events, here people and families. Citations
// are followed both on the record and on its events, so a picture attached only to an event's
// source citation is still found.
template <class Owner>
void add_owner(const Owner& owner, std::vector<std::string>& out) {
  add_files(owner.media, out);
  add_citations(owner.citations, out);
  for (const auto& event : owner.events) {
    add_files(event.media, out);
    add_citations(event.citations, out);
  }
}

// The archive names the FILE references can point to.
std::set<std::string> wanted_names(const std::vector<std::string>& media_references, const fs::path& gedcom_folder) {
  std::set<std::string> wanted;
  for (const std::string& reference : media_references) {
    std::string slashed = reference;
    for (char& c : slashed)
      if (c == '\\') c = '/';
    // With the GEDCOM file in "tree", "C:\Photos\a.jpg" is cut to "a.jpg" and gives "tree/a.jpg".
    // The relative "..\photos\b.jpg" is kept whole and gives "photos/b.jpg", because the folding
    // happens only after the folder is put in front.
    std::string relative = is_foreign_absolute(reference) ? fs::path(slashed).filename().string() : slashed;
    if (relative.empty()) continue;
    std::string name = inside_name((gedcom_folder / relative).generic_string());
    if (!name.empty()) wanted.insert(std::move(name));
  }
  return wanted;
}

// Asks for twice the extracted size plus the headroom, and answers ENOSPC as an `Io` error when
// the file system has less for ordinary users.
[[nodiscard]] std::expected<void, MigrateError> check_free_space(const fs::path& folder, std::uint64_t total) {
  struct statvfs fs_info {};
  if (::statvfs(folder.c_str(), &fs_info) != 0) return std::unexpected(MigrateError::io(errno));
  // total is at most the byte limit (a few GiB), so the sum cannot overflow.
  const std::uint64_t needed = total * 2 + extraction_headroom_bytes;
  const std::uint64_t block = fs_info.f_frsize == 0 ? 1 : fs_info.f_frsize;
  const std::uint64_t blocks = fs_info.f_bavail;
  // The need is rounded up to whole blocks: 10001 bytes with 4096-byte blocks need 3. Comparing
  // blocks avoids multiplying the free count by the block size, which could overflow.
  if (blocks < needed / block + (needed % block != 0 ? 1 : 0)) return std::unexpected(MigrateError::io(ENOSPC));
  return {};
}

// Streams entry `index` into a new file at `target`, forced to disk.
[[nodiscard]] std::expected<void, MigrateError> write_entry(zip::ZipArchive& archive, std::size_t index,
                                                            const fs::path& target) {
  std::error_code made;
  fs::create_directories(target.parent_path(), made);
  if (made) return std::unexpected(MigrateError::io(made.value()));
  auto file = zip::File::create_new(target);
  if (!file) return std::unexpected(MigrateError::io(file.error().value()));
  // Chunks go straight to the file, so this function never gathers the entry in memory. A write
  // error travels through the copy as a ZipError and becomes a MigrateError below.
  auto copied = zip::copy_zip_entry(archive, index,
                                    [&](std::span<const std::uint8_t> chunk) -> std::expected<void, zip::ZipError> {
                                      if (auto written = file->write_all(chunk); !written)
                                        return std::unexpected(zip::ZipError::io_error(written.error()));
                                      return {};
                                    });
  if (!copied) return std::unexpected(MigrateError::from_zip(copied.error()));
  // Sync comes before close because it needs the open file. Both results are checked, since a
  // write that seemed to succeed can still fail at this point.
  if (auto synced = file->sync(); !synced) return std::unexpected(MigrateError::io(synced.error().value()));
  if (auto closed = file->close(); !closed) return std::unexpected(MigrateError::io(closed.error().value()));
  return {};
}

}  // namespace

// Gathers the texts as they stand in the file, repeats included; wanted_names later folds them
// into a set.
std::vector<std::string> gedcom_media_references(const gedcom::GedcomDocument& document) {
  std::vector<std::string> out;
  add_files(document.media, out);
  add_citations(document.citations, out);
  for (const auto& person : document.individuals) add_owner(person, out);
  for (const auto& family : document.families) add_owner(family, out);
  for (const auto& source : document.sources) add_files(source.media, out);
  return out;
}

void add_media_references(const gedcom::GIndividual& person, std::vector<std::string>& out) { add_owner(person, out); }

void add_media_references(const gedcom::GFamily& family, std::vector<std::string>& out) { add_owner(family, out); }

// Chooses entries by name and adds up their listed sizes before anything is written, so a refusal
// for a bad name, the limit or lack of space leaves `folder` as it was. A later write failure
// returns without removing what is already there.
std::expected<ExtractedArchive, MigrateError> extract_archive_source(const std::string& archive_path,
                                                                     const fs::path& folder,
                                                                     const std::vector<std::string>& media_references,
                                                                     std::uint64_t byte_limit) {
  assert(byte_limit <= max_extracted_bytes);
  auto archive = zip::open_zip_archive(archive_path);
  if (!archive) return std::unexpected(MigrateError::from_zip(archive.error()));
  const auto& entries = archive->entries;

  std::optional<std::size_t> gedcom_index;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Family Tree Maker entries are passed over before the name check, so their names cannot
    // refuse the archive. Any other bad name does, even on an entry that would not be extracted.
    if (has_extension_in(entries[i].name, ftm_extensions)) continue;
    if (!zip::is_safe_entry_name(entries[i].name))
      return std::unexpected(MigrateError::from_zip(zip::ZipError::unsafe_name(entries[i].name)));
    if (!gedcom_index && has_extension_in(entries[i].name, gedcom_extensions)) gedcom_index = i;
  }
  if (!gedcom_index) return std::unexpected(MigrateError::unsupported("No GEDCOM entry"));

  const fs::path gedcom_folder = fs::path(inside_name(entries[*gedcom_index].name)).parent_path();
  // The GEDCOM file gets a fixed name but stays in its own folder, so that relative FILE
  // references still lead to the media unpacked around it.
  const std::string gedcom_name = inside_name((gedcom_folder / extracted_gedcom_name).generic_string());
  const std::set<std::string> wanted = wanted_names(media_references, gedcom_folder);

  // The first entry of each wanted name, never one that would land on the
  // GEDCOM file's own place.
  std::set<std::string> taken = {gedcom_name};
  std::vector<std::size_t> media;
  std::uint64_t total = entries[*gedcom_index].uncompressed_size;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == *gedcom_index || has_extension_in(entries[i].name, ftm_extensions)) continue;
    if (entries[i].name.ends_with('/') || entries[i].name.ends_with('\\')) continue;
    std::string name = inside_name(entries[i].name);
    // The insert comes last so that only wanted names are marked as taken. Entries "a\b.jpg" and
    // "a/b.jpg" fold to one name, and the second is dropped. The comparison is case-sensitive.
    if (name.empty() || !wanted.contains(name) || !taken.insert(name).second) continue;
    media.push_back(i);
    total += entries[i].uncompressed_size;
  }
  if (total > byte_limit)
    return std::unexpected(MigrateError::unsupported(
        fmt::format("archive too large to migrate: {} bytes to extract; the limit is {} bytes", total, byte_limit)));
  if (auto space = check_free_space(folder, total); !space) return std::unexpected(space.error());

  ExtractedArchive out;
  out.gedcom_file = folder / gedcom_name;
  if (auto written = write_entry(*archive, *gedcom_index, out.gedcom_file); !written)
    return std::unexpected(written.error());
  for (std::size_t i : media) {
    auto path = zip::extract_zip_entry(*archive, i, folder);
    if (!path) return std::unexpected(MigrateError::from_zip(path.error()));
    out.media_files.push_back(std::move(*path));
  }
  return out;
}

}  // namespace qvl::migrate
