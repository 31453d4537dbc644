// The migration preview: the fixed texts of each kind of source, reading the
// GEDCOM of a file or of the single GEDCOM entry of an archive, and the
// counts the user compares with the import's report later.
#include "qvl/migrate/migration_preview.hpp"

#include "qvl/migrate/gedcom_import.hpp"

#include "streamed_gedcom.hpp"

#include <fmt/format.h>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/zip/zip_reader.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/migrate/archive_source.hpp"
#include "qvl/migrate/media_paths.hpp"

#include <algorithm>
#include <unordered_set>

namespace qvl::migrate {
namespace {

constexpr std::string_view tree_file_warning =
    "This is a Family Tree Maker tree file. Quorvel does not read Family Tree Maker's own file format; trees move "
    "between the two programs as GEDCOM.";
constexpr std::string_view archive_advice = "This archive contains a GEDCOM file that can be imported.";
constexpr std::string_view backup_warning =
    "This Family Tree Maker backup holds the tree in Family Tree Maker's own file format, which Quorvel does not "
    "read.";
constexpr std::string_view unrecognised_warning = "Unrecognized file format.";

// The import refuses a file in which two records of one kind share an
// identifier; the preview says so before the user chooses where it goes.
std::string duplicate_xref_warning(const DuplicateXref& duplicate) {
  static constexpr std::pair<std::string_view, std::string_view> kinds[] = {
      {"INDI", "person"}, {"FAM", "family"}, {"SOUR", "source"},   {"REPO", "repository"},
      {"NOTE", "note"},   {"OBJE", "media"}, {"custom", "custom"},
  };
  std::string_view kind = duplicate.kind;
  for (const auto& [tag, words] : kinds)
    if (tag == duplicate.kind) kind = words;
  return fmt::format(
      "Two {} records in this file have the same identifier, @{}@, so what links to it could mean either of them. "
      "Quorvel cannot import the file as it is: correct it in the program that wrote it, then try again.",
      kind, duplicate.xref);
}

std::uint64_t files_of(const std::vector<gedcom::GMediaObject>& objects) {
  std::uint64_t count = 0;
  for (const auto& object : objects) count += object.files.size();
  return count;
}

// The notes the import writes for citations: one record note for each
// citation whose note holds more than white space.
std::uint64_t citation_notes(const std::vector<gedcom::GCitationRecord>& citations) {
  return static_cast<std::uint64_t>(std::ranges::count_if(citations, [](const gedcom::GCitationRecord& citation) {
    return citation.note && !core::trim_white_space(*citation.note).empty();
  }));
}

// The owner's media files and the notes the import makes of it: its own
// notes, one for each noted event, and its citations' notes.
template <class Owner>
void count_owner(const Owner& owner, GedcomImportStats& stats) {
  stats.media += files_of(owner.media);
  stats.notes += owner.notes.size() + citation_notes(owner.citations);
  for (const auto& event : owner.events) {
    stats.media += files_of(event.media);
    stats.notes += (event.note ? 1 : 0) + citation_notes(event.citations);
  }
}

// The notes counted are the notes the import writes, so that the preview
// and the import's report agree: a shared note becomes a note of each
// person referring to it and is no note of its own; a source's notes
// become its one record note.
std::unordered_set<std::string_view> shared_note_xrefs(const gedcom::GedcomDocument& document) {
  std::unordered_set<std::string_view> shared;
  for (const auto& note : document.notes) shared.insert(note.xref);
  return shared;
}

void count_person(const gedcom::GIndividual& person, const std::unordered_set<std::string_view>& shared,
                  GedcomImportStats& stats) {
  count_owner(person, stats);
  stats.notes += static_cast<std::uint64_t>(std::ranges::count_if(
      person.note_refs, [&](const std::string& ref) { return shared.contains(gedcom::strip_at_signs(ref)); }));
}

// The counts of every record of the document but its persons and families,
// which add their own.
GedcomImportStats count_records_but_persons_and_families(const gedcom::GedcomDocument& document) {
  GedcomImportStats stats;
  stats.sources = document.sources.size();
  stats.media = files_of(document.media);
  stats.notes = citation_notes(document.citations);
  for (const auto& source : document.sources)
    if (std::ranges::any_of(source.notes,
                            [](const std::string& note) { return !core::trim_white_space(note).empty(); }))
      ++stats.notes;
  stats.errors = document.warnings;
  return stats;
}

// What the preview reads of a file's records: their counts and every FILE
// text, for the media outside the file's folder and the media an archive
// unpacks.
struct RecordsSurvey {
  GedcomImportStats stats;
  std::vector<std::string> media_references;
};

// The survey of a file read as a large file is imported: its persons and
// families one at a time, on one more pass over its text; the same as
// count_gedcom_records and gedcom_media_references give for the whole
// document.
[[nodiscard]] std::expected<RecordsSurvey, MigrateError> survey_records(const detail::StreamedGedcom& read) {
  const gedcom::GedcomDocument& document = read.document;
  RecordsSurvey survey{count_records_but_persons_and_families(document), gedcom_media_references(document)};
  GedcomImportStats& stats = survey.stats;
  stats.individuals = read.grouped.persons.xrefs.size();
  stats.families = read.grouped.families.xrefs.size();
  const std::unordered_set<std::string_view> shared = shared_note_xrefs(document);
  auto lexed = gedcom::parse_gedcom_nodes(read.bytes, [&](gedcom::Node&& record) {
    if (gedcom::StreamingReader::is_person(record)) {
      const gedcom::GIndividual person = read.reader.read_person(std::move(record));
      count_person(person, shared, stats);
      add_media_references(person, survey.media_references);
    } else if (gedcom::StreamingReader::is_family(record)) {
      const gedcom::GFamily family = read.reader.read_family(std::move(record));
      count_owner(family, stats);
      add_media_references(family, survey.media_references);
    }
  });
  if (!lexed) return std::unexpected(MigrateError::gedcom("parse error: " + lexed.error().message));
  return survey;
}

// Reads the bytes that hold the GEDCOM of a source: the file, or the one
// GEDCOM entry of an archive.
[[nodiscard]] std::expected<std::string, MigrateError> gedcom_bytes(const std::string& path) {
  auto start = read_source_prefix(path, 2);
  if (!start) return std::unexpected(start.error());
  if (*start != "PK") return read_source_file(path);
  auto archive = zip::open_zip_archive(path);
  if (!archive) return std::unexpected(MigrateError::from_zip(archive.error()));
  auto entries = gedcom_entry_indices(*archive);
  if (entries.size() != 1) return std::unexpected(MigrateError::unsupported(std::string(one_gedcom_entry_message)));
  auto bytes = zip::read_zip_entry_bytes(*archive, entries.front());
  if (!bytes) return std::unexpected(MigrateError::from_zip(bytes.error()));
  return std::string(bytes->begin(), bytes->end());
}

// The GEDCOM of a source read as a large file is imported.
[[nodiscard]] std::expected<std::unique_ptr<detail::StreamedGedcom>, MigrateError> stream_gedcom_source(
    const std::string& path) {
  auto bytes = gedcom_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto streamed = detail::stream_gedcom_text(std::move(*bytes));
  if (!streamed) return std::unexpected(MigrateError::gedcom(streamed.error()));
  return std::move(*streamed);
}

}  // namespace

void write_json(json::Writer& writer, const MigrationPreview& preview) {
  writer.begin_object();
  writer.member("source_path", preview.source_path);
  writer.member("source_format", preview.source_format);
  writer.member("file_size", preview.file_size);
  writer.member("sha256", preview.sha256);
  writer.member("readable", preview.readable);
  writer.member("warnings", preview.warnings);
  writer.member("recommendations", preview.recommendations);
  writer.member("records", preview.records);
  writer.end_object();
}

std::vector<std::size_t> gedcom_entry_indices(const zip::ZipArchive& archive) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < archive.entries.size(); ++i)
    if (has_extension_in(archive.entries[i].name, gedcom_extensions)) found.push_back(i);
  return found;
}

