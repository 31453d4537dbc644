// GEDCOM import: the public sample files, kept structures, families and
// parentage, and the all-or-nothing transaction.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

#include "import_fixture.hpp"
#include "tree_fixture.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

using testing::count;
using testing::file_text;
using testing::memory_tree;
using testing::text_of;

// A copy of one fixture folder in a fresh temporary folder.
fs::path copy_fixtures(const std::string& folder) {
  // The process id keeps test programs running at the same time out of each other's folders. A
  // folder left by an earlier process with the same id is removed first, because fs::copy without
  // an overwrite option reports an error when a file already exists in the target.
  fs::path target = fs::temp_directory_path() / ("qvl-import-" + folder + "-" + std::to_string(::getpid()));
  fs::remove_all(target);
  fs::create_directories(target);
  fs::copy(fs::path(QVL_FIXTURES_DIR) / "gedcom" / folder, target, fs::copy_options::recursive);
  // fs::copy carries the permissions of the source along. Fixtures checked out read-only would
  // give read-only folders here, and the caller's remove_all could not delete what is in them, so
  // the owner's write bit is added to every entry.
  for (auto& entry : fs::recursive_directory_iterator(target))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  return target;
}

// Level-0 records with the tag ("0 TAG" or "0 @X@ TAG"), whatever the line ends.
std::size_t records_of(const std::string& text, const std::string& tag) {
  // The count is made straight from the bytes, without the lexer or reader, so that it can serve
  // as an independent check on the import. A line "0 @I1@ INDI" is cut down to "@I1@ INDI", then
  // to "INDI", and is then compared with the tag.
  std::size_t n = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // Either character ends a line, so CR, LF and CRLF files all work. With CRLF an empty line
    // appears between the two characters, which fails the "0 " test and is not counted.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.starts_with("0 ")) {
      line.remove_prefix(2);
      if (line.starts_with("@")) {
        std::size_t close = line.find('@', 1);
        // An identifier with no closing @ leaves an empty view, which matches no tag.
        line = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
        if (line.starts_with(" ")) line.remove_prefix(1);
      }
      // The tag must end the line or be followed by a space, so asking for "FAM" does not count a
      // record whose longer tag merely begins with those letters.
      if (line.starts_with(tag) && (line.size() == tag.size() || line[tag.size()] == ' ')) ++n;
    }
    start = end + 1;
  }
  return n;
}

// Counts the FAM records that were folded into an earlier family, told by the wording of their
// report lines. Such a record is not in stats.families, so families plus this number should equal
// the FAM records in the file. A change to that message's wording breaks the callers' sums.
std::size_t combined_lines(const GedcomImportStats& stats) {
  std::size_t n = 0;
  for (const auto& line : stats.errors)
    if (line.find("names the same parents as family") != std::string::npos) ++n;
  return n;
}

