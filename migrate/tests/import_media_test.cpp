// Media in the GEDCOM import: where a FILE text leads on disk (and what is
// refused there), and what the import makes of media links and records:
// one item per file, album categories, kept details and the report lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "migration_fixture.hpp"
#include "tree_fixture.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/media_paths.hpp"
#include "qvl/migrate/migration_preview.hpp"
#include "qvl/store/media/media_import.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;
using Kind = ResolvedMediaPath::Kind;

class ImportMediaTest : public testing::MigrationFolder {
 protected:
  void SetUp() override {
    MigrationFolder::SetUp();
    base_ = fs::canonical(dir_) / "export";
    outside_ = fs::canonical(dir_) / "elsewhere";
    write("export/photos/grandma.jpg", "jpeg");
    write("export/a b.jpg", "spaced");
    write("export/beside.jpg", "beside");
    write("export/C:\\trap.jpg", "named like a drive path");
    write("elsewhere/out.jpg", "outside");
    ASSERT_EQ(::mkfifo((base_ / "pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink(base_ / "pipe.jpg", base_ / "to-pipe.jpg");
    fs::create_symlink(outside_ / "out.jpg", base_ / "to-out.jpg");
    // Sparse, so it costs no disk space.
    std::ofstream(base_ / "big.jpg").close();
    fs::resize_file(base_ / "big.jpg", store::media_size_limit + 1);
  }

  fs::path base_;
  fs::path outside_;
};

TEST_F(ImportMediaTest, FileTextsResolveToRegularFilesOnly) {
  struct Case {
    std::string text;
    Kind kind;
    std::string file_name;  // as stored
    bool outside;
    std::string refusal;
  };
  const std::string b = base_.string();
  const std::string o = outside_.string();
  // Resolved as after the user agreed to follow files outside the folder.
  const std::vector<Case> cases = {
      {"photos\\grandma.jpg", Kind::Found, b + "/photos/grandma.jpg", false, ""},
      {"./photos/../beside.jpg", Kind::Found, b + "/beside.jpg", false, ""},
      {o + "/out.jpg", Kind::Found, o + "/out.jpg", true, ""},
      // An absolute path whose folder is gone: the file of that name beside the GEDCOM.
      {"/no/such/folder/beside.jpg", Kind::Found, b + "/beside.jpg", false, ""},
      {"/home/ann/a.jpg", Kind::Missing, "/home/ann/a.jpg", false, ""},
      // Drive paths are another system's: only their last component is tried.
      {"C:\\Genealogy\\beside.jpg", Kind::Found, b + "/beside.jpg", false, ""},
      {"C:\\trap.jpg", Kind::Missing, "C:\\trap.jpg", false, ""},
      {"\\\\server\\share\\gone.jpg", Kind::Missing, "\\\\server\\share\\gone.jpg", false, ""},
      {"https://example.org/a.jpg", Kind::Link, "https://example.org/a.jpg", false, ""},
      {"mailto:ann@example.org", Kind::Link, "mailto:ann@example.org", false, ""},
      {"file://" + b + "/a%20b.jpg", Kind::Found, b + "/a b.jpg", false, ""},
      {"file://localhost/C:/Photos/a%20b.jpg", Kind::Found, b + "/a b.jpg", false, ""},
      {"file:///gone/c%20d.jpg", Kind::Missing, "file:///gone/c%20d.jpg", false, ""},
      {"a%20b.jpg", Kind::Found, b + "/a b.jpg", false, ""},
      {"c%20d.jpg", Kind::Missing, b + "/c%20d.jpg", false, ""},
      {"bad%ZZ%00.jpg", Kind::Missing, b + "/bad%ZZ%00.jpg", false, ""},
      {"photos", Kind::Missing, b + "/photos", false, ""},
      {"pipe.jpg", Kind::Refused, "", false, "not a regular file"},
      {"to-pipe.jpg", Kind::Refused, "", false, "not a regular file"},
      {"big.jpg", Kind::Refused, "", false, "file is 64 MiB; limit is 64 MiB"},
      // A link inside the folder is followed: the file it leads to is stored.
      {"to-out.jpg", Kind::Found, o + "/out.jpg", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResolvedMediaPath resolved = resolve_media_path(c.text, base_, OutsideMedia::Followed);
    EXPECT_EQ(resolved.kind, c.kind);
    EXPECT_EQ(resolved.file_name, c.file_name);
    EXPECT_EQ(resolved.outside_folder, c.outside);
    EXPECT_EQ(resolved.refusal, c.refusal);
  }
  EXPECT_EQ(percent_decode_or_keep("a%2Fb%e2%82%ACc"),
            "a/b\xe2\x82\xac"
            "c");
  EXPECT_EQ(percent_decode_or_keep("%ff"), "%ff");  // not UTF-8
}

// What a downloaded GEDCOM file may make the tree point at: nothing outside
// its folder unless the user agreed, and never a hidden folder or a file of
// another type, whatever the user agreed to.
TEST_F(ImportMediaTest, FilesOutsideTheFolderNeedTheUsersAgreement) {
  write("secret/passwords.txt", "hunter2");
  write("secret/key", "private key");
  write("export/.cache/thumb.jpg", "hidden inside");
  write("elsewhere/.ssh/id.jpg", "hidden outside");
  write("export/notes.ged", "not a media file");
  fs::create_symlink(dir_ / "secret" / "key", base_ / "key.jpg");
  const std::string d = fs::canonical(dir_).string();
  const std::string b = base_.string();
  struct Case {
    std::string text;
    Kind refused_kind;   // with OutsideMedia::Refused
    Kind followed_kind;  // with OutsideMedia::Followed
    std::string refused_name;
    std::string refusal;  // with OutsideMedia::Followed
  };
  const std::vector<Case> cases = {
      {"../secret/passwords.txt", Kind::Outside, Kind::Found, "", ""},
      {d + "/secret/passwords.txt", Kind::Outside, Kind::Found, "", ""},
      {"file://" + d + "/secret/passwords.txt", Kind::Outside, Kind::Found, "", ""},
      {"to-out.jpg", Kind::Outside, Kind::Found, "", ""},
      // Not of a media type, by its own name or by the file a link leads to.
      {"../secret/key", Kind::Refused, Kind::Refused, "", "unsupported file type '.'"},
      {"key.jpg", Kind::Refused, Kind::Refused, "", "unsupported file type '.'"},
      {"notes.ged", Kind::Refused, Kind::Refused, "", "unsupported file type '.ged'"},
      {".cache/thumb.jpg", Kind::Refused, Kind::Refused, "", "in a hidden folder"},
      {"../elsewhere/.ssh/id.jpg", Kind::Refused, Kind::Refused, "", "in a hidden folder"},
      // Pictures beside the file work as before.
      {"photos/grandma.jpg", Kind::Found, Kind::Found, b + "/photos/grandma.jpg", ""},
      {"/old/computer/beside.jpg", Kind::Found, Kind::Found, b + "/beside.jpg", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResolvedMediaPath refused = resolve_media_path(c.text, base_, OutsideMedia::Refused);
    EXPECT_EQ(refused.kind, c.refused_kind);
    EXPECT_EQ(refused.file_name, c.refused_name);
    ResolvedMediaPath followed = resolve_media_path(c.text, base_, OutsideMedia::Followed);
    EXPECT_EQ(followed.kind, c.followed_kind);
    EXPECT_EQ(followed.refusal, c.refusal);
  }

  std::string ged = write("export/downloaded.ged",
                          "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lee/\n"
                          "1 OBJE\n2 FILE ../secret/passwords.txt\n"
                          "1 OBJE\n2 FILE " +
                              d +
                              "/secret/passwords.txt\n"
                              "1 OBJE\n2 FILE ../secret/key\n"
                              "1 OBJE\n2 FILE photos/grandma.jpg\n"
                              "0 @M1@ OBJE\n1 FILE ../secret/passwords.txt\n"
                              "0 TRLR\n");
  auto read = preview_migration(ged);
  ASSERT_TRUE(read.has_value());
  EXPECT_NE(std::ranges::find(read->preview.warnings, "2 media files lie outside this file's folder"),
            read->preview.warnings.end());

  auto linked = [&](OutsideMedia outside) {
    auto doc = store::open_connection(":memory:");
    EXPECT_TRUE(doc.has_value());
    auto stats = import_gedcom_file(*doc, ged, outside);
    EXPECT_TRUE(stats.has_value()) << stats.error();
    return std::pair(testing::count(*doc, "SELECT COUNT(*) FROM media_item WHERE file_name LIKE '%secret%'"),
                     stats->errors);
  };
  auto [kept_out, report] = linked(OutsideMedia::Refused);
  EXPECT_EQ(kept_out, 0);
  EXPECT_NE(std::ranges::find(report,
                              "media file not linked: ../secret/passwords.txt (outside the GEDCOM file's "
                              "folder)"),
            report.end());
  EXPECT_NE(std::ranges::find(report, "media file not linked: ../secret/key (unsupported file type '.')"),
            report.end());
  // With the user's agreement the outside text file is linked, the file
  // without a media type still not.
  EXPECT_EQ(linked(OutsideMedia::Followed).first, 3);
}

using testing::count;
using testing::text_of;

TEST_F(ImportMediaTest, MediaItemsLinksAlbumsAndReportLines) {
  const std::string o = outside_.string();
  std::string ged = write("export/family.ged",
                          "0 HEAD\n"
                          "0 @I1@ INDI\n1 NAME Ann /Lee/\n"
                          "1 OBJE @M1@\n2 _ALBUM @A1@\n2 _CROP 1\n"
                          "1 OBJE @M1@\n2 _CROP 1\n2 _CROP 2\n"
                          "1 OBJE @M9@\n"
                          "1 OBJE\n2 TITL no file at all\n"
                          "1 OBJE\n2 FILE\n3 TITL Empty one\n"
                          "1 OBJE\n2 FILE pipe.jpg\n"
                          "1 OBJE\n2 FILE " +
                              o +
                              "/out.jpg\n"
                              "1 OBJE\n2 FILE gone.jpg\n"
                              "0 @F1@ FAM\n1 HUSB @I1@\n1 OBJE @M1@\n2 _ALBUM @A2@\n"
                              "0 @M1@ OBJE\n1 FILE photos/grandma.jpg\n2 FORM jpg\n1 _ALBUM @A2@\n"
                              "0 @M2@ OBJE\n1 FILE beside.jpg\n1 FILE a b.jpg\n2 _SHADE grey\n"
                              "0 @A1@ _ALBUM\n1 TITL  Summer 1920 \n"
                              "0 @A2@ _ALBUM\n1 TITL Attic box\n"
                              "0 @A3@ _ALBUM\n1 TITL   \n"
                              "0 TRLR\n");
  auto doc = store::open_connection(":memory:");
  ASSERT_TRUE(doc.has_value());
  auto stats = import_gedcom_file(*doc, ged, OutsideMedia::Followed);
  ASSERT_TRUE(stats.has_value()) << stats.error();
  const std::vector<std::string> expected = {
      "dangling media reference @M9@",
      "a media object names no file and was left out",
      "media item without a file: Empty one",
      "media file not linked: pipe.jpg (not a regular file)",
      "media file taken from outside the GEDCOM file's folder: " + o + "/out.jpg",
      "missing media file: gone.jpg",
  };
  EXPECT_EQ(stats->errors, expected);
  // M1 once for the person and the family, four inline files, M2's two files.
  EXPECT_EQ(stats->media, 7u);
  EXPECT_EQ(count(*doc, "SELECT COUNT(*) FROM media_item"), 7);
  const std::string m1 = "(SELECT id FROM media_item WHERE file_name LIKE '%/photos/grandma.jpg')";
  EXPECT_EQ(count(*doc, "SELECT COUNT(*) FROM media_link WHERE media_item_id=" + m1), 2);
  EXPECT_EQ(text_of(*doc, "SELECT categories_json FROM media_item WHERE id=" + m1), "[\"Attic box\",\"Summer 1920\"]");
  // The second link to the same item adds only the line it lacked.
  EXPECT_EQ(count(*doc,
                  "SELECT json_array_length(gedcom_extra) FROM media_link WHERE target_kind='person' AND "
                  "media_item_id=" +
                      m1),
            3);
  EXPECT_EQ(text_of(*doc, "SELECT json_extract(value,'$.file') FROM setting WHERE name='gedcom_media_file:'||" + m1),
            "photos/grandma.jpg");
  // Nested lines under the second FILE stay with the second item only, as its one file.
  EXPECT_EQ(count(*doc,
                  "SELECT COUNT(*) FROM setting s JOIN media_item m ON s.name='gedcom-extra:media_item:'||m.id "
                  "WHERE m.file_name LIKE '%/a b.jpg' AND s.value LIKE '%\"occurrence\":0%' "
                  "AND s.value LIKE '%_SHADE%'"),
            1);
  EXPECT_EQ(count(*doc,
                  "SELECT COUNT(*) FROM setting s JOIN media_item m ON s.name='gedcom-extra:media_item:'||m.id "
                  "WHERE m.file_name LIKE '%/beside.jpg' AND s.value LIKE '%_SHADE%'"),
            0);
  EXPECT_EQ(count(*doc, "SELECT COUNT(*) FROM media_item WHERE file_name=''"), 2);
}

}  // namespace
}  // namespace qvl::migrate

namespace qvl::migrate {
namespace {

TEST_F(ImportMediaTest, PortraitsFromPrimaryMarksThenTheFirstPicture) {
  write("export/scan.pdf", "pdf");
  std::string ged = write("export/portraits.ged",
                          "0 HEAD\n"
                          // A marked PDF and a "_PRIM N" picture are passed over for the marked record picture.
                          "0 @I1@ INDI\n"
                          "1 OBJE\n2 FILE scan.pdf\n2 _PRIM Y\n"
                          "1 OBJE\n2 FILE beside.jpg\n2 _PRIM N\n"
                          "1 OBJE @M1@\n2 _PRIM  Y \n"
                          // No mark at all: the first linked picture.
                          "0 @I2@ INDI\n1 OBJE\n2 FILE scan.pdf\n1 OBJE\n2 FILE a b.jpg\n1 OBJE @M1@\n"
                          "0 @M1@ OBJE\n1 FILE photos/grandma.jpg\n"
                          "0 TRLR\n");
  auto doc = store::open_connection(":memory:");
  ASSERT_TRUE(doc.has_value());
  auto stats = import_gedcom_file(*doc, ged);
  ASSERT_TRUE(stats.has_value()) << stats.error();
  auto portrait = [&](const char* name) {
    return text_of(*doc, std::string("SELECT m.file_name FROM media_link l JOIN media_item m ON m.id=l.media_item_id "
                                     "WHERE l.portrait=1 AND l.target_kind='person' AND l.target_id=") +
                             name);
  };
  EXPECT_EQ(portrait("1"), base_.string() + "/photos/grandma.jpg");
  EXPECT_EQ(portrait("2"), base_.string() + "/a b.jpg");
  EXPECT_EQ(count(*doc, "SELECT COUNT(*) FROM media_link WHERE portrait=1"), 2);
}

}  // namespace
}  // namespace qvl::migrate
