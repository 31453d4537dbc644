// Unpacking an archive source: only the GEDCOM entry (under its fixed name)
// and the media its FILE lines name, never a name that leaves the folder,
// and a cap on what may be written.
#include "qvl/migrate/archive_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "migration_fixture.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/migration_preview.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;
using testing::MigrationFolder;

// Fixture whose tests pack a zip with write_zip, unpack it into a folder of its own under dir_,
// and compare the files found there, or the error text, with literals.
class ArchiveSourceTest : public MigrationFolder {
 protected:
  // The FILE texts of the archive's GEDCOM as the preview reads it; none
  // when it has none.
  static std::vector<std::string> references_of(const std::string& archive) {
    // An archive the preview refuses gives an empty list instead of failing the test, so that it
    // still reaches extract_archive_source, whose own error is the one compared.
    auto read = preview_gedcom_source(archive);
    return read ? gedcom_media_references(read->document) : std::vector<std::string>{};
  }
  fs::path unpack_folder() {
    fs::path folder = dir_ / "unpacked";
    fs::create_directory(folder);
    return folder;
  }
  std::vector<std::string> unpacked_files(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), folder).generic_string());
    // The iteration order of a directory is unspecified, so the names are sorted to compare with a
    // literal list.
    std::sort(found.begin(), found.end());
    return found;
  }
};

// The FILE lines cover several forms of reference: backslashes, a path that climbs from the
// GEDCOM's folder but stays in the archive, so that ../shared/birth.png from export/ means
// shared/birth.png, and an absolute Windows path, which has to end up as export/scan.pdf.
// source.ged names the very file the GEDCOM is unpacked to.
const std::string gedcom_with_media =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 OBJE\n2 FILE photos\\ann.jpg\n"
    "1 BIRT\n2 OBJE\n3 FILE ../shared/birth.png\n"
    "0 @O1@ OBJE\n1 FILE C:\\Users\\ann\\scan.pdf\n1 FILE source.ged\n"
    "0 TRLR\n";

TEST_F(ArchiveSourceTest, OnlyTheGedcomAndItsMedia) {
  std::string archive = write_zip("a.zip", {{"shared/birth.png", "png"},
                                            {"export/family.ged", gedcom_with_media},
                                            {"export/photos/ann.jpg", "jpeg"},
                                            {"export/photos/ann.jpg", "second copy"},
                                            {"export/scan.pdf", "pdf"},
                                            {"export/source.ged", "decoy"},
                                            {"export/tree.ftm", "ftm"},
                                            {"export/unlisted.jpg", "other"},
                                            {"export/photos/", ""}});
  fs::path folder = unpack_folder();
  // The decoy is a second GEDCOM entry, so the preview would refuse the
  // archive; the first GEDCOM entry is the one unpacked.
  auto parsed = gedcom::parse_gedcom_nodes(gedcom_with_media);
  ASSERT_TRUE(parsed.has_value());
  gedcom::GedcomDocument document = gedcom::read_gedcom_document(*parsed);
  auto extracted = extract_archive_source(archive, folder, gedcom_media_references(document));
  ASSERT_TRUE(extracted.has_value()) << fmt_migrate_error(extracted.error());
  // The GEDCOM keeps its folder but takes the name source.ged, which the decoy entry also has; the
  // byte comparison below shows that the decoy did not take its place.
  EXPECT_EQ(extracted->gedcom_file, folder / "export" / "source.ged");
  EXPECT_EQ(unpacked_files(folder), (std::vector<std::string>{"export/photos/ann.jpg", "export/scan.pdf",
                                                              "export/source.ged", "shared/birth.png"}));
  std::ifstream in(extracted->gedcom_file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, gedcom_with_media);
  std::ifstream photo(folder / "export" / "photos" / "ann.jpg", std::ios::binary);
  std::string photo_bytes((std::istreambuf_iterator<char>(photo)), std::istreambuf_iterator<char>());
  // Two entries share this name, and the first one's bytes are those kept.
  EXPECT_EQ(photo_bytes, "jpeg");
  // ann.jpg, scan.pdf and birth.png; the FILE line naming source.ged adds none.
  EXPECT_EQ(extracted->media_files.size(), 3U);
}

TEST_F(ArchiveSourceTest, RefusedArchives) {
  const std::string plain = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 OBJE\n2 FILE big.jpg\n0 TRLR\n";
  struct Case {
    std::string name;
    std::vector<testing::ZipEntryBytes> entries;
    std::uint64_t limit;
    std::string error;
  };
  // No FILE line names evil.jpg, so an entry name is refused even when nothing refers to the
  // entry. In big.zip the 5000 bytes of big.jpg meet the limit exactly, and the 61 bytes of the
  // GEDCOM bring the total to 5061.
  const std::vector<Case> cases = {
      {"climb.zip",
       {{"tree.ged", plain}, {"a/../../evil.jpg", "x"}},
       max_extracted_bytes,
       "unsupported format: unsafe entry name: a/../../evil.jpg"},
      {"back.zip",
       {{"tree.ged", plain}, {"..\\evil.jpg", "x"}},
       max_extracted_bytes,
       "unsupported format: unsafe entry name: ..\\evil.jpg"},
      {"none.zip", {{"tree.ftm", "x"}, {"a.jpg", "y"}}, max_extracted_bytes, "unsupported format: No GEDCOM entry"},
      {"big.zip",
       {{"tree.ged", plain}, {"big.jpg", std::string(5000, 'z')}},
       5000,
       "unsupported format: archive too large to migrate: " + std::to_string(plain.size() + 5000) +
           " bytes to extract; the limit is 5000 bytes"},
  };
  for (const auto& c : cases) {
    std::string archive = write_zip(c.name, c.entries);
    fs::path folder = dir_ / ("out-" + c.name);
    fs::create_directory(folder);
    auto extracted = extract_archive_source(archive, folder, references_of(archive), c.limit);
    ASSERT_FALSE(extracted.has_value()) << c.name;
    EXPECT_EQ(fmt_migrate_error(extracted.error()), c.error) << c.name;
    // A refusal leaves nothing behind: in big.zip the GEDCOM alone would fit the limit, yet it
    // must not be found here.
    EXPECT_TRUE(unpacked_files(folder).empty()) << c.name;
  }
  // From a folder such as out-climb.zip, a/../../evil.jpg would land here, one level up and
  // outside the folder checked in the loop.
  EXPECT_FALSE(fs::exists(dir_ / "evil.jpg"));
}

}  // namespace
}  // namespace qvl::migrate