// Lists the GEDCOM files directly inside the folder, without descending into subfolders. The
// extension is lowered first so that ".GED" is found too, and the paths are sorted because
// directory_iterator promises no order.
std::vector<fs::path> gedcom_files(const fs::path& folder) {
  std::vector<fs::path> out;
  for (auto& entry : fs::directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    // The cast to unsigned char is required: std::tolower is undefined for the negative values a
    // plain char can hold.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ged") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every row of every table, as text, with what differs from one import to
// the next (generated identifiers, clock times) blotted out.
std::string tree_rows(store::TreeDocument& doc) {
  // The table names come from the schema itself, so a table added later is compared without a
  // change here. SQLite's own sqlite_ tables are left out.
  auto tables = store::collect_rows<std::string>(
      doc, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name", {},
      [](const store::Row& row) { return row.get_text(0); }, store::StatementSource::Plain);
  // An ASSERT macro returns without a value and cannot be used in a function that returns a
  // string. The failure is therefore recorded, and the function goes on with an empty list.
  EXPECT_TRUE(tables.has_value());
  std::string out;
  for (const auto& table : tables.value_or(std::vector<std::string>{})) {
    out += "== " + table + "\n";
    // Sorting on the first column keeps the text from depending on the order in which SQLite
    // happens to scan the table.
    auto rows = store::for_each_row(
        doc, "SELECT * FROM \"" + table + "\" ORDER BY 1", {},
        [&](const store::Row& row) -> std::expected<void, store::StoreError> {
          for (int k = 0; k < row.column_count(); ++k) {
            // SQLite types each value, not each column, so the storage class is asked for every
            // cell. Real numbers and blobs both become "<other>": a difference between two such
            // values does not show in the comparison.
            auto type = row.type(k);
            if (type && *type == store::StorageClass::Text)
              out += row.get_text(k).value_or("?");
            else if (type && *type == store::StorageClass::Integer)
              out += std::to_string(row.get_i64(k).value_or(0));
            else if (type && *type == store::StorageClass::Null)
              out += "<null>";
            else
              out += "<other>";
            out += '|';
          }
          out += '\n';
          return {};
        },
        store::StatementSource::Plain);
    EXPECT_TRUE(rows.has_value()) << table;
  }
  // The first pattern takes a UUID with or without its hyphens, the second a date followed by a
  // clock time. "2001-02-03T04:05:06Z" becomes "#", while a bare "1900-01-01" stays, so dates
  // without a time are still compared. The expression is static because compiling a std::regex is
  // slow and this runs for each small sample file, twice.
  static const std::regex generated(
      "[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}|"
      "\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?Z?");
  return std::regex_replace(out, generated, "#");
}

// A file on disk is read a record at a time, its persons and families on
// passes of their own; the tree it gives is the one its whole document gives
// (compared row by row for the files small enough to compare quickly).
TEST(GedcomImport, EverySampleFileGivesItsRecords) {
  for (const char* folder : {"gedcom555", "gedcom70", "other", "torture55"}) {
    fs::path copy = copy_fixtures(folder);
    for (const auto& file : gedcom_files(copy)) {
      SCOPED_TRACE(file.filename().string());
      // Each file gets a tree of its own, so the table counts below can be compared directly with
      // that one file's statistics.
      store::TreeDocument doc = memory_tree();
      auto stats = import_gedcom_file(doc, file.string());
      ASSERT_TRUE(stats.has_value()) << stats.error();
      std::string text = file_text(file);
      // UTF-16 files cannot be counted with a byte pattern; their UTF-8 twin is.
      if (file.filename().string().find("16") == std::string::npos) {
        EXPECT_EQ(stats->individuals, records_of(text, "INDI"));
        // Two FAM records naming the same couple give one family and one report line, hence the
        // sum: with six records of which one was combined, 5 + 1 must equal 6.
        EXPECT_EQ(stats->families + combined_lines(*stats), records_of(text, "FAM"));
        EXPECT_EQ(stats->sources, records_of(text, "SOUR"));
      }
      EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), static_cast<std::int64_t>(stats->individuals));
      // One such setting row is expected for every person, including those whose record holds
      // nothing unusual.
      EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:person:%'"),
                static_cast<std::int64_t>(stats->individuals));

      // The counts above have already been checked for a large file; only the second import and
      // the row comparison are skipped.
      if (text.size() > 100'000) continue;
      auto parsed = gedcom::parse_gedcom_nodes(text);
      ASSERT_TRUE(parsed.has_value());
      store::TreeDocument whole = memory_tree();
      // This route receives a parsed document and no path, so the base folder has to be worked out
      // from the file name and handed over.
      auto from_document =
          import_gedcom_document(whole, gedcom::read_gedcom_document(*parsed), import_base_folder(file.string()));
      ASSERT_TRUE(from_document.has_value()) << from_document.error();
      // The vectors are compared whole: both routes must report the same findings in the same
      // order, not merely the same set.
      EXPECT_EQ(stats->errors, from_document->errors);
      EXPECT_EQ(tree_rows(doc), tree_rows(whole));
    }
    fs::remove_all(copy);
  }
}