std::uint64_t count_media_outside_folder(const std::vector<std::string>& media_references,
                                         const std::string& base_folder) {
  std::unordered_set<std::string> seen;
  std::uint64_t outside = 0;
  for (const std::string& text : media_references)
    if (!text.empty() && seen.insert(text).second &&
        resolve_media_path(text, base_folder, OutsideMedia::Refused).kind == ResolvedMediaPath::Kind::Outside)
      ++outside;
  return outside;
}

std::string media_outside_warning(std::uint64_t count) {
  return count == 1 ? std::string("1 media file lies outside this file's folder")
                    : fmt::format("{} media files lie outside this file's folder", count);
}

GedcomImportStats count_gedcom_records(const gedcom::GedcomDocument& document) {
  GedcomImportStats stats = count_records_but_persons_and_families(document);
  const std::unordered_set<std::string_view> shared = shared_note_xrefs(document);
  stats.individuals = document.individuals.size();
  stats.families = document.families.size();
  for (const auto& person : document.individuals) count_person(person, shared, stats);
  for (const auto& family : document.families) count_owner(family, stats);
  return stats;
}

std::expected<GedcomSourceRead, MigrateError> preview_gedcom_source(const std::string& path) {
  auto bytes = gedcom_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto parsed = gedcom::parse_gedcom_nodes(*bytes);
  if (!parsed) return std::unexpected(MigrateError::gedcom("parse error: " + parsed.error().message));
  GedcomSourceRead read;
  read.problems = parsed->problems;
  read.document = gedcom::read_gedcom_document(std::move(*parsed));
  return read;
}

