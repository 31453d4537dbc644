// The migration preview: counts, warnings and recommendations for each kind
// of source, unreadable sources that still preview, and the JSON form.
#include "qvl/migrate/migration_preview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "import_fixture.hpp"
#include "migration_fixture.hpp"
#include "sample_files.hpp"
#include "tree_fixture.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/migrate/archive_source.hpp"

namespace qvl::migrate {
namespace {

using testing::MigrationFolder;
using Texts = std::vector<std::string>;

// The document of a whole GEDCOM text, as it is read held whole.
gedcom::GedcomDocument whole_document(const std::string& text) {
  // Text that cannot be parsed gives an empty document instead of a failure, so a comparison with
  // it sees zero counts and no warnings.
  auto parsed = gedcom::parse_gedcom_nodes(text);
  return parsed ? gedcom::read_gedcom_document(*parsed) : gedcom::GedcomDocument{};
}

// Takes its own copy, so the caller's list keeps its order. It lets media references be compared
// whatever order they were found in.
Texts sorted(Texts texts) {
  std::ranges::sort(texts);
  return texts;
}

// The folder is all these tests share, since a preview takes only a path. The test that also
// imports makes its own trees.
class MigrationPreviewTest : public MigrationFolder {};

constexpr const char* export_advice =
    "Open the tree in Family Tree Maker, choose File → Export and pick GEDCOM as the output format, then import the "
    "exported .ged file here.";

// Two notes and a noted event on a person, a shared note: 4 notes. A media
// record of two files and a person's object of one file: 3 media.
const std::string counted_gedcom =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 NOTE First note\n1 NOTE Second note\n"
    "1 BIRT\n2 DATE 1900\n2 NOTE born at home\n1 DEAT\n2 DATE 1950\n"
    "1 OBJE\n2 FILE photos/ann.jpg\n3 FORM jpg\n"
    "0 @I2@ INDI\n1 NAME Bob /Lee/\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 NOTE Family note\n"
    "0 @O1@ OBJE\n1 FILE a.jpg\n2 FORM jpg\n1 FILE b.jpg\n2 FORM jpg\n"
    "0 @S1@ SOUR\n1 TITL Census\n"
    "0 @N1@ NOTE Shared\n"
    "0 TRLR\n";

TEST_F(MigrationPreviewTest, ReadableGedcomCountsRecords) {
  // preview_migration gives the preview together with the media references;
  // preview_migration_summary, used further down, gives the preview alone.
  auto previewed = preview_migration(write("family.ged", counted_gedcom));
  ASSERT_TRUE(previewed.has_value()) << fmt_migrate_error(previewed.error());
  const MigrationPreview& p = previewed->preview;
  EXPECT_TRUE(p.readable);
  // The three names match the media count of 3 below: two from the @O1@ record and one from the
  // object below Ann.
  EXPECT_EQ(sorted(previewed->media_references), (Texts{"a.jpg", "b.jpg", "photos/ann.jpg"}));
  EXPECT_EQ(p.file_size, counted_gedcom.size());
  EXPECT_EQ(p.sha256, std::get<GedcomSource>(p.source_format).sha256);
  EXPECT_EQ(p.recommendations, Texts{std::string(new_document_advice)});
  EXPECT_EQ(p.warnings, Texts{});
  ASSERT_TRUE(p.records.has_value());
  EXPECT_EQ(p.records->individuals, 2U);
  EXPECT_EQ(p.records->families, 1U);
  EXPECT_EQ(p.records->sources, 1U);
  EXPECT_EQ(p.records->media, 3U);
  // Person: 2 notes and a noted event; family: 1 note. The shared note
  // nothing refers to becomes no note.
  EXPECT_EQ(p.records->notes, 4U);
  // The shared note nothing refers to is told about.
  EXPECT_EQ(p.records->errors, whole_document(counted_gedcom).warnings);
  // Without this the comparison above would also pass if both lists were empty, which is what
  // whole_document() gives for text it cannot parse.
  EXPECT_EQ(p.records->errors.size(), 1U);
}

// What the import would refuse, or read only in part, is told in the preview,
// before the user chooses where the tree goes.
TEST_F(MigrationPreviewTest, BadFilesAreToldBeforeAnythingIsWritten) {
  // Importing such a file is an error, but its preview succeeds: it is marked as not readable, has
  // no counts and explains the reason in a warning.
  auto duplicated =
      preview_migration(write("twice.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lee/\n0 @I1@ INDI\n0 TRLR\n"));
  ASSERT_TRUE(duplicated.has_value());
  EXPECT_FALSE(duplicated->preview.readable);
  EXPECT_FALSE(duplicated->preview.records.has_value());
  EXPECT_TRUE(duplicated->media_references.empty());
  EXPECT_EQ(duplicated->preview.warnings,
            Texts{"Two person records in this file have the same identifier, @I1@, so what links to it could mean "
                  "either of them. Quorvel cannot import the file as it is: correct it in the program that wrote it, "
                  "then try again."});

  // The text ends inside its fifth line, "1 NA", with no line break and no trailer. Unlike the
  // duplicate, this file stays readable and can be imported, so the warning must say where the
  // reading stopped.
  auto cut = preview_migration(write("cut.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lee/\n0 @I2@ INDI\n1 NA"));
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->preview.readable);
  EXPECT_EQ(cut->preview.warnings,
            Texts{"This file stops in the middle of line 5 (\"1 NA\"), with no 0 TRLR after it: it was cut off there. "
                  "That line may be incomplete, the record @I2@ INDI ends with it, and whatever the file held after "
                  "it was not read."});
}

// The user compares the preview's counts with the import's report: both
// count the notes the import writes, for every sample file.
TEST_F(MigrationPreviewTest, ThePreviewCountsTheNotesTheImportWrites) {
  // Counts the files compared, so that a missing or nearly empty sample folder fails the check at
  // the end instead of passing with nothing tested.
  std::size_t files = 0;
  for (const auto& file : testing::sample_gedcom_files()) {
    SCOPED_TRACE(file.string());
    const std::string text = testing::file_text(file);
    auto parsed = gedcom::parse_gedcom_nodes(text);
    ASSERT_TRUE(parsed.has_value());
    // This side counts notes from the document alone and touches no tree; the import below reports
    // the notes for the same text.
    const GedcomImportStats previewed = count_gedcom_records(gedcom::read_gedcom_document(*parsed));
    // A new tree for each file keeps the records of one sample from affecting the import of the
    // next.
    store::TreeDocument doc = testing::memory_tree();
    auto imported = testing::import_text(doc, text);
    ASSERT_TRUE(imported.has_value()) << imported.error();
    EXPECT_EQ(previewed.notes, imported->notes);
    ++files;
  }
  EXPECT_GT(files, 20u);
}

// The preview reads a file as a large file is imported, its persons and
// families one group at a time: it counts and names what the document
// read whole holds, for every sample file.
TEST_F(MigrationPreviewTest, ThePreviewSeesWhatTheWholeDocumentHolds) {
  std::size_t files = 0;
  for (const auto& file : testing::sample_gedcom_files()) {
    SCOPED_TRACE(file.string());
    const std::string text = testing::file_text(file);
    const gedcom::GedcomDocument whole = whole_document(text);
    // A file with a repeated identifier has no counts in its preview, so the check for records
    // below would fail. It is skipped before it is counted.
    if (first_duplicate_xref(whole)) continue;
    // Every sample is written under the same name and replaces the one before it.
    auto previewed = preview_migration(write("sample.ged", text));
    ASSERT_TRUE(previewed.has_value()) << fmt_migrate_error(previewed.error());
    ASSERT_TRUE(previewed->preview.records.has_value());
    const GedcomImportStats counted = count_gedcom_records(whole);
    const GedcomImportStats& seen = *previewed->preview.records;
    EXPECT_EQ(seen.individuals, counted.individuals);
    EXPECT_EQ(seen.families, counted.families);
    EXPECT_EQ(seen.sources, counted.sources);
    EXPECT_EQ(seen.media, counted.media);
    EXPECT_EQ(seen.notes, counted.notes);
    // The error lists are compared as they are, so reading in groups must give the same lines in
    // the same order as reading the whole. Only the media references may come in another order.
    EXPECT_EQ(seen.errors, counted.errors);
    EXPECT_EQ(sorted(previewed->media_references), sorted(gedcom_media_references(whole)));
    ++files;
  }
  // Skipped files are not counted, so more than 20 samples must really have been compared.
  EXPECT_GT(files, 20u);
}

TEST_F(MigrationPreviewTest, SourcesWithoutReadableRecords) {
  struct Case {
    std::string name;
    std::string path;
    Texts warnings;
    Texts recommendations;
  };
  // Each case gives the file, its exact warnings and its exact recommendations. The photo archive
  // has nothing to recommend, so that list is empty. With two GEDCOM entries the recommendation
  // still says that a GEDCOM file is there, while the warning says that one must be selected. The
  // ending .gedcom counts as GEDCOM just as .ged does.
  const std::vector<Case> cases = {
      {"tree file",
       write("tree.ftm", "binary"),
       {"This is a Family Tree Maker tree file. Quorvel does not read Family Tree Maker's own file format; trees move "
        "between the two programs as GEDCOM."},
       {export_advice}},
      {"backup",
       write_zip("backup.ftmb", {{"tree.ftm", "x"}, {"notes.txt", "y"}}),
       {"This Family Tree Maker backup holds the tree in Family Tree Maker's own file format, which Quorvel does not "
        "read."},
       {export_advice}},
      {"photos",
       write_zip("photos.zip", {{"a.jpg", "1"}, {"b.jpg", "2"}, {"c.jpg", "3"}}),
       {"This archive has 3 entries but none appear to be genealogy files."},
       {}},
      {"two GEDCOM entries",
       write_zip("two.zip", {{"a.ged", counted_gedcom}, {"b.gedcom", counted_gedcom}}),
       {"unsupported format: Select/extract one GEDCOM entry; the archive must contain exactly one for automatic "
        "migration."},
       {"This archive contains a GEDCOM file that can be imported."}},
  };
  // The call must succeed for all of these: a recognised source that cannot be read is told
  // through readable and the warnings, not through an error.
  for (const auto& c : cases) {
    auto previewed = preview_migration(c.path);
    ASSERT_TRUE(previewed.has_value()) << c.name;
    EXPECT_FALSE(previewed->preview.readable) << c.name;
    EXPECT_FALSE(previewed->preview.records.has_value()) << c.name;
    EXPECT_TRUE(previewed->media_references.empty()) << c.name;
    EXPECT_EQ(previewed->preview.warnings, c.warnings) << c.name;
    EXPECT_EQ(previewed->preview.recommendations, c.recommendations) << c.name;
  }
}

TEST_F(MigrationPreviewTest, ArchiveWithOneGedcomEntry) {
  // Only one of the three media files the GEDCOM text names is in the archive. The media count is
  // still 3, because it counts what the records refer to and not the files present.
  std::string path = write_zip("family.zip", {{"export/family.ged", counted_gedcom}, {"export/photos/ann.jpg", "j"}});
  auto previewed = preview_migration(path);
  ASSERT_TRUE(previewed.has_value());
  const MigrationPreview& p = previewed->preview;
  EXPECT_TRUE(p.readable);
  EXPECT_EQ(p.recommendations, Texts{"This archive contains a GEDCOM file that can be imported."});
  ASSERT_TRUE(p.records.has_value());
  EXPECT_EQ(p.records->individuals, 2U);
  EXPECT_EQ(p.records->media, 3U);
  EXPECT_EQ(p.sha256, std::get<ArchiveSource>(p.source_format).sha256);
}

TEST_F(MigrationPreviewTest, ReaderFailureIsAGedcomError) {
  // preview_gedcom_source hands the reader's failure back as an error of kind Gedcom. Only the
  // start of its text is checked, so the details of the parse error may change.
  auto read = preview_gedcom_source(write("empty.ged", "no records here\n"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, MigrateError::Kind::Gedcom);
  EXPECT_TRUE(fmt_migrate_error(read.error()).starts_with("gedcom: parse error: ")) << fmt_migrate_error(read.error());
}

TEST_F(MigrationPreviewTest, UnrecognisedSourceHasNoPreview) {
  // An unknown format is an error, unlike the .ftm file above, which gets a preview with advice.
  // The message shows only the first four of the eight bytes written here.
  auto previewed = preview_migration_summary(write("doc.pdf", "%PDF-1.7"));
  ASSERT_FALSE(previewed.has_value());
  EXPECT_EQ(fmt_migrate_error(previewed.error()),
            "unsupported format: unrecognized file format (first bytes: [25, 50, 44, 46])");
}

TEST_F(MigrationPreviewTest, JsonFormListsMembersInOrder) {
  // A file with no bytes has size 0 and the known hash empty_sha256, so the whole JSON text can be
  // written out below. With no content to look at, the .ftm ending is what identifies it.
  std::string path = write("x.ftm", "");
  auto previewed = preview_migration_summary(path);
  ASSERT_TRUE(previewed.has_value());
  json::Writer writer;
  write_json(writer, *previewed);
  // The text is compared whole, so the order of the members is part of the check. Counts that do
  // not exist are written as null and not left out.
  EXPECT_EQ(writer.take(),
            "{\"source_path\":\"" + path + "\",\"source_format\":{\"kind\":\"ftm_tree\",\"sha256\":\"" +
                testing::empty_sha256 + "\",\"size\":0},\"file_size\":0,\"sha256\":\"" + testing::empty_sha256 +
                "\",\"readable\":false,\"warnings\":[\"This is a Family Tree Maker tree file. Quorvel does not read "
                "Family Tree Maker's own file format; trees move between the two programs as GEDCOM.\"],"
                "\"recommendations\":[\"" +
                export_advice + "\"],\"records\":null}");

  // The JSON form lists the error texts themselves, where import_summary gives only their number,
  // and a count of zero is still written.
  GedcomImportStats stats{12, 5, 3, 0, 2, {"line one"}};
  json::Writer stats_writer;
  write_json(stats_writer, stats);
  EXPECT_EQ(stats_writer.take(),
            "{\"individuals\":12,\"families\":5,\"sources\":3,\"media\":0,\"notes\":2,\"errors\":[\"line one\"]}");
}

}  // namespace
}  // namespace qvl::migrate