// What the persons name may come after them: notes, sources, families, and
// the family whose FAMC link carries the pedigree.
TEST(GedcomImport, PersonsReadOnTheSecondPassFindWhatTheFileHoldsAfterThem) {
  // A folder named after the process, as in copy_fixtures, but written from scratch with one small
  // file.
  const fs::path folder = fs::temp_directory_path() / ("qvl-import-forward-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "forward.ged";
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before
  // the import opens the file. The child @C@ comes first on purpose: the family, the note and the
  // source it points at are all defined further down.
  std::ofstream(file) << "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
                         "0 @C@ INDI\n1 NAME Cid /Roe/\n1 FAMC @F@\n2 PEDI adopted\n1 NOTE @N1@\n"
                         "1 BIRT\n2 DATE 1 JAN 1900\n2 SOUR @S1@\n3 PAGE p. 7\n"
                         "0 @A@ INDI\n1 NAME Ann /Roe/\n1 FAMS @F@\n"
                         "0 @F@ FAM\n1 WIFE @A@\n1 CHIL @C@\n"
                         "0 @N1@ NOTE Found in the parish book\n"
                         "0 @S1@ SOUR\n1 TITL Parish book\n"
                         "0 TRLR\n";
  store::TreeDocument doc = memory_tree();
  auto stats = import_gedcom_file(doc, file.string());
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(stats->individuals, 2u);
  EXPECT_EQ(stats->families, 1u);
  EXPECT_EQ(text_of(doc, "SELECT text FROM note"), "Found in the parish book");
  // Joining the citation to its source shows that the forward pointer @S1@ was resolved, and that
  // the PAGE line below it went to the citation and not to the source.
  EXPECT_EQ(
      text_of(
          doc,
          "SELECT s.title || ' ' || c.page_number FROM citation c JOIN master_source s ON s.id = c.master_source_id"),
      "Parish book p. 7");
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM child_link"), 1);
  // Only the mother is known here. The two nature columns are joined into one string so that the
  // check does not depend on which of them holds the value for her.
  EXPECT_NE(text_of(doc, "SELECT group_concat(father_nature || mother_nature) FROM child_link").find("adopted"),
            std::string::npos);

  // Two persons of one identifier are refused before anything is written,
  // though the persons are read only after the check.
  std::ofstream(file) << "0 HEAD\n0 @S1@ SOUR\n1 TITL Book\n0 @I1@ INDI\n0 @I1@ INDI\n0 TRLR\n";
  auto refused = import_gedcom_file(doc, file.string());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "Duplicate GEDCOM cross-reference @I1@: the file has two INDI records with this identifier");
  // Both counts are still those of the first import. The source stands before the duplicate
  // persons in the refused file, so a check made only when the persons are reached could have left
  // a second master_source row.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), 2);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM master_source"), 1);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qvl::migrate

namespace qvl::migrate {
namespace {

using testing::import_text;

// The status is derived from the events of the family record. With several events one outweighs
// the other: divorce over marriage, annulment over divorce. A MARR whose value is N, or an
// engagement alone, leaves the status empty.
TEST(GedcomImport, CoupleStatusFollowsTheStrongestEvent) {
  struct Case {
    const char* events;
    const char* status;
  };
  const Case cases[] = {
      {"1 MARR\n", "married"}, {"1 MARR\n1 DIV\n", "divorced"}, {"1 DIV\n1 ANUL\n", "annulled"}, {"1 MARR N\n", ""},
      {"1 ENGA\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    // A new tree for each case leaves exactly one relationship, which is why the query below needs
    // no WHERE clause.
    store::TreeDocument doc = memory_tree();
    std::string text =
        std::string("0 HEAD\n0 @A@ INDI\n0 @B@ INDI\n0 @F@ FAM\n1 HUSB @A@\n1 WIFE @B@\n") + c.events + "0 TRLR\n";
    ASSERT_TRUE(import_text(doc, text).has_value());
    EXPECT_EQ(text_of(doc, "SELECT status FROM relationship"), c.status);
  }
}

// PEDI on the child's FAMC link speaks for both parents, while _FREL and _MREL below CHIL speak
// for one parent each and win over it. In the last case PEDI gives adopted for both and _MREL
// replaces the mother's with step. Letter case is ignored, "Natural" is stored as birth, and an
// unknown word counts as birth.
TEST(GedcomImport, ChildNaturesComeFromPediOrParentRelations) {
  struct Case {
    const char* child_lines;  // below "1 CHIL @C@"
    const char* famc_lines;   // below the child's "1 FAMC @F@"
    const char* father;       // nature toward the husband
    const char* mother;       // nature toward the wife
  };
  const Case cases[] = {
      {"", "", "birth", "birth"},
      {"", "2 PEDI Adopted\n", "adopted", "adopted"},
      {"", "2 PEDI whatever\n", "birth", "birth"},
      {"2 _FREL Natural\n2 _MREL Foster\n", "", "birth", "foster"},
      {"2 _MREL Step\n", "2 PEDI adopted\n", "adopted", "step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.child_lines) + c.famc_lines);
    store::TreeDocument doc = memory_tree();
    // The wife comes first so that the HUSB is the second partner slot.
    std::string text = std::string("0 HEAD\n0 @W@ INDI\n1 SEX F\n0 @H@ INDI\n1 SEX M\n0 @C@ INDI\n1 FAMC @F@\n") +
                       c.famc_lines + "0 @F@ FAM\n1 HUSB @H@\n1 WIFE @W@\n1 CHIL @C@\n" + c.child_lines + "0 TRLR\n";
    ASSERT_TRUE(import_text(doc, text).has_value());
    // The columns are read by partner slot: father_nature goes with person1 and mother_nature with
    // person2. The query therefore looks up which slot the man is in before choosing a column, and
    // the next query makes the opposite choice for the wife.
    EXPECT_EQ(text_of(doc,
                      "SELECT CASE WHEN r.person1_id = (SELECT id FROM person WHERE sex='M') THEN c.father_nature "
                      "ELSE c.mother_nature END FROM child_link c JOIN relationship r ON r.id = c.relationship_id"),
              c.father);
    EXPECT_EQ(text_of(doc,
                      "SELECT CASE WHEN r.person1_id = (SELECT id FROM person WHERE sex='M') THEN c.mother_nature "
                      "ELSE c.father_nature END FROM child_link c JOIN relationship r ON r.id = c.relationship_id"),
              c.mother);
  }
}

// A TYPE text is turned into a tag by an underscore and its letters in capitals without spaces,
// cut after twelve: "Ordination at sea" gives _ORDINATIONAT, while "Height class", with eleven
// letters, is kept whole. Spellings that differ only in case share one fact type, which keeps the
// name first seen.
TEST(GedcomImport, TypedEventsBecomeOneCustomFactType) {
  store::TreeDocument doc = memory_tree();
  auto stats = import_text(doc,
                           "0 HEAD\n0 @A@ INDI\n1 EVEN\n2 TYPE Ordination at sea\n1 EVEN\n2 TYPE ordination AT SEA\n"
                           "1 EVEN\n2 TYPE   \n1 FACT Tall\n2 TYPE Height class\n0 TRLR\n");
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM fact WHERE tag = '_ORDINATIONAT'"), 2);
  EXPECT_EQ(count(doc,
                  "SELECT COUNT(*) FROM fact_type WHERE custom = 1 AND name = 'Ordination at sea' "
                  "AND class = 'person_event'"),
            1);
  // A TYPE of nothing but spaces counts as no type, so that event stays a plain EVEN.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM fact WHERE tag = 'EVEN'"), 1);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM fact WHERE tag = '_HEIGHTCLASS' AND description = 'Tall'"), 1);
}

// Persons are written in groups: across group boundaries every kept NAME
// detail, fact note, summary and family link must still reach the rows of
// its own individual. Every third individual starts with a blank name, which
// is not stored but keeps its place among the NAME lines.
TEST(GedcomImport, ManyIndividualsKeepTheirOwnNamesFactsAndLinks) {
  // An odd number, so the last individual has no partner in the pairing below: the husbands are 1,
  // 3 and so on up to 2343, which makes 1172 families, the same as 2345 / 2 in whole numbers.
  constexpr int individuals = 2345;
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n";
  for (int i = 1; i <= individuals; ++i) {
    std::string n = std::to_string(i);
    text += "0 @I" + n + "@ INDI\n";
    if (i % 3 == 0) text += "1 NAME //\n";
    // Every value carries the individual's own number, so the queries can tell from the text alone
    // whether a row landed on the right person. The unknown _NICKX line hangs below the second
    // real name, which is the third NAME line for every third individual.
    text += "1 NAME A" + n + " /S" + n + "/\n1 NAME B" + n + " /T/\n2 _NICKX k" + n + "\n";
    // The year repeats after 300 individuals: number 7 and number 307 are both born in 1707. The
    // birth_year query below uses the same formula.
    text += "1 BIRT\n2 DATE " + std::to_string(1700 + i % 300) + "\n2 NOTE n" + n + "\n";
  }
  for (int i = 1; i < individuals; i += 2)
    text += "0 @F" + std::to_string(i) + "@ FAM\n1 HUSB @I" + std::to_string(i) + "@\n1 CHIL @I" +
            std::to_string(i + 1) + "@\n";
  store::TreeDocument doc = memory_tree();
  auto stats = import_text(doc, text + "0 TRLR\n");
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), individuals);
  // The blank names add no rows, so each person has exactly two whatever the number of NAME lines.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person_name"), 2 * individuals);
  // The kept _NICKX line is bound to the person's own B name row.
  EXPECT_EQ(count(doc,
                  "SELECT COUNT(*) FROM setting s JOIN person_name pn "
                  "ON pn.id = json_extract(s.value, '$.nested_unknown[0].identity') "
                  "WHERE s.name = 'gedcom-extra:person:' || pn.person_id "
                  "AND 'k' || substr(pn.given, 2) = json_extract(s.value, '$.nested_unknown[0].children[0].value')"),
            individuals);
  // For individual 7 the note "n7" must hang on the BIRT fact of the person who has the given name
  // "A7". Each person also has a B name, and the condition on A keeps the join from counting
  // anybody twice.
  EXPECT_EQ(count(doc,
                  "SELECT COUNT(*) FROM note n JOIN fact f ON n.target_kind = 'fact' AND f.id = n.target_id "
                  "JOIN person_name pn ON pn.person_id = f.target_id AND f.target_kind = 'person' "
                  "WHERE pn.given = 'A' || substr(n.text, 2) AND f.tag = 'BIRT' AND f.preferred = 1"),
            individuals);
  // The blank first name must not become the preferred one. For individual 7 the preferred row has
  // to be A7 with surname S7, the display name "A7 S7" and the birth year 1707.
  EXPECT_EQ(count(doc,
                  "SELECT COUNT(*) FROM person p JOIN person_name pn ON pn.person_id = p.id AND pn.preferred = 1 "
                  "WHERE p.display_name = pn.given || ' ' || pn.surname AND pn.given = 'A' || substr(pn.surname, 2) "
                  "AND p.birth_year = 1700 + CAST(substr(pn.surname, 2) AS INTEGER) % 300"),
            individuals);
  // Each child was given the number after its father's, so comparing the digits of the two
  // preferred names proves that a link joins the right pair, for example A8 under A7.
  EXPECT_EQ(count(doc,
                  "SELECT COUNT(*) FROM child_link cl JOIN relationship r ON r.id = cl.relationship_id "
                  "JOIN person_name c ON c.person_id = cl.child_id AND c.preferred = 1 "
                  "JOIN person_name h ON h.person_id = r.person1_id AND h.preferred = 1 "
                  "WHERE CAST(substr(c.given, 2) AS INTEGER) = CAST(substr(h.given, 2) AS INTEGER) + 1"),
            individuals / 2);
}

TEST(GedcomImport, DuplicateIdentifiersOfOneKindAreRefusedBeforeWriting) {
  store::TreeDocument doc = memory_tree();
  auto refused = import_text(doc, "0 HEAD\n0 @I1@ INDI\n0 @I1@ INDI\n0 TRLR\n");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "Duplicate GEDCOM cross-reference @I1@: the file has two INDI records with this identifier");
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), 0);

  // Custom records count as one kind together: the two tags differ, yet the shared identifier is
  // still refused.
  auto custom = import_text(doc, "0 HEAD\n0 @X@ _ONE\n0 @X@ _TWO\n0 TRLR\n");
  ASSERT_FALSE(custom.has_value());
  EXPECT_NE(custom.error().find("two custom records"), std::string::npos);

  // The same identifier under two kinds is accepted, and reported once.
  auto shared = import_text(doc, "0 HEAD\n0 @X1@ INDI\n0 @X1@ FAM\n1 HUSB @X1@\n0 TRLR\n");
  ASSERT_TRUE(shared.has_value()) << shared.error();
  EXPECT_EQ(shared->individuals, 1u);
  EXPECT_EQ(shared->families, 1u);
}

