// Importing a migration source into a given tree: the result texts for each
// kind of source and the two forms an import failure takes.
#include "qvl/migrate/migration_import.hpp"

#include <gtest/gtest.h>

#include "migration_fixture.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/schema/record_counts.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/testing/expected.hpp"

namespace qvl::migrate {
namespace {

using testing::MigrationFolder;

// Calls execute_migration on sources written to the test folder, with an in-memory tree as the
// target, and compares messages, errors and the number of persons in the tree. Three outcomes are
// kept apart: an import with its counts, a success that imported nothing and only carries a
// message, and an error. The table tests run all their cases against one tree, so a single count
// of persons at the end covers every case.
class MigrationImportTest : public MigrationFolder {
 protected:
  // The base SetUp must run first, because it creates the folder that write() and write_zip() use.
  void SetUp() override {
    MigrationFolder::SetUp();
    auto doc = store::open_connection(":memory:");
    QVL_ASSERT_OK(doc);
    tree_.emplace(std::move(*doc));
  }
  std::int64_t persons() { return store::count_tree_records(*tree_).value().persons; }

  // Empty until SetUp has opened the connection; each test gets a new tree with no persons in it.
  std::optional<store::TreeDocument> tree_;
};

// Each INDI record is well formed by itself, so the shared identifier @I1@ is what makes the
// import fail.
const std::string duplicate_people =
    "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A /B/\n0 @I1@ INDI\n1 NAME C /D/\n0 TRLR\n";

TEST_F(MigrationImportTest, GedcomFileIsImported) {
  std::string path = write("family.ged", testing::small_gedcom());
  auto result = execute_migration(*tree_, path);
  ASSERT_TRUE(result.has_value()) << fmt_migrate_error(result.error());
  ASSERT_TRUE(result->import.has_value());
  EXPECT_EQ(result->message, import_summary(*result->import));
  // These 51 characters end after the sources; the counts of media, notes and errors that follow
  // are left open.
  EXPECT_EQ(result->message.substr(0, 51), "GEDCOM import: 2 individuals, 1 families, 1 sources");
  EXPECT_EQ(result->source_sha256, hash_source_file(path).value());
  EXPECT_EQ(result->source_path, path);
  EXPECT_EQ(persons(), 2);
}

TEST(ImportSummary, FillsSixPlaceholders) {
  // The values stand for individuals, families, sources, media, notes and the list of errors. The
  // summary prints the length of that list, so {"a", "b"} below becomes "2 errors".
  GedcomImportStats stats{12, 5, 3, 0, 2, {}};
  EXPECT_EQ(import_summary(stats), "GEDCOM import: 12 individuals, 5 families, 3 sources, 0 media, 2 notes, 0 errors");
  stats.errors = {"a", "b"};
  EXPECT_EQ(import_summary(stats), "GEDCOM import: 12 individuals, 5 families, 3 sources, 0 media, 2 notes, 2 errors");
}

TEST_F(MigrationImportTest, NothingImportedResults) {
  const std::string advice =
      "Open the tree in Family Tree Maker, choose File → Export and pick GEDCOM as the output format, then import "
      "the exported .ged file here.";
  struct Case {
    std::string path;
    std::string message;
  };
  // Known formats without readable records are results and not errors: the call succeeds, import
  // stays empty and the message tells the user what to do. The backup here is a plain .zip, so the
  // .ftm entry in it is enough to recognise it.
  const std::vector<Case> cases = {
      {write("tree.ftm", "binary"),
       "Family Tree Maker tree file: nothing was imported. Quorvel does not read Family Tree Maker's own file "
       "format. " +
           advice},
      {write_zip("backup.zip", {{"tree.ftm", "x"}}),
       "Family Tree Maker backup: nothing was imported. The backup holds the tree in Family Tree Maker's own file "
       "format, which Quorvel does not read. " +
           advice},
      {write_zip("photos.zip", {{"a.jpg", "1"}}), "The archive contains no genealogy records Quorvel can read."},
  };
  for (const auto& c : cases) {
    auto result = execute_migration(*tree_, c.path);
    ASSERT_TRUE(result.has_value()) << c.path;
    EXPECT_FALSE(result->import.has_value());
    EXPECT_EQ(result->message, c.message);
  }
  EXPECT_EQ(persons(), 0);
}

TEST_F(MigrationImportTest, ArchiveWithOneGedcomEntry) {
  std::string path = write_zip("family.zip", {{"family.ged", testing::small_gedcom()}});
  auto result = execute_migration(*tree_, path);
  ASSERT_TRUE(result.has_value()) << fmt_migrate_error(result.error());
  EXPECT_EQ(result->message, "Imported the archive's single GEDCOM entry. Review missing media warnings.");
  ASSERT_TRUE(result->import.has_value());
  EXPECT_EQ(result->import->individuals, 2U);
  json::Writer writer;
  write_json(writer, *result);
  std::string text = writer.take();
  // The path is put in without JSON escaping, so the comparison holds only while the folder's path
  // has no quote or backslash. Checking the start, one middle part and the end leaves out the hash
  // and size, which vary with the archive.
  EXPECT_TRUE(text.starts_with("{\"source_path\":\"" + path + "\",\"source_format\":{\"kind\":\"archive\","));
  EXPECT_NE(text.find("\"import\":{\"individuals\":2,"), std::string::npos);
  EXPECT_TRUE(
      text.ends_with(",\"message\":\"Imported the archive's single GEDCOM entry. Review missing media "
                     "warnings.\"}"));
}

TEST_F(MigrationImportTest, FailuresLeaveTheTreeAsItWas) {
  const std::string several =
      "unsupported format: Select/extract one GEDCOM entry; the archive must contain exactly one for automatic "
      "migration.";
  const std::string duplicate =
      "Duplicate GEDCOM cross-reference @I1@: the file has two INDI records with this identifier";
  struct Case {
    std::string path;
    std::string error;
  };
  // The same duplicate text fails in two forms: "unsupported format" when the file is imported
  // directly and "store" when it comes out of an archive. The bytes in the last error are
  // hexadecimal, so "%PDF" is shown as 25, 50, 44, 46.
  const std::vector<Case> cases = {
      {write_zip("two.zip", {{"a.ged", testing::small_gedcom()}, {"b.ged", testing::small_gedcom()}}), several},
      {write("dup.ged", duplicate_people), "unsupported format: " + duplicate},
      {write_zip("dup.zip", {{"dup.ged", duplicate_people}}), "store: " + duplicate},
      {write("doc.pdf", "%PDF"), "unsupported format: unrecognized file format (first bytes: [25, 50, 44, 46])"},
  };
  for (const auto& c : cases) {
    auto result = execute_migration(*tree_, c.path);
    ASSERT_FALSE(result.has_value()) << c.path;
    EXPECT_EQ(fmt_migrate_error(result.error()), c.error);
  }
  // The first record of the duplicate file could be stored by itself, so an import that stopped
  // halfway would show up as a person here.
  EXPECT_EQ(persons(), 0);
}

}  // namespace
}  // namespace qvl::migrate