std::expected<PreviewWithReferences, MigrateError> preview_migration(const std::string& path) {
  auto kind = detect_migration_source(path);
  if (!kind) return std::unexpected(kind.error());
  auto size = source_file_size(path);
  if (!size) return std::unexpected(size.error());
  auto sha256 = hash_source_file(path);
  if (!sha256) return std::unexpected(sha256.error());

  PreviewWithReferences out;
  MigrationPreview& preview = out.preview;
  preview.source_path = display_path(path);
  preview.file_size = *size;
  preview.sha256 = std::move(*sha256);
  bool read_gedcom = false;
  if (std::holds_alternative<GedcomSource>(*kind)) {
    preview.recommendations.emplace_back(new_document_advice);
    read_gedcom = true;
  } else if (std::holds_alternative<FtmTreeSource>(*kind)) {
    preview.warnings.emplace_back(tree_file_warning);
    preview.recommendations.emplace_back(ftm_export_advice);
  } else if (const auto* archive = std::get_if<ArchiveSource>(&*kind)) {
    if (archive->has_gedcom) {
      preview.recommendations.emplace_back(archive_advice);
      read_gedcom = true;
    } else if (archive->has_ftm) {
      preview.warnings.emplace_back(backup_warning);
      preview.recommendations.emplace_back(ftm_export_advice);
    } else {
      preview.warnings.push_back(
          fmt::format("This archive has {} entries but none appear to be genealogy files.", archive->entry_count));
    }
  } else {
    preview.warnings.emplace_back(unrecognised_warning);
  }
  preview.source_format = std::move(*kind);

  if (read_gedcom) {
    // Read as a large file is imported: a preview holding the whole
    // document would take several times the memory of the import itself.
    auto read = stream_gedcom_source(path);
    if (!read) {
      preview.warnings.push_back(fmt_migrate_error(read.error()));
    } else {
      const detail::StreamedGedcom& streamed = **read;
      preview.warnings.insert(preview.warnings.end(), streamed.problems.begin(), streamed.problems.end());
      if (auto duplicate = detail::first_duplicate_xref(streamed.document, streamed.grouped)) {
        preview.warnings.push_back(duplicate_xref_warning(*duplicate));
      } else if (auto survey = survey_records(streamed); !survey) {
        preview.warnings.push_back(fmt_migrate_error(survey.error()));
      } else {
        preview.records = std::move(survey->stats);
        if (const std::uint64_t outside =
                count_media_outside_folder(survey->media_references, import_base_folder(path)))
          preview.warnings.push_back(media_outside_warning(outside));
        preview.readable = true;
        out.media_references = std::move(survey->media_references);
      }
    }
  }
  return out;
}

std::expected<MigrationPreview, MigrateError> preview_migration_summary(const std::string& path) {
  auto previewed = preview_migration(path);
  if (!previewed) return std::unexpected(previewed.error());
  return std::move(previewed->preview);
}

}  // namespace qvl::migrate