// An import must undo everything it wrote when a later statement fails. The first import supplies
// content that has to survive, so that an emptied tree would not pass.
TEST(GedcomImport, AFailureHalfwayLeavesTheTreeAsItWas) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, "0 HEAD\n0 @P@ INDI\n1 NAME Old /Tree/\n0 TRLR\n").has_value());
  // RAISE(ABORT) takes back only the failing statement and leaves the transaction open, so the
  // import has to do the rollback itself.
  ASSERT_TRUE(doc.execute_batch("CREATE TEMP TRIGGER no_couples BEFORE INSERT ON relationship "
                                "BEGIN SELECT RAISE(ABORT, 'no couples today'); END")
                  .has_value());
  auto failed = import_text(doc,
                            "0 HEAD\n0 @A@ INDI\n1 NAME Ann /New/\n0 @B@ INDI\n0 @S@ SOUR\n1 TITL Book\n"
                            "0 @F@ FAM\n1 HUSB @A@\n1 WIFE @B@\n0 TRLR\n");
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("no couples today"), std::string::npos);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), 1);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM master_source"), 0);
  // The one remaining row belongs to the person of the first import.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:%'"), 1);
  // Autocommit is on again only when no transaction is left open; otherwise later writes to this
  // document would join the failed one.
  EXPECT_TRUE(doc.is_autocommit());
}

