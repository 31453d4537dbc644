// GEDCOM export options on a small tree with living, dead and private
// persons: each filter's effect on the written text, the masking of a
// privatized tree, the note rules, the kept details brought up to date
// from the tree, the report lines, media references fitted to the new
// file's folder, and kept lists that no longer read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

#include "import_fixture.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;
using testing::import_text;

// Old (born 1900) is Ann's father; Ann (born 1990, living) has a note, a
// citation of S1 and a photo; her son Pat is marked private; Zed is
// unrelated and cites S2, which is held by R1. The file also brings a kept
// header line, a kept custom record, a stand-alone citation and a media
// object nobody links.
const char* filtered_tree_file =
    "0 HEAD\n1 _ROOT kept header\n"
    "0 @OLD@ INDI\n1 NAME Old /Smith/\n1 BIRT\n2 DATE 1900\n1 FAMS @F1@\n"
    "0 @ANN@ INDI\n1 NAME Ann /Smith/\n1 BIRT\n2 DATE 1990\n2 PLAC Springfield\n1 NOTE Ann's diary\n"
    "1 SOUR @S1@\n2 PAGE p. 7\n1 OBJE @M1@\n1 FAMC @F1@\n1 FAMS @F2@\n"
    "0 @PAT@ INDI\n1 NAME Pat /Jones/\n1 BIRT\n2 DATE 1800\n1 DEAT\n1 FAMC @F2@\n"
    "0 @ZED@ INDI\n1 NAME Zed /Other/\n1 DEAT\n1 SOUR @S2@\n"
    "0 @F1@ FAM\n1 HUSB @OLD@\n1 CHIL @ANN@\n1 NOTE Family remark\n"
    "0 @F2@ FAM\n1 WIFE @ANN@\n1 CHIL @PAT@\n"
    "0 @S1@ SOUR\n1 TITL Parish book\n1 NOTE Source remark\n"
    "0 @S2@ SOUR\n1 TITL Census\n1 REPO @R1@\n"
    "0 @R1@ REPO\n1 NAME County archive\n"
    "0 @M1@ OBJE\n1 FILE photos/ann.jpg\n"
    "0 @M2@ OBJE\n1 FILE photos/loose.jpg\n"
    "0 @C1@ _CUSTOM\n1 _DATA kept record\n"
    "0 _QVL_CITATION\n1 SOUR @S1@\n2 PAGE loose page\n"
    "0 TRLR\n";

// Each test gets a tree of its own in memory, imported from filtered_tree_file, so it may change
// rows with SQL without affecting the others. The tests then write the GEDCOM text and search it
// for what should and should not be there.
class ExportOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = store::open_connection(":memory:");
    ASSERT_TRUE(opened.has_value());
    doc_.emplace(std::move(*opened));
    auto imported = import_text(*doc_, filtered_tree_file);
    ASSERT_TRUE(imported.has_value()) << imported.error();
    // The file has no private person or note, so both are set once the import has made the rows.
    // Names are matched by prefix, which works because the four given names differ.
    sql("UPDATE person SET private=1 WHERE display_name LIKE 'Pat%'");
    sql("INSERT INTO note (target_kind, target_id, text, private) SELECT 'person', id, 'Ann secret', 1 FROM person "
        "WHERE display_name LIKE 'Ann%'");
  }

  store::TreeDocument& doc() { return *doc_; }

  void sql(const std::string& script) {
    auto done = doc_->execute_batch(script);
    ASSERT_TRUE(done.has_value()) << script;
  }

  std::int64_t person(const char* name) {
    // query_count reads one integer, which here is the id itself and not a count; -1 stands for a
    // failed query.
    auto id = store::query_count(*doc_, std::string("SELECT id FROM person WHERE display_name LIKE '") + name + "%'");
    EXPECT_TRUE(id.has_value());
    return id.value_or(-1);
  }

  ExportPreview preview(const ExportOptions& options) {
    auto out = preview_gedcom_export(*doc_, options);
    EXPECT_TRUE(out.has_value()) << (out ? "" : out.error());
    // An empty preview on failure lets the caller's checks run on and fail instead of reading a
    // value that is not there.
    return out ? std::move(*out) : ExportPreview{};
  }

  std::optional<store::TreeDocument> doc_;
};

