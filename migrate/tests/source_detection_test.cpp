// Recognising migration sources from their bytes and names: every kind, the
// GEDCOM version scan, the refusal texts, and the JSON form of the kind.
#include "qvl/migrate/source_detection.hpp"

#include <gtest/gtest.h>

#include "migration_fixture.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/testing/expected.hpp"

namespace qvl::migrate {
namespace {

using testing::MigrationFolder;

// Adds nothing to MigrationFolder; it only gives the TEST_F cases below their own suite name.
// Those cases take write, write_zip and dir_ from the base to put files on disk, while the plain
// TEST cases work on strings alone.
class SourceDetection : public MigrationFolder {};

// The whole text is returned, so callers also compare key order and punctuation, not just values.
std::string kind_json(const SourceKind& kind) {
  json::Writer writer;
  write_json(writer, kind);
  return writer.take();
}

// Each expected answer is one of "7.0", "5.5.1" or "5.5", and "5.5" is also the answer when no
// version is found. So 7.0.14 is cut to 7.0, 5.5.10 counts as 5.5.1, and 5.5.5 falls back to 5.5.
// A VERS under SOUR is the version of that program, not of the format, and must not count.
TEST(GedcomVersion, ScanFollowsTheHeaderOnly) {
  struct Case {
    const char* text;
    const char* version;
  };
  // The byte order mark stands in a literal of its own because a hex escape takes in every hex
  // digit after it: joined up, \xBF and the 0 of "0 HEAD" would become one escape.
  const Case cases[] = {
      {"0 HEAD\n1 GEDC\n2 VERS 7.0.14\n", "7.0"},
      {"0 HEAD\n1 GEDC\n2 VERS 5.5.1\n", "5.5.1"},
      {"0 HEAD\n1 GEDC\n2 VERS 5.5.10\n", "5.5.1"},
      {"0 HEAD\n1 GEDC\n2 VERS 5.5.5\n", "5.5"},
      {"0 HEAD\n1 GEDC\n2 VERS 5.5\n", "5.5"},
      {"0 HEAD\n1 GEDC\n2 VERS\n", "5.5"},
      {"0 HEAD\n1 GEDC\n2 VERS 7\n", "7.0"},
      {"0 head\n1 gedc\n2 vers 7.0\n", "7.0"},
      // A level-2 line keeps the flag; a level-1 line other than GEDC ends it.
      {"0 HEAD\n1 GEDC\n2 FORM LINEAGE-LINKED\n2 VERS 5.5.1\n", "5.5.1"},
      {"0 HEAD\n1 SOUR X\n2 VERS 7.0\n", "5.5"},
      {"0 HEAD\n1 GEDC\n1 SOUR X\n2 VERS 7.0\n", "5.5"},
      // Another record ends the scan before a later GEDC.
      {"0 HEAD\n0 @I1@ INDI\n1 GEDC\n2 VERS 7.0\n", "5.5"},
      // CR LF leaves empty lines, which are skipped.
      {"0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n", "7.0"},
      {"\xEF\xBB\xBF"
       "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n",
       "5.5.1"},
      {"", "5.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(gedcom_version_of(c.text), c.version) << c.text;
}

// Leading blank lines, spaces, tabs and even a repeated byte order mark are passed over. A record
// line needs a tag after its identifier on the same line, so "0 @N1@" fails although a CONT line
// follows.
TEST(GedcomTest, HeaderOrRecordLine) {
  struct Case {
    const char* text;
    bool gedcom;
  };
  const Case cases[] = {
      {"0 HEAD\n", true},
      {"0 head\n", true},
      {"\n\n  \t0 HEAD", true},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "0 HEAD",
       true},
      {"0 @I1@ INDI\n1 NAME x", true},
      {"0 @N1@\n1 CONT x", false},
      {"0 @N1@\r\n", false},
      {"1 HEAD", false},
      {"0 HEA", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_gedcom(c.text), c.gedcom) << c.text;
}

// The extension must match as a whole and follow the last dot of the last path component. ".ftm"
// counts as a bare name without an extension, and the dot in "a.b/tree" belongs to the folder.
TEST(ExtensionTest, LastComponentIgnoringAsciiCase) {
  struct Case {
    const char* path;
    bool ftm;
  };
  const Case cases[] = {
      {"TREE.FTM", true}, {"dir/x.ftm", true}, {".ftm", false},   {"x.ftm.bak", false}, {"x.", false},
      {"..", false},      {"", false},         {"x.ftmb", false}, {"a.b/tree", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_extension_in(c.path, ftm_extensions), c.ftm) << c.path;
  EXPECT_TRUE(has_extension_in("family.GEDCOM", gedcom_extensions));
  EXPECT_TRUE(has_extension_in("family.Ged", gedcom_extensions));
}

TEST_F(SourceDetection, RecognisesEachKind) {
  const std::string gedcom = "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 TRLR\n";
  auto as_ged = detect_migration_source(write("a.ged", gedcom));
  QVL_ASSERT_OK(as_ged);
  // get_if gives null when the variant holds another kind, so the null check has to stop the test
  // before any field is read.
  const auto* found = std::get_if<GedcomSource>(&*as_ged);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->version, "7.0");
  EXPECT_EQ(found->size, gedcom.size());
  // Only the length is checked here: 32 bytes of SHA-256 as 64 hex digits. Exact digests are
  // compared in PrefixAndFingerprint.
  EXPECT_EQ(found->sha256.size(), 64U);

  // Content decides over the extension: GEDCOM text named .ftm is GEDCOM.
  auto named_ftm = detect_migration_source(write("b.ftm", gedcom));
  QVL_ASSERT_OK(named_ftm);
  EXPECT_TRUE(std::holds_alternative<GedcomSource>(*named_ftm));

  // With no bytes to judge by, the extension decides. An empty .ged file, by contrast, is refused
  // in RefusalTexts.
  auto empty_ftm = detect_migration_source(write("x.ftm", ""));
  QVL_ASSERT_OK(empty_ftm);
  EXPECT_EQ(*empty_ftm, SourceKind(FtmTreeSource{testing::empty_sha256, 0}));
  EXPECT_EQ(kind_json(*empty_ftm),
            std::string("{\"kind\":\"ftm_tree\",\"sha256\":\"") + testing::empty_sha256 + "\",\"size\":0}");

  auto upper = detect_migration_source(write("TREE.FTM", "\x01\x02\x03\x04 binary"));
  QVL_ASSERT_OK(upper);
  EXPECT_TRUE(std::holds_alternative<FtmTreeSource>(*upper));

  // A ZIP archive named .ged is an archive; entry names decide the flags.
  auto archive = detect_migration_source(write_zip("c.ged", {{"a.ged", gedcom}, {"b.FTM", "x"}, {"b.FTM", "y"}}));
  QVL_ASSERT_OK(archive);
  const auto* zipped = std::get_if<ArchiveSource>(&*archive);
  ASSERT_NE(zipped, nullptr);
  // Both entries named b.FTM are counted, so a repeated name does not lower the total.
  EXPECT_EQ(zipped->entry_count, 3U);
  EXPECT_TRUE(zipped->has_ftm);
  EXPECT_TRUE(zipped->has_gedcom);
  // The digest is taken from the result itself, so this checks the JSON form and not the digest's
  // value.
  EXPECT_EQ(kind_json(*archive),
            "{\"kind\":\"archive\",\"entry_count\":3,\"has_ftm\":true,\"has_gedcom\":true,"
            "\"sha256\":\"" +
                zipped->sha256 + "\"}");

  // An archive with neither kind of file inside is still recognised, with both flags false.
  auto photos = detect_migration_source(write_zip("p.zip", {{"a.jpg", "j"}}));
  QVL_ASSERT_OK(photos);
  EXPECT_EQ(std::get<ArchiveSource>(*photos).has_gedcom, false);
  EXPECT_EQ(std::get<ArchiveSource>(*photos).has_ftm, false);

  auto versioned = detect_migration_source(write("v.ged",
                                                 "\xEF\xBB\xBF"
                                                 "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 TRLR\n"));
  QVL_ASSERT_OK(versioned);
  // The 37 characters end one letter into the key after the version, so no digest or size has to
  // be spelled out.
  EXPECT_EQ(kind_json(*versioned).substr(0, 37), "{\"kind\":\"gedcom\",\"version\":\"5.5.1\",\"s");
}

// The message shows at most the first four bytes, as two-digit upper-case hex: "PK\3" gives [50,
// 4B, 03] and an empty file gives [].
TEST_F(SourceDetection, RefusalTexts) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  };
  // The explicit length 16 keeps the zero byte that ends the SQLite header; without it the string
  // would stop at 15 characters.
  const std::string sqlite = std::string("SQLite format 3\0", 16) + std::string(100, '\0');
  const std::vector<Case> cases = {
      {"x.ged", "", "unsupported format: unrecognized file format (first bytes: [])"},
      {"app.exe", std::string("MZ\x90\0\3\0", 6),
       "unsupported format: unrecognized file format (first bytes: [4D, 5A, 90, 00])"},
      {"doc.pdf", "%PDF-1.7", "unsupported format: unrecognized file format (first bytes: [25, 50, 44, 46])"},
      {"short.zip", "PK\3", "unsupported format: unrecognized file format (first bytes: [50, 4B, 03])"},
      {".ftm", "data", "unsupported format: unrecognized file format (first bytes: [64, 61, 74, 61])"},
      {"n.ged", "0 @N1@\n1 CONT x\n", "unsupported format: unrecognized file format (first bytes: [30, 20, 40, 4E])"},
      {"tree.qvl", sqlite,
       "unsupported format: SQLite database, not a genealogy exchange file. Open Quorvel .qvl documents with File → "
       "Open."},
      {"bad.ged", std::string("PK\3\4 not really an archive"),
       "unsupported format: invalid archive: not a ZIP archive (missing end-of-central-directory)"},
  };
  for (const auto& c : cases) {
    auto detected = detect_migration_source(write(c.name, c.bytes));
    // Must stop the test here, since error() may not be read while the result holds a value.
    ASSERT_FALSE(detected.has_value()) << c.name;
    EXPECT_EQ(fmt_migrate_error(detected.error()), c.error) << c.name;
  }
  // Three bytes "PK" 3 named .ftm are a tree file after all.
  auto short_ftm = detect_migration_source(write("short.ftm", "PK\3"));
  QVL_ASSERT_OK(short_ftm);
  // The same three bytes are refused as short.zip: they fall short of the four-byte ZIP signature,
  // so the name decides.
  EXPECT_TRUE(std::holds_alternative<FtmTreeSource>(*short_ftm));
}

TEST_F(SourceDetection, UnreadableFilesFailWithIo) {
  auto missing = detect_migration_source((dir_ / "absent.ged").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(fmt_migrate_error(missing.error()), "io: No such file or directory (os error 2)");
  auto folder = detect_migration_source(dir_.string());
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().kind, MigrateError::Kind::Io);
}

// The length given to read_source_prefix is an upper limit: 2 gives "ab", while 100 gives all six
// bytes and no error.
TEST_F(SourceDetection, PrefixAndFingerprint) {
  std::string path = write("p.bin", "abcdef");
  EXPECT_EQ(read_source_prefix(path, 2).value(), "ab");
  EXPECT_EQ(read_source_prefix(path, 100).value(), "abcdef");
  EXPECT_EQ(hash_source_file(path).value(), "bef57ec7f53a6d40beb640a780a639c83bc29ac8a9816f1fc6c5c6dcd93c4721");
  EXPECT_EQ(hash_source_file(write("e.bin", "")).value(), testing::empty_sha256);
}

}  // namespace
}  // namespace qvl::migrate