// Within one file every FAM record is its own union: two records naming the
// same lone parent stay two relationships, each with its own children; two
// naming the same two partners are one.
TEST(GedcomImport, FamiliesOfOneKnownParentStayApart) {
  const std::string file =
      "0 HEAD\n"
      "0 @D@ INDI\n1 NAME Dan /Lane/\n0 @M@ INDI\n1 NAME May /Lane/\n"
      "0 @A@ INDI\n1 NAME Al /Lane/\n0 @B@ INDI\n1 NAME Bo /Lane/\n0 @C@ INDI\n1 NAME Cy /Lane/\n"
      "0 @E@ INDI\n1 NAME Ed /Lane/\n0 @G@ INDI\n1 NAME Gus /Lane/\n"
      "0 @F1@ FAM\n1 HUSB @D@\n1 CHIL @A@\n"
      "0 @F2@ FAM\n1 HUSB @D@\n1 CHIL @B@\n1 CHIL @C@\n"
      "0 @F3@ FAM\n1 WIFE @M@\n1 CHIL @E@\n"
      "0 @F4@ FAM\n1 WIFE @M@\n"
      "0 @F5@ FAM\n1 HUSB @D@\n1 WIFE @M@\n1 CHIL @G@\n"
      "0 @F6@ FAM\n1 HUSB @D@\n1 WIFE @M@\n"
      "0 TRLR\n";
  // Each relationship of the persons from the given id on: its partners and
  // its children.
  auto unions = [](store::TreeDocument& doc, std::int64_t first_person) {
    const std::string from = std::to_string(first_person);
    // Gives one "partners : children" entry for each relationship, in id order, with names sorted
    // inside each list. group_concat over no rows yields NULL, and NULL would swallow the whole
    // entry, so COALESCE turns it into an empty string. A missing partner is NULL as well and
    // never satisfies >=, so the known partner alone decides whether the row is included.
    return text_of(doc,
                   "SELECT group_concat(partners || ' : ' || children, '; ') FROM (SELECT "
                   "(SELECT COALESCE(group_concat(n, ','), '') FROM (SELECT display_name n FROM person "
                   "WHERE id IN (r.person1_id, r.person2_id) ORDER BY n)) AS partners, "
                   "(SELECT COALESCE(group_concat(n, ','), '') FROM (SELECT p.display_name n FROM child_link c "
                   "JOIN person p ON p.id = c.child_id WHERE c.relationship_id = r.id ORDER BY n)) AS children "
                   "FROM relationship r WHERE r.person1_id >= " +
                       from + " OR r.person2_id >= " + from + " ORDER BY r.id)");
  };
  // Six FAM records give five entries. F4 has no child and ends after its colon, and F6 names the
  // same couple as F5 and adds nothing.
  const std::string expected =
      "Dan Lane : Al Lane; Dan Lane : Bo Lane,Cy Lane; May Lane : Ed Lane; May Lane : ; Dan Lane,May Lane : Gus Lane";

  store::TreeDocument doc = memory_tree();
  auto parsed = gedcom::parse_gedcom_nodes(file);
  ASSERT_TRUE(parsed.has_value());
  const gedcom::GedcomDocument document = gedcom::read_gedcom_document(*parsed);
  auto stats = import_gedcom_document(doc, document, ".");
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(stats->families, 5u);
  EXPECT_EQ(combined_lines(*stats), 1u);
  EXPECT_EQ(unions(doc, 1), expected);

  // Merged again, the file's persons are new rows with their own five
  // relationships; none of the tree's relationships is reached again.
  const std::int64_t first_new = count(doc, "SELECT MAX(id) FROM person") + 1;
  // The same parsed document is used again. Since first_new is one above the highest person id so
  // far, it separates the persons of the tree from those the merge adds.
  auto merged = merge_gedcom_document(doc, document, ".", "Merge lane.ged");
  ASSERT_TRUE(merged.has_value()) << merged.error();
  EXPECT_EQ(merged->families, 5u);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM relationship"), 10);
  EXPECT_EQ(unions(doc, first_new), expected);
  // Looks for a relationship that has a new child but an old partner, which would mean that the
  // merge had attached the child to a family already in the tree.
  EXPECT_EQ(count(doc,
                  "SELECT COUNT(*) FROM relationship WHERE id IN (SELECT relationship_id FROM child_link "
                  "WHERE child_id >= " +
                      std::to_string(first_new) + ") AND (person1_id < " + std::to_string(first_new) +
                      " OR person2_id < " + std::to_string(first_new) + ")"),
            0);
}

