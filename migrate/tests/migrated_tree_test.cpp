// Creating a new tree from a previewed source: a verified tree whose counts
// match the preview, the refusals that come before anything is created, and
// clean-up after failures (hostile archives included).
#include "qvl/migrate/migrated_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "migration_fixture.hpp"
#include "qvl/migrate/migration_preview.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/schema/record_counts.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/testing/expected.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;
using testing::MigrationFolder;

// Runs create_migrated_tree on files in a folder made for each test, and checks both what it
// returns and what stays on disk. A test writes a source, gets its SHA-256 from the preview or
// from hash_source_file, and passes that hash with a destination path. Successful runs are mostly
// checked by opening the new tree again, failures by their exact error text. leftovers() then
// lists what the test did not write itself, so its argument must hold names relative to dir_.
class MigratedTreeTest : public MigrationFolder {
 protected:
  // Everything in the test folder other than the files the test wrote.
  std::vector<std::string> leftovers(const std::vector<std::string>& written) const {
    std::vector<std::string> found;
    // The walk goes into subfolders and also yields the folders themselves, so an unpacking folder
    // left empty is reported just like a file.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::string name = fs::relative(entry.path(), dir_).string();
      if (std::find(written.begin(), written.end(), name) == written.end()) found.push_back(name);
    }
    return found;
  }
};

TEST_F(MigratedTreeTest, GedcomBecomesAVerifiedTree) {
  std::string source = write("family.ged", testing::small_gedcom());
  auto preview = preview_migration_summary(source);
  QVL_ASSERT_OK(preview);
  std::string destination = (dir_ / "Smith family.qvl").string();

  // The hash ties this call to the content that was previewed: with any other hash the call is
  // refused, as the refusal cases below show.
  auto result = create_migrated_tree(source, destination, preview->sha256);
  ASSERT_TRUE(result.has_value()) << fmt_migrate_error(result.error());
  EXPECT_EQ(result->source_sha256, preview->sha256);
  ASSERT_TRUE(result->import.has_value());
  // Only the start is compared, because further counts follow in the message. small_gedcom() has
  // two INDI records and one FAM record.
  EXPECT_TRUE(result->message.starts_with("GEDCOM import: 2 individuals, 1 families"));

  EXPECT_TRUE(store::check_tree_file(destination).has_value());
  auto tree = store::open_tree_file(destination);
  QVL_ASSERT_OK(tree);
  auto counts = store::count_tree_records(*tree);
  QVL_ASSERT_OK(counts);
  // The preview counted the source text and these counts come from the reopened tree file, so the
  // two sides are independent: 2 persons, 1 relationship, 1 source.
  EXPECT_EQ(counts->persons, static_cast<std::int64_t>(preview->records->individuals));
  EXPECT_EQ(counts->relationships, static_cast<std::int64_t>(preview->records->families));
  EXPECT_EQ(counts->master_sources, static_cast<std::int64_t>(preview->records->sources));
  // The name comes from the destination without its extension: "Smith family.qvl" gives "Smith
  // family", while the source is called family.ged.
  EXPECT_EQ(store::read_tree_name(*tree).value(), "Smith family");
  tree->close();
  EXPECT_TRUE(names_starting(".quorvel-import-").empty());
}