// One row of either table below: options, texts the output must and must not contain, and the
// expected counts of the summary. The texts are searched as plain substrings of the whole output,
// so "Ann" as an absent text also rules out her notes.
struct FilterCase {
  const char* name;
  ExportOptions options;
  std::vector<const char*> present;
  std::vector<const char*> absent;
  std::uint64_t individuals, families, sources;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture; ids found at run time
// are set on a copy of the options later.
ExportOptions with(void (*change)(ExportOptions&)) {
  ExportOptions options;
  // A fixed year keeps the judgement of who is living independent of the day the test runs: in
  // 2024 Ann, born 1990, is 34, and Old, born 1900, would be 124.
  options.current_year = 2024;
  change(options);
  return options;
}

TEST_F(ExportOptionsTest, EachFilterCutsWhatItNames) {
  const std::int64_t ann = person("Ann"), pat = person("Pat"), zed = person("Zed");
  // The first row is the baseline of 4 persons, 2 families and 2 sources. Leaving out private
  // persons drops Pat but keeps F2, which still has Ann. Masking the living keeps all 4 persons in
  // the count; S1 goes because what cites it is Ann, who is masked, and the stand-alone citation,
  // which is dropped too, while S2 stays through Zed, whose record has a death.
  const FilterCase cases[] = {
      {"everything",
       with([](ExportOptions&) {}),
       {"_ROOT", "_CUSTOM", "Ann's diary", "Ann secret", "Source remark", "Family remark", "_QVL_CITATION",
        "photos/loose.jpg", "County archive"},
       {},
       4,
       2,
       2},
      {"notes off: kept records, header lines and every note go",
       with([](ExportOptions& o) { o.include_notes = false; }),
       {"Ann /Smith/", "Parish book"},
       {"_ROOT", "_CUSTOM", "Ann's diary", "Source remark", "Family remark"},
       4,
       2,
       2},
      {"private left out: persons, notes and kept lines",
       with([](ExportOptions& o) { o.exclude_private = true; }),
       {"Ann's diary", "_QVL_CITATION"},
       {"Pat /Jones/", "Ann secret", "_ROOT", "_CUSTOM"},
       3,
       2,
       2},
      {"sources off: citations, sources and repositories go",
       with([](ExportOptions& o) { o.include_sources = false; }),
       {"Ann's diary"},
       {"@S1@", "@S2@", "County archive", "_QVL_CITATION", "p. 7"},
       4,
       2,
       0},
      {"media off: links and loose objects go",
       with([](ExportOptions& o) { o.include_media = false; }),
       {"Ann /Smith/"},
       {"OBJE", "photos/"},
       4,
       2,
       2},
      {"living masked: details, citations and uncited sources go",
       with([](ExportOptions& o) { o.privatize_living = true; }),
       {"Living /Smith/", "Old /Smith/", "Zed /Other/", "Census", "photos/loose.jpg", "Family remark"},
       {"Ann", "Springfield", "p. 7", "photos/ann.jpg", "Parish book", "_QVL_CITATION", "_ROOT", "_CUSTOM"},
       4,
       2,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportPreview out = preview(c.options);
    for (const char* text : c.present) EXPECT_NE(out.text.find(text), std::string::npos) << text;
    for (const char* text : c.absent) EXPECT_EQ(out.text.find(text), std::string::npos) << text;
    EXPECT_EQ(out.summary.individuals, c.individuals);
    EXPECT_EQ(out.summary.families, c.families);
    EXPECT_EQ(out.summary.sources, c.sources);
  }

  // Each scope starts from one person. Zed alone gives 1 person and his source S2 with its
  // repository. From Pat the line runs over Ann to Old, hence 3 persons, both families and S1.
  // From Ann downwards come Ann and Pat in F2; F1 goes because Old is outside and she would be its
  // only member.
  const FilterCase scopes[] = {
      {"one person: families of one member go, so do loose records and uncited sources",
       with([](ExportOptions&) {}),
       {"Zed /Other/", "Census", "County archive"},
       {"Ann", "Parish book", "_QVL_CITATION", "photos/loose.jpg", "_ROOT", "_CUSTOM", "FAMS", "FAMC"},
       1,
       0,
       1},
      {"ancestors: the line up to the oldest",
       with([](ExportOptions& o) { o.scope.ancestors = true; }),
       {"Pat /Jones/", "Ann /Smith/", "Old /Smith/", "Parish book"},
       {"Zed", "Census", "County archive"},
       3,
       2,
       1},
      {"ancestors without private persons: a private start adds nobody",
       with([](ExportOptions& o) {
         // Pat is private, so the walk has no start, and Ann and Old, who are not private, are not
         // reached through him either.
         o.scope.ancestors = true;
         o.exclude_private = true;
       }),
       {},
       {"Ann /Smith/", "Old /Smith/"},
       0,
       0,
       0},
      {"descendants of Ann",
       with([](ExportOptions& o) { o.scope.descendants = true; }),
       {"Ann /Smith/", "Pat /Jones/", "@F2@ FAM"},
       {"Old /Smith/", "@F1@ FAM"},
       2,
       1,
       1},
  };
  // Paired with scopes by index, so a new scope needs its start person at the same position.
  const std::int64_t starts[] = {zed, pat, pat, ann};
  for (std::size_t k = 0; k < std::size(scopes); ++k) {
    SCOPED_TRACE(scopes[k].name);
    ExportOptions options = scopes[k].options;
    options.scope.people = {starts[k]};
    ExportPreview out = preview(options);
    for (const char* text : scopes[k].present) EXPECT_NE(out.text.find(text), std::string::npos) << text;
    for (const char* text : scopes[k].absent) EXPECT_EQ(out.text.find(text), std::string::npos) << text;
    EXPECT_EQ(out.summary.individuals, scopes[k].individuals);
    EXPECT_EQ(out.summary.families, scopes[k].families);
    EXPECT_EQ(out.summary.sources, scopes[k].sources);
  }

  // F: a stand-alone citation keeps its place but loses its media.
  sql("INSERT INTO media_item (file_name, guid) VALUES ('photos/cited.jpg', 'cited-guid');"
      "INSERT INTO media_link (media_item_id, target_kind, target_id) SELECT m.id, 'citation', c.id "
      "FROM media_item m, citation c WHERE m.guid='cited-guid' AND c.page_number='loose page'");
  EXPECT_NE(preview({}).text.find("photos/cited.jpg"), std::string::npos);
  ExportOptions no_media;
  no_media.include_media = false;
  std::string cut = preview(no_media).text;
  EXPECT_NE(cut.find("2 PAGE loose page"), std::string::npos);
  EXPECT_EQ(cut.find("photos/cited.jpg"), std::string::npos);

  ExportOptions flags_alone;
  // The direction flags only widen a given set of start persons; with none given, the whole tree
  // of 4 is exported.
  flags_alone.scope.ancestors = flags_alone.scope.descendants = flags_alone.scope.spouses = true;
  EXPECT_EQ(preview(flags_alone).summary.individuals, 4u);

  ExportOptions missing;
  // One id that does not exist refuses the whole export, even beside a valid one. The call
  // bypasses the preview helper, which would count the expected error as a test failure.
  missing.scope.people = {ann, 999999};
  auto refused = preview_gedcom_export(doc(), missing);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "person not found");
}

// Here privacy is a mode of the tree, not an export option: the options stay at their defaults,
// and switch_privatized changes what is written.
TEST_F(ExportOptionsTest, PrivatizedTreeExportsMaskedLivingPersons) {
  sql("UPDATE media_item SET private=1 WHERE file_name LIKE '%ann.jpg'");
  std::string open = preview({}).text;
  EXPECT_NE(open.find("photos/ann.jpg"), std::string::npos);

  ASSERT_TRUE(store::switch_privatized(doc(), true).has_value());
  std::string masked = preview({}).text;
  EXPECT_NE(masked.find("1 NAME Living /Smith/"), std::string::npos);
  EXPECT_NE(masked.find("Old /Smith/"), std::string::npos);
  EXPECT_EQ(masked.find("Ann /Smith/"), std::string::npos);
  EXPECT_EQ(masked.find("Springfield"), std::string::npos);     // the store hides the living's facts
  EXPECT_EQ(masked.find("photos/ann.jpg"), std::string::npos);  // private media go in this mode
  EXPECT_EQ(masked.find("_CUSTOM"), std::string::npos);
  EXPECT_EQ(masked.find("_ROOT"), std::string::npos);
  EXPECT_EQ(masked.find("1 FAMC @F1@\n2 PEDI"), std::string::npos);  // Ann's parentage
  // Pat's death has no date or place, so his living mother makes him count as living.
  EXPECT_NE(masked.find("1 NAME Living /Jones/"), std::string::npos);
  EXPECT_NE(masked.find("1 FAMS @F1@"), std::string::npos);  // Old's links stay
  // The mode is switched off while the fact is added to the tables and on again after. A burial
  // makes Ann count as dead; Pat counted as living through her, so he no longer does either, and
  // no name is masked.
  ASSERT_TRUE(store::switch_privatized(doc(), false).has_value());

  // With nobody living the kept records still go, and no name changes.
  sql("INSERT INTO fact (target_kind, target_id, tag) SELECT 'person', id, 'BURI' FROM person "
      "WHERE display_name LIKE 'Ann%'");
  ASSERT_TRUE(store::switch_privatized(doc(), true).has_value());
  std::string nobody = preview({}).text;
  EXPECT_NE(nobody.find("Ann /Smith/"), std::string::npos);
  EXPECT_EQ(nobody.find("Living"), std::string::npos);
  EXPECT_EQ(nobody.find("_CUSTOM"), std::string::npos);
  EXPECT_EQ(nobody.find("_ROOT"), std::string::npos);
}

TEST_F(ExportOptionsTest, KeptDetailsFollowTheTree) {
  // Sets the tables against the kept details: the stored JSON has an old link and a stale note,
  // while the rows hold a new link and the imported note. The export has to follow the rows. The
  // updates also fill the columns behind the source's published date and the citation's two
  // reference texts.
  sql("UPDATE master_source SET publisher_location='   ', publish_date='1850' WHERE title='Parish book';"
      "INSERT INTO web_link (target_kind, target_id, title, url) SELECT 'master_source', id, 'Scan', "
      "'https://example.org/parish' FROM master_source WHERE title='Parish book';"
      "INSERT OR REPLACE INTO setting (name, value) SELECT 'gedcom-extra:master_source:' || id, "
      "'{\"web_links\":[{\"title\":\"\",\"url\":\"https://old.example/gone\"}],\"record_note\":\"stale\"}' "
      "FROM master_source WHERE title='Parish book';"
      "UPDATE citation SET footnote='Full ref', abbreviated='Short ref' WHERE page_number='p. 7';");
  std::string text = preview({}).text;
  EXPECT_NE(text.find("1 _WWW https://example.org/parish\n2 _QVL_TITLE Scan"), std::string::npos);
  EXPECT_EQ(text.find("old.example"), std::string::npos);
  EXPECT_EQ(text.find("stale"), std::string::npos);
  EXPECT_NE(text.find("1 NOTE Source remark"), std::string::npos);
  EXPECT_NE(text.find("\"published_date\":\"1850\""), std::string::npos);
  EXPECT_EQ(text.find("publisher_location"), std::string::npos);  // white space only
  EXPECT_NE(text.find("2 _QVL_FULL_REFERENCE Full ref"), std::string::npos);
  EXPECT_NE(text.find("2 _QVL_SHORT_REFERENCE Short ref"), std::string::npos);

  // Kept details that no longer read export as if there were none.
  sql("UPDATE setting SET value='{broken' WHERE name LIKE 'gedcom-extra:master_source:%'");
  // Unlike a broken kept list, which fails the export, broken details of one record are passed
  // over and the record itself is still written.
  EXPECT_NE(preview({}).text.find("Parish book"), std::string::npos);
}

TEST_F(ExportOptionsTest, PrivateMediaDescriptionsAreCountedOnce) {
  struct Case {
    const char* files;
    const char* warning;
  };
  // The import stores each file by its resolved path.
  const Case cases[] = {
      {"file_name LIKE '%/photos/ann.jpg'",
       "Left out the description of 1 media item: it was imported by a 0.2.0 development "
       "build from a GEDCOM NOTE that may have been private."},
      {"file_name LIKE '%/photos/ann.jpg' OR file_name LIKE '%/photos/loose.jpg'",
       "Left out the description of 2 media items: it was imported by a 0.2.0 development build from a GEDCOM "
       "NOTE that may have been private."},
  };
  // Ann's photo is linked twice, so two links of one item count once.
  sql("INSERT INTO media_link (media_item_id, target_kind, target_id) SELECT m.id, 'person', p.id "
      "FROM media_item m, person p WHERE m.file_name LIKE '%/photos/ann.jpg' AND p.display_name LIKE 'Old%'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    // Each round clears the marks of the round before, gives both media items the same caption,
    // then marks those the case selects.
    sql(std::string("DELETE FROM setting WHERE name LIKE 'gedcom-extra:media_item:%';"
                    "UPDATE media_item SET description='Secret caption';"
                    "INSERT INTO setting (name, value) SELECT 'gedcom-extra:media_item:' || id, "
                    "'{\"description_private\":true}' FROM media_item WHERE ") +
        c.files);
    ExportOptions options;
    options.exclude_private = true;
    ExportPreview out = preview(options);
    // Exactly one warning, whose number counts items: ann.jpg has two links by now but appears as
    // 1.
    EXPECT_EQ(out.summary.warnings, std::vector<std::string>{c.warning});
    // Both sides are booleans. With one item marked, the other still writes the shared caption, so
    // it is found; with both marked, which the OR in the condition tells, it is gone.
    EXPECT_EQ(out.text.find("Secret caption") == std::string::npos,
              std::string(c.files).find(" OR ") != std::string::npos);
    // The mark takes effect together with exclude_private; default options still write the
    // caption.
    EXPECT_NE(preview({}).text.find("1 NOTE Secret caption"), std::string::npos);
  }
}

TEST_F(ExportOptionsTest, UntrackedKeptDetailsAreReportedForExportedRecords) {
  gedcom::ExchangeExtras extras;
  // The entry has no identity, so nothing ties it to one particular NAME line of the person; the
  // export then drops it and warns instead of guessing.
  gedcom::NestedUnknown entry;
  entry.tag = "NAME";
  entry.children.push_back(gedcom::Node{2, std::nullopt, "_OLDNAME", std::string("x"), {}});
  // The same entry twice gives the 2 in the warning; equal entries are not merged.
  extras.nested_unknown = {entry, entry};
  const std::int64_t ann = person("Ann");
  auto stored = store::execute_sql(doc(), "INSERT OR REPLACE INTO setting (name, value) VALUES (?1, ?2)",
                                   {"gedcom-extra:person:" + std::to_string(ann), serialize_exchange_extras(extras)});
  ASSERT_TRUE(stored.has_value());
  ExportPreview out = preview({});
  EXPECT_EQ(out.summary.warnings,
            std::vector<std::string>{"Left out 2 kept GEDCOM details of NAME entries: they were kept by a 0.2.0 "
                                     "development build before each entry was tracked, so the entry they belong "
                                     "to cannot be proven."});
  EXPECT_EQ(out.text.find("_OLDNAME"), std::string::npos);
  ExportOptions elsewhere;
  elsewhere.scope.people = {person("Zed")};
  EXPECT_TRUE(preview(elsewhere).summary.warnings.empty());
}

TEST_F(ExportOptionsTest, KeptListsThatDoNotReadFailTheExport) {
  for (const char* name : {"gedcom-header:broken", "gedcom-records:broken"}) {
    SCOPED_TRACE(name);
    // Removes the entry of the round before, so that the header list and the record list each have
    // to fail by themselves.
    sql("DELETE FROM setting WHERE name LIKE '%:broken'");
    sql(std::string("INSERT INTO setting (name, value) VALUES ('") + name + "', '[{\"tag\":1}]')");
    auto out = preview_gedcom_export(doc(), {});
    ASSERT_FALSE(out.has_value());
    // The export hands on the reader's message unchanged, so the expected text comes from the
    // reader itself. The input fails because tag is a number, not a string.
    EXPECT_EQ(out.error(), parse_node_list_json("[{\"tag\":1}]").error());
  }
}

// X is a partner of Y in F1 and of Z in F2. With Y private and left out, F1 has X alone, but it
// must stay the first of X's two families, and no _QVL_SPOUSE_ORDER line may appear.
TEST(ExportFamilies, APrivatePartnerStillCountsForTheSpouseOrder) {
  auto doc = store::open_connection(":memory:");
  ASSERT_TRUE(doc.has_value());
  auto imported =
      import_text(*doc,
                  "0 HEAD\n0 @X@ INDI\n1 NAME X /A/\n1 FAMS @F1@\n1 FAMS @F2@\n0 @Y@ INDI\n1 NAME Y /B/\n1 FAMS @F1@\n"
                  "0 @Z@ INDI\n1 NAME Z /C/\n1 FAMS @F2@\n0 @F1@ FAM\n1 HUSB @X@\n1 WIFE @Y@\n"
                  "0 @F2@ FAM\n1 HUSB @X@\n1 WIFE @Z@\n0 TRLR\n");
  ASSERT_TRUE(imported.has_value()) << imported.error();
  ASSERT_TRUE(doc->execute_batch("UPDATE person SET private=1 WHERE display_name LIKE 'Y%'").has_value());
  ExportOptions options;
  options.exclude_private = true;
  auto out = preview_gedcom_export(*doc, options);
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(out->text.find("Y /B/"), std::string::npos);
  // The order is that of the family records, so the FAMS lines say it alone.
  EXPECT_NE(out->text.find("1 FAMS @F1@\n1 FAMS @F2@\n"), std::string::npos);
  EXPECT_EQ(out->text.find("_QVL_SPOUSE_ORDER"), std::string::npos);
}

TEST(ExportMediaPaths, RelocationTable) {
  struct Case {
    const char* file;
    bool tree;
    const char* expected;
  };
  // Empty names, URLs, drive paths and server shares stay as they are. A relative path is joined
  // to the tree's folder with backslashes turned into slashes, or kept when there is no folder. A
  // path under /out or /link loses that prefix, matched by whole folder names, so /outer/f.jpg is
  // not cut. The .. in /trees/../out/c.jpg is not resolved, so that path is not taken as being
  // under /out.
  const Case cases[] = {
      {"", true, ""},
      {"https://example.org/a.jpg", true, "https://example.org/a.jpg"},
      {"mailto:someone@example.org", true, "mailto:someone@example.org"},
      {"C:\\pics\\a.jpg", true, "C:\\pics\\a.jpg"},
      {"\\\\server\\share\\a.jpg", true, "\\\\server\\share\\a.jpg"},
      {"media/a.jpg", false, "media/a.jpg"},
      {"media/a.jpg", true, "/trees/media/a.jpg"},
      {"media\\b.jpg", true, "/trees/media/b.jpg"},
      {"../out/c.jpg", true, "/trees/../out/c.jpg"},
      {"/out/sub/d.jpg", true, "sub/d.jpg"},
      {"/link/e.jpg", true, "e.jpg"},
      {"/outer/f.jpg", true, "/outer/f.jpg"},
      {"/elsewhere/g.jpg", false, "/elsewhere/g.jpg"},
  };
  for (const auto& c : cases) {
    std::vector<gedcom::GMediaObject> media(1);
    media[0].files.push_back({c.file, std::nullopt, std::nullopt, std::nullopt});
    relocate_media_paths(c.tree ? std::optional<fs::path>("/trees") : std::nullopt, "/out", "/link", media);
    EXPECT_EQ(media[0].files[0].file, c.expected) << c.file;
  }
  std::vector<gedcom::GMediaObject> into_tree(1);
  into_tree[0].files.push_back({"media/a.jpg", std::nullopt, std::nullopt, std::nullopt});
  // With the tree's folder as the target, media/a.jpg is first joined to /trees/media/a.jpg and
  // then cut back to what it was.
  relocate_media_paths(fs::path("/trees"), "/trees", "/trees", into_tree);
  EXPECT_EQ(into_tree[0].files[0].file, "media/a.jpg");
}

TEST(ExportMediaPaths, TheFileNamesMediaFromItsOwnFolder) {
  // The process id keeps parallel runs apart, and remove_all clears what an earlier run with the
  // same id left.
  fs::path folder = fs::temp_directory_path() / ("qvl-relocate-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "tree");
  fs::create_directories(folder / "out");
  // The temporary folder may be reached through a symbolic link; the canonical path is the one to
  // compare with the file URL expected below.
  fs::path tree_folder = fs::canonical(folder / "tree");
  {
    // The inner block closes the tree before the files are read and the folder is removed.
    auto doc = store::create_tree((tree_folder / "family.qvl").string(), "Family");
    ASSERT_TRUE(doc.has_value());
    auto imported = import_text(*doc, "0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n1 OBJE\n2 FILE media/a.jpg\n0 TRLR\n",
                                tree_folder.string());
    ASSERT_TRUE(imported.has_value()) << imported.error();
    auto beside = export_gedcom_file(*doc, (tree_folder / "beside.ged").string(), {});
    ASSERT_TRUE(beside.has_value()) << beside.error();
    auto away = export_gedcom_file(*doc, (folder / "out" / "away.ged").string(), {});
    ASSERT_TRUE(away.has_value()) << away.error();
  }
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  };
  EXPECT_NE(read(tree_folder / "beside.ged").find("1 FILE media/a.jpg\n"), std::string::npos);
  // 7.0 names a file outside the export's folder by its file URL.
  EXPECT_NE(read(folder / "out" / "away.ged").find("1 FILE file://" + (tree_folder / "media/a.jpg").string() + "\n"),
            std::string::npos);
  fs::remove_all(folder);
}

TEST_F(ExportOptionsTest, ThePreviewReportsWhatTheExportWrites) {
  // Marks the description of each media item as private, so that leaving out private data gives a
  // warning and the lists compared below are not empty.
  sql("UPDATE media_item SET description='Secret caption';"
      "INSERT OR REPLACE INTO setting (name, value) SELECT 'gedcom-extra:media_item:' || id, "
      "'{\"description_private\":true}' FROM media_item");
  fs::path folder = fs::temp_directory_path() / ("qvl-preview-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (bool gedcom7 : {true, false}) {
    ExportOptions options;
    options.exclude_private = true;
    options.gedcom7 = gedcom7;
    ExportPreview shown = preview(options);
    fs::path path = folder / (gedcom7 ? "seven.ged" : "five.ged");
    auto written = export_gedcom_file(doc(), path.string(), options);
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(written->individuals, shown.summary.individuals);
    EXPECT_EQ(written->families, shown.summary.families);
    EXPECT_EQ(written->sources, shown.summary.sources);
    // A preview writes no file, so it has no path to report.
    EXPECT_TRUE(shown.summary.path.empty());
    // The preview keeps the export's own warnings and the writer's apart; the export reports them
    // as one list, in this order.
    std::vector<std::string> expected = shown.summary.warnings;
    expected.insert(expected.end(), shown.writer_warnings.begin(), shown.writer_warnings.end());
    EXPECT_EQ(written->warnings, expected);
    // Guards the comparison above against passing on two empty lists.
    EXPECT_FALSE(shown.summary.warnings.empty());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), shown.text);
  }
  fs::remove_all(folder);
}

TEST(ExportWarnings, UndeclaredTags) {
  gedcom::GedcomWriteOutput output;
  output.warnings = {"earlier"};
  // Without undeclared tags the earlier warnings come back with nothing added.
  EXPECT_EQ(undeclared_tags_warning(output), std::vector<std::string>{"earlier"});
  output.undeclared_tags = {"_AGER"};
  // The new warning goes after the earlier ones, so back() finds it. One tag takes the singular
  // wording, two the plural, with the tags joined by commas.
  EXPECT_EQ(undeclared_tags_warning(output).back(),
            "GEDCOM 7.0: 1 extension tag kept from other programs has no published definition, so the file does not "
            "declare it (HEAD.SCHMA): _AGER. The data is written unchanged; a validator may list it as undocumented.");
  output.undeclared_tags = {"_AGER", "_MSTAT"};
  EXPECT_EQ(undeclared_tags_warning(output).back(),
            "GEDCOM 7.0: 2 extension tags kept from other programs have no published definition, so the file does "
            "not declare them (HEAD.SCHMA): _AGER, _MSTAT. The data is written unchanged; a validator may list them "
            "as undocumented.");
}

}  // namespace
}  // namespace qvl::migrate