// Only a regular file is read, without waiting on what is not one, and only
// when it fits the size an import can hold; nothing is written otherwise.
TEST(GedcomImport, OnlyARegularFileOfAnImportableSizeIsRead) {
  const fs::path dir = fs::temp_directory_path() / ("qvl-import-paths-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Creates the parent folder as well. The folder carries a .ged name, so the extension alone
  // cannot tell it from a file.
  fs::create_directories(dir / "folder.ged");
  const std::string fifo = (dir / "pipe.ged").string();
  // A pipe nobody writes to blocks an ordinary open for reading. An import that opened it that way
  // would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = (dir / "huge.ged").string();
  { std::ofstream(huge) << "0 HEAD\n"; }
  // This is 5 GiB. The shift is done in uintmax_t because the result does not fit in an int. The
  // stream above sits in its own braces so that it is closed before the file is resized.
  fs::resize_file(huge, std::uintmax_t{5} << 30);  // sparse: nothing of it is ever read
  const std::string folder = (dir / "folder.ged").string();
  const std::string missing = (dir / "missing.ged").string();
  const struct {
    std::string path;
    std::string error_start;
  } cases[] = {
      {folder, folder + " is a folder, not a file"},
      {fifo, "cannot read " + fifo + ": not a regular file"},
      {huge, "cannot read " + huge + ": the file is larger than the "},
      {missing, "cannot read " + missing + ": No such file or directory"},
  };
  // All cases share one tree, so the single count at the end covers each of the refusals.
  store::TreeDocument doc = memory_tree();
  for (const auto& c : cases) {
    auto refused = import_gedcom_file(doc, c.path);
    ASSERT_FALSE(refused.has_value()) << c.path;
    // Only the start is compared, which keeps the size limit named in the message out of the test.
    EXPECT_TRUE(refused.error().starts_with(c.error_start)) << refused.error();
  }
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), 0);
  fs::remove_all(dir);
}

// A value with a NUL byte and a family with one person in both partner
// slots are repaired on the way in, and the report says so.
TEST(GedcomImport, NulBytesAndAPersonMarriedToItselfAreRepairedAndReported) {
  using namespace std::string_literals;
  store::TreeDocument doc = memory_tree();
  // The s suffix makes a std::string of the full length. As a plain C string the text would end at
  // the NUL, after "Jo". The NAME is the third line, which is the number the report must give.
  auto stats = import_text(doc,
                           "0 HEAD\n0 @I1@ INDI\n1 NAME Jo\0hn /Smith/\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I1@\n"
                           "0 TRLR\n"s);
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(text_of(doc, "SELECT display_name FROM person"), "John Smith");
  EXPECT_EQ(text_of(doc,
                    "SELECT COUNT(*) || ' ' || IFNULL(person2_id, 'none') FROM relationship"
                    " WHERE person1_id = (SELECT id FROM person)"),
            "1 none");
  for (const char* line : {"Family @F1@ names @I1@ as both husband and wife; the wife was left out.",
                           "Line 3 holds NUL bytes, which were left out of its value."})
    EXPECT_NE(std::find(stats->errors.begin(), stats->errors.end(), line), stats->errors.end()) << line;
}