TEST_F(MigratedTreeTest, RefusalsComeBeforeAnythingIsCreated) {
  std::string source = write("family.ged", testing::small_gedcom());
  // This is the true hash, so a case that uses it with family.ged can be refused only because of
  // its destination.
  std::string sha = hash_source_file(source).value();
  std::string taken = write("taken.txt", "here");
  std::string ftm = write("tree.ftm", "binary");
  struct Case {
    std::string source;
    std::string destination;
    std::string sha;
    std::string error;
  };
  // taken.txt both exists and lacks the .qvl ending, and the error names the first of these, so
  // that check comes first. "new.qvlb" shows that the ending must match as a whole. The two hash
  // cases use the hash of no bytes and a string of the right length with the wrong digits. The
  // last case shows that a missing parent folder is an error and is not created.
  const std::vector<Case> cases = {
      {source, taken, sha, "unsupported format: Destination already exists. Choose a new .qvl path."},
      {source, (dir_ / "new.qvlb").string(), sha, "unsupported format: Destination must end in .qvl"},
      {source, (dir_ / "new").string(), sha, "unsupported format: Destination must end in .qvl"},
      {ftm, (dir_ / "new.qvl").string(), hash_source_file(ftm).value(),
       "unsupported format: No readable genealogy records. Export GEDCOM from Family Tree Maker first."},
      {source, (dir_ / "new.qvl").string(), testing::empty_sha256,
       "unsupported format: Source changed since preview. Preview it again."},
      {source, (dir_ / "new.qvl").string(), std::string(sha.size(), 'A'),
       "unsupported format: Source changed since preview. Preview it again."},
      {(dir_ / "absent.ged").string(), (dir_ / "new.qvl").string(), sha, "io: No such file or directory (os error 2)"},
      {source, (dir_ / "no-such-folder" / "new.qvl").string(), sha, "io: No such file or directory (os error 2)"},
  };
  // Several cases share the path new.qvl, so a file left by one of them would still be there for
  // the next, and leftovers() would list it after the loop.
  for (const auto& c : cases) {
    auto result = create_migrated_tree(c.source, c.destination, c.sha);
    ASSERT_FALSE(result.has_value()) << c.destination;
    EXPECT_EQ(fmt_migrate_error(result.error()), c.error) << c.destination;
  }
  EXPECT_EQ(leftovers({"family.ged", "taken.txt", "tree.ftm"}), std::vector<std::string>{});
}

TEST_F(MigratedTreeTest, UpperCaseExtensionIsAccepted) {
  std::string source = write("family.ged", testing::small_gedcom());
  // The path is checked later exactly as spelled here, so on a case-sensitive file system the tree
  // must keep its .QVL ending.
  std::string destination = (dir_ / "Family.QVL").string();
  auto result = create_migrated_tree(source, destination, hash_source_file(source).value());
  ASSERT_TRUE(result.has_value()) << fmt_migrate_error(result.error());
  EXPECT_TRUE(fs::exists(destination));
}

TEST_F(MigratedTreeTest, ArchiveSourceIsUnpackedApartAndRemoved) {
  // The GEDCOM file lies in a subfolder next to a photo and an .ftm file. Neither of these stops
  // the import, since only one entry is GEDCOM.
  std::string source = write_zip(
      "export.zip",
      {{"export/family.ged", testing::small_gedcom()}, {"export/photos/a.jpg", "jpeg"}, {"export/tree.ftm", "ftm"}});
  std::string destination = (dir_ / "Archive tree.qvl").string();
  auto preview = preview_migration_summary(source);
  QVL_ASSERT_OK(preview);
  auto result = create_migrated_tree(source, destination, preview->sha256);
  ASSERT_TRUE(result.has_value()) << fmt_migrate_error(result.error());
  EXPECT_EQ(result->message, "Imported GEDCOM from archive.");
  // The hash identifies the file the user chose, here the whole ZIP archive and not the GEDCOM
  // entry inside it.
  EXPECT_EQ(result->source_sha256, preview->sha256);
  EXPECT_TRUE(std::holds_alternative<ArchiveSource>(result->source_format));
  auto tree = store::open_tree_file(destination);
  QVL_ASSERT_OK(tree);
  EXPECT_EQ(store::count_tree_records(*tree).value().persons, 2);
  tree->close();
  EXPECT_TRUE(names_starting(".quorvel-import-").empty());
}