// A file that fills up halfway: SQLite may roll the transaction back by
// itself, and then nothing of the import (held change-log rows included)
// may be written after it; the failure shown is the full file's.
TEST(GedcomImport, AFullFileLeavesTheTreeAndItsLogAsTheyWere) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, "0 HEAD\n0 @P@ INDI\n1 NAME Old /Tree/\n0 TRLR\n").has_value());
  // The highest change_log id is included beside the counts, so a log row replaced by a newer one
  // is noticed even when the number of rows stays the same.
  const std::string dump_sql =
      "SELECT (SELECT COUNT(*) FROM person) || ' ' || (SELECT COUNT(*) FROM relationship) || ' ' || "
      "(SELECT COUNT(*) FROM fact) || ' ' || (SELECT COUNT(*) FROM change_log) || ' ' || "
      "(SELECT IFNULL(MAX(id), 0) FROM change_log)";
  const std::string before = text_of(doc, dump_sql);
  std::string big = "0 HEAD\n";
  for (int i = 0; i < 3000; ++i) {
    big += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Person" + std::to_string(i) +
           " /Family/\n1 BIRT\n2 DATE 1 JAN 1900\n";
    // Every odd individual is married to the one before it, so relationships are written as well
    // as persons and facts.
    if (i % 2)
      big += "0 @F" + std::to_string(i) + "@ FAM\n1 HUSB @I" + std::to_string(i - 1) + "@\n1 WIFE @I" +
             std::to_string(i) + "@\n";
  }
  big += "0 TRLR\n";
  const std::int64_t pages = count(doc, "PRAGMA page_count");
  // The ceiling is set relative to the present size. The import can start writing, but runs out of
  // pages before its 3000 persons are stored.
  ASSERT_TRUE(doc.execute_batch("PRAGMA max_page_count = " + std::to_string(pages + 40)).has_value());
  auto failed = import_text(doc, big);
  ASSERT_FALSE(failed.has_value());
  // The whole message is compared. If SQLite has already rolled back, another ROLLBACK fails with
  // an error of its own, and that one must not replace the real cause.
  EXPECT_EQ(failed.error(), "database: database or disk is full");
  EXPECT_TRUE(doc.is_autocommit());
  EXPECT_EQ(text_of(doc, dump_sql), before);
  // With the ceiling lifted, the same text must go in on the same connection, which shows that the
  // failure left nothing behind to block later imports.
  ASSERT_TRUE(doc.execute_batch("PRAGMA max_page_count = 1073741823").has_value());
  auto again = import_text(doc, big);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->individuals, 3000u);
}

// Lines the reader repaired and a file cut off inside a line are in the
// import's summary, line by line.
TEST(GedcomImport, RepairedLevelsAndACutLineAreInTheSummary) {
  store::TreeDocument doc = memory_tree();
  // The text ends without a line break and without TRLR, which is how the reader can tell that it
  // was cut. The DATE line jumps from level 1 to level 4 and is read as a child of BIRT, at level
  // 2.
  auto stats = import_text(doc, "0 HEAD\n0 @A@ INDI\n1 BIRT\n4 DATE 1850\n2 PLAC Leeds\n0 @B@ INDI\n1 NAME Bo");
  ASSERT_TRUE(stats.has_value()) << stats.error();
  // Comparing the whole list also proves that the intact lines, such as PLAC at level 2, cause no
  // report.
  EXPECT_EQ(stats->errors,
            (std::vector<std::string>{
                "Line 4 is written at level 4 under a line read at level 1; it was read at level 2.",
                "This file stops in the middle of line 7 (\"1 NAME Bo\"), with no 0 TRLR after it: it was cut off "
                "there. That line may be incomplete, the record @B@ INDI ends with it, and whatever the file held "
                "after it was not read."}));
}

// One import brings together pointers to a missing note, source, repository and child, a repeated
// couple and a blank title. None of them may stop it; each must leave its line in the report.
TEST(GedcomImport, FindingsAreReportedAndTheImportGoesOn) {
  store::TreeDocument doc = memory_tree();
  auto stats = import_text(doc,
                           "0 HEAD\n"
                           "0 @A@ INDI\n1 NOTE @N9@\n1 SOUR @S9@\n1 BIRT\n2 SOUR @S9@\n3 PAGE p. 4\n"
                           "1 DEAT\n2 _WHO @B@\n2 _GONE @NOWHERE@\n2 _KEEP plain text\n1 _LINK @NOWHERE@\n"
                           "0 @B@ INDI\n"
                           "0 @F1@ FAM\n1 HUSB @A@\n1 WIFE @B@\n1 CHIL @Q@\n"
                           "0 @F2@ FAM\n1 HUSB @A@\n1 WIFE @B@\n"
                           "0 @S1@ SOUR\n1 TITL   \n1 REPO @R9@\n"
                           "0 TRLR\n");
  ASSERT_TRUE(stats.has_value()) << stats.error();
  const std::vector<std::string> expected = {
      "source S1 references unknown repository @R9@",
      "dangling source reference @S9@",
      "dangling source reference @S9@: the citation was kept under a new source named \"Source S9\"",
      "dangling note reference @N9@",
      "family F1 references unknown child @Q@",
      "Family @F2@ names the same parents as family @F1@; the two records were combined into one relationship.",
      "1 line points at a record that is not in the file and was left out.",
  };
  // Each line is searched for separately, so neither the order of the report nor further lines in
  // it matter here.
  for (const auto& line : expected)
    EXPECT_NE(std::find(stats->errors.begin(), stats->errors.end(), line), stats->errors.end()) << line;
  EXPECT_EQ(stats->families, 1u);
  // A blank title counts as absent.
  EXPECT_EQ(text_of(doc, "SELECT title FROM master_source WHERE title LIKE 'Source S1'"), "Source S1");
  // Kept lines: a pointer to a record of the file follows it, one to nowhere is dropped, text stays.
  std::string kept = text_of(doc,
                             "SELECT s.value FROM setting s JOIN fact f ON s.name = 'gedcom-extra:fact:' || f.id "
                             "WHERE f.tag = 'DEAT'");
  EXPECT_EQ(kept.find("NOWHERE"), std::string::npos) << kept;
  EXPECT_NE(kept.find("plain text"), std::string::npos) << kept;
  // The kept _WHO line pointed at @B@. It must now carry the person's new identifier, made of "@I"
  // and the row id; @B@ is the last person in the file, so its id is the highest.
  EXPECT_NE(kept.find("\"@I" + text_of(doc, "SELECT CAST(MAX(id) AS TEXT) FROM person") + "@\""), std::string::npos)
      << kept;
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM fact WHERE tag = '_LINK'"), 0);
}

// Kept lines pointing at a custom record follow its new name and lines
// pointing at nothing are dropped, whichever record kind keeps them; the
// kept lines of an earlier import are left as they were.
TEST(GedcomImport, KeptLinesOfEveryRecordKindFollowTheRecordsOfThePass) {
  // The pointer to @X1@ is placed under a person, a fact, a citation, a media item, a family, a
  // source and a repository, so every kind listed in the loop below has at least one kept line to
  // rewrite.
  const std::string file =
      "0 HEAD\n"
      "0 @A@ INDI\n1 _SEE @X1@\n1 _GONE @NOWHERE@\n"
      "1 BIRT\n2 _SEE @X1@\n2 SOUR @S1@\n3 _SEE @X1@\n3 _GONE @NOWHERE@\n"
      "1 OBJE\n2 FILE a.jpg\n2 _SEE @X1@\n"
      "0 @B@ INDI\n1 SOUR @S1@\n2 PAGE 4\n2 _SEE @X1@\n"
      "0 @F1@ FAM\n1 HUSB @A@\n1 WIFE @B@\n1 _SEE @X1@\n1 _GONE @NOWHERE@\n"
      "0 @S1@ SOUR\n1 TITL Book\n1 REPO @R1@\n1 _SEE @X1@\n"
      "0 @R1@ REPO\n1 NAME Archive\n1 _SEE @X1@\n"
      "0 @O1@ OBJE\n1 FILE b.jpg\n1 _SEE @X1@\n"
      "0 @X1@ _CUSTOM\n1 _NOTE custom\n"
      "0 TRLR\n";
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(import_text(doc, file).has_value());
  // Sorting by rowid puts the rows of a later import after the earlier ones, which the prefix
  // comparison at the end relies on.
  const std::string kept_sql =
      "SELECT group_concat(name || '=' || value, char(10)) FROM "
      "(SELECT name, value FROM setting WHERE name LIKE 'gedcom-extra:%' ORDER BY rowid)";
  const std::string first = text_of(doc, kept_sql);
  // The custom record's new name begins with @LX. Each kind is checked by itself, because a search
  // through all the kept text would pass even if only one kind had been rewritten.
  for (const std::string kind :
       {"person", "fact", "relationship", "master_source", "repository", "citation", "media_item"}) {
    const std::string with_pointer =
        text_of(doc, "SELECT group_concat(value, char(10)) FROM setting WHERE name LIKE 'gedcom-extra:" + kind +
                         ":%' AND instr(value, '\"@LX') > 0");
    EXPECT_FALSE(with_pointer.empty()) << kind << "\n" << first;
  }
  EXPECT_EQ(first.find("@X1@"), std::string::npos) << first;
  EXPECT_EQ(first.find("@NOWHERE@"), std::string::npos) << first;

  // The second import brings the same identifiers again. A rewrite that went over all stored rows,
  // and not just those of its own pass, could alter the earlier text, and then the first dump
  // would no longer be an exact prefix of the second.
  ASSERT_TRUE(import_text(doc, file).has_value());
  const std::string both = text_of(doc, kept_sql);
  EXPECT_TRUE(both.starts_with(first + "\n")) << both;
  EXPECT_EQ(both.find("@X1@"), std::string::npos) << both;
  EXPECT_EQ(both.find("@NOWHERE@"), std::string::npos) << both;
}

}  // namespace
}  // namespace qvl::migrate