TEST_F(MigratedTreeTest, ArchiveMediaComeIntoTheNewTree) {
  // The three FILE values are a relative path with a backslash, an absolute Windows path of which
  // only the name scan.pdf is in the archive, and a path the archive does not have.
  const std::string gedcom =
      "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n1 OBJE\n2 FILE photos\\ann.jpg\n"
      "1 OBJE\n2 FILE C:\\Users\\ann\\scan.pdf\n1 OBJE\n2 FILE photos/lost.jpg\n0 TRLR\n";
  std::string source = write_zip(
      "with-media.zip",
      {{"export/family.ged", gedcom}, {"export/photos/ann.jpg", "jpeg bytes"}, {"export/scan.pdf", "pdf bytes"}});
  std::string destination = (dir_ / "Media tree.qvl").string();
  auto preview = preview_migration_summary(source);
  QVL_ASSERT_OK(preview);
  auto result = create_migrated_tree(source, destination, preview->sha256);
  ASSERT_TRUE(result.has_value()) << fmt_migrate_error(result.error());
  ASSERT_TRUE(result->import.has_value());
  // A missing media file does not fail the migration but becomes one line in the import's errors.
  // The list is compared whole, so the other two files must have been found.
  EXPECT_EQ(result->import->errors, std::vector<std::string>{"missing media file: photos/lost.jpg"});
  auto tree = store::open_tree_file(destination);
  QVL_ASSERT_OK(tree);
  // Ordering by id puts the rows in the order of the OBJE structures, which the index checks below
  // rely on: ann.jpg, scan.pdf, lost.jpg.
  auto names = store::collect_rows<std::string>(*tree, "SELECT file_name FROM media_item ORDER BY id", {},
                                                [](const store::Row& row) { return row.get_text(0); });
  QVL_ASSERT_OK(names);
  ASSERT_EQ(names->size(), 3u);
  // The two files found in the archive are copies of the tree's own; the
  // missing one keeps its FILE text, not a name in the removed folder.
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& name = (*names)[i];
    EXPECT_TRUE(name.starts_with("media/")) << name;
    // Stored names are relative to the folder of the tree file, so they are joined to dir_ here.
    std::ifstream in(dir_ / name, std::ios::binary);
    contents.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(contents, (std::vector<std::string>{"jpeg bytes", "pdf bytes"}));
  EXPECT_EQ((*names)[2], "photos/lost.jpg");
  tree->close();
  EXPECT_TRUE(names_starting(".quorvel-import-").empty());
}

TEST_F(MigratedTreeTest, HostileArchivesFailAndLeaveNothing) {
  const std::string gedcom = testing::small_gedcom();
  struct Case {
    std::string name;
    std::vector<testing::ZipEntryBytes> entries;
    std::string error;
  };
  // In the first two archives the GEDCOM entry is fine, yet one bad entry name refuses the whole
  // archive. In two.zip no entry is picked over the other, so the result is the same as for a
  // source with no readable records.
  const std::vector<Case> cases = {
      {"climbing.zip",
       {{"family.ged", gedcom}, {"../evil.txt", "owned"}},
       "unsupported format: unsafe entry name: ../evil.txt"},
      {"absolute.zip",
       {{"family.ged", gedcom}, {"/tmp/evil.txt", "owned"}},
       "unsupported format: unsafe entry name: /tmp/evil.txt"},
      {"climbing-gedcom.zip", {{"../family.ged", gedcom}}, "unsupported format: unsafe entry name: ../family.ged"},
      {"two.zip",
       {{"a.ged", gedcom}, {"b.ged", gedcom}},
       "unsupported format: No readable genealogy records. Export GEDCOM from Family Tree Maker first."},
  };
  std::vector<std::string> written;
  // Each round adds its own archive to the written names, so leftovers() accepts the earlier
  // archives but still reports an out.qvl from any round.
  for (const auto& c : cases) {
    std::string source = write_zip(c.name, c.entries);
    written.push_back(c.name);
    std::string destination = (dir_ / "out.qvl").string();
    auto result = create_migrated_tree(source, destination, hash_source_file(source).value());
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(fmt_migrate_error(result.error()), c.error) << c.name;
    EXPECT_EQ(leftovers(written), std::vector<std::string>{}) << c.name;
  }
  // leftovers() sees only what is inside dir_. An entry "../evil.txt" unpacked from dir_ itself
  // would land one level higher, so that place is checked separately.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil.txt"));
}

}  // namespace
}  // namespace qvl::migrate
