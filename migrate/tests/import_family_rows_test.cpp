// The families phase works out couples, spouse places, husband slots, child
// places and preferred marks in memory when no older row can name the
// pass's persons, and asks the store row by row otherwise. Both ways must
// leave the same rows, for an import and for a merge into the tree.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "tree_rows_dump.hpp"

namespace qvl::migrate {
namespace {

// Couples written twice (once with the slots the other way round), one
// partner or none (a lone mother of two families), a person with two families, children listed twice with
// other natures, in two families, with PEDI, _FREL and _MREL, an unknown
// child, asserted and denied events, a custom event type, notes and
// citations on some families and not on others, spouse orders; then enough
// plain families to fill groups of rows.
std::string families_file() {
  std::string text =
      "0 HEAD\n0 @S1@ SOUR\n1 TITL Register\n"
      "0 @I1@ INDI\n1 NAME Adam /One/\n1 SEX M\n1 FAMS @F1@\n1 FAMS @F2@\n"
      "0 @I2@ INDI\n1 NAME Eve /Two/\n1 SEX F\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME Cain /One/\n1 FAMC @F1@\n2 PEDI adopted\n1 FAMC @F3@\n"
      "0 @I4@ INDI\n1 NAME Abel /One/\n1 FAMC @F1@\n1 FAMC @F2@\n2 PEDI foster\n"
      "0 @I5@ INDI\n1 NAME Lilith /Three/\n1 SEX F\n1 FAMS @F2@\n"
      "0 @I6@ INDI\n1 NAME Seth /One/\n1 FAMC @F4@\n"
      "0 @I7@ INDI\n1 NAME Solo /Mother/\n1 FAMS @F5@\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1 JAN 1800\n2 PLAC Eden\n2 NOTE in the garden\n"
      "2 SOUR @S1@\n3 PAGE 12\n1 CHIL @I3@\n1 CHIL @I4@\n2 _FREL Natural\n2 _MREL Adopted\n1 CHIL @I4@\n"
      "1 CHIL @I99@\n1 NOTE a family note\n1 _UNKNOWN kept line\n"
      "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I5@\n1 DIV Y\n1 CHIL @I4@\n"
      "0 @F6@ FAM\n1 HUSB @I5@\n1 WIFE @I1@\n1 MARR N\n1 CHIL @I4@\n2 _FREL Step\n1 CHIL @I6@\n"
      "0 @F3@ FAM\n1 CHIL @I3@\n1 CHIL @I6@\n"
      "0 @F4@ FAM\n1 WIFE @I2@\n1 ANUL\n1 CHIL @I6@\n1 CHIL @I3@\n"
      "0 @F5@ FAM\n1 WIFE @I7@\n1 EVEN\n2 TYPE Handfasting\n2 DATE 1810\n"
      "0 @F7@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n2 _FREL Adopted\n1 CHIL @I6@\n1 _UNKNOWN second\n"
      "0 @F8@ FAM\n1 HUSB @I6@\n1 WIFE @I2@\n"
      "0 @F9@ FAM\n1 WIFE @I2@\n1 CHIL @I7@\n";
  for (int i = 10; i < 640; ++i) {
    text += "0 @P" + std::to_string(i) + "@ INDI\n1 NAME Given" + std::to_string(i) + " /Plain/\n";
    if (i % 3 == 0) text += "1 FAMS @G" + std::to_string(i / 2) + "@\n2 _ORDER " + std::to_string(i % 2 + 1) + "\n";
  }
  for (int f = 5; f < 320; ++f) {
    text += "0 @G" + std::to_string(f) + "@ FAM\n1 HUSB @P" + std::to_string(2 * f) + "@\n1 WIFE @P" +
            std::to_string(2 * f + 1) + "@\n1 MARR\n2 DATE " + std::to_string(1700 + f) + "\n";
    if (f % 10 == 0) text += "2 PLAC Town" + std::to_string(f % 7) + "\n";
    for (int c = 2 * f + 2; c <= 2 * f + 3 && c < 640; ++c) text += "1 CHIL @P" + std::to_string(c) + "@\n";
    if (f % 50 == 7) text += "1 CHIL @P" + std::to_string(2 * f + 2) + "@\n2 _MREL Foster\n";
  }
  return text + "0 TRLR\n";
}

gedcom::GedcomDocument families_document() {
  auto parsed = gedcom::parse_gedcom_nodes(families_file());
  EXPECT_TRUE(parsed.has_value());
  return gedcom::read_gedcom_document(*parsed);
}

// A tree with one couple whose partner id no person has: an old row naming
// a person id the import gives (`named`) makes the phase ask the store; one
// below every new id leaves it free to work in memory.
store::TreeDocument tree_with_stray_couple(std::int64_t named) {
  auto opened = store::open_connection(":memory:");
  EXPECT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->execute_batch("PRAGMA foreign_keys=OFF"));
  EXPECT_TRUE(store::execute_sql(*opened, "INSERT INTO relationship(person1_id) VALUES(?1)", {named}));
  EXPECT_TRUE(opened->execute_batch("PRAGMA foreign_keys=ON"));
  EXPECT_TRUE(store::execute_sql(*opened,
                                 "UPDATE setting SET value='' WHERE name LIKE 'genealogy:parent-nature-upgrade%'", {}));
  return std::move(*opened);
}

// Every table as tree_rows_dump gives it, the stray couple's partner left
// out.
std::string tree_dump(store::TreeDocument& doc) {
  EXPECT_TRUE(store::execute_sql(doc, "UPDATE relationship SET person1_id=NULL WHERE id=1", {}));
  return testing::tree_rows_dump(doc);
}

std::string stats_text(const std::expected<GedcomImportStats, std::string>& stats) {
  if (!stats) return "failed: " + stats.error();
  std::string text = std::to_string(stats->individuals) + " " + std::to_string(stats->families) + " " +
                     std::to_string(stats->notes) + "\n";
  for (const std::string& line : stats->errors) text += line + "\n";
  return text;
}

TEST(ImportFamilyRows, InMemoryAndRowByRowGiveTheSameTree) {
  const gedcom::GedcomDocument document = families_document();
  store::TreeDocument by_rows = tree_with_stray_couple(1000000);
  store::TreeDocument in_memory = tree_with_stray_couple(0);
  const std::string imported = stats_text(import_gedcom_document(by_rows, document, "."));
  EXPECT_EQ(stats_text(import_gedcom_document(in_memory, document, ".")), imported);
  EXPECT_NE(imported.find("duplicate attachment"), std::string::npos);
  EXPECT_NE(imported.find("were combined into one relationship"), std::string::npos);
  EXPECT_EQ(imported.find("Family @F9@ names the same parents"), std::string::npos);
  // A merge of the same file adds new persons and families beside them.
  const std::string merged = stats_text(merge_gedcom_document(by_rows, document, ".", "Merge"));
  EXPECT_EQ(stats_text(merge_gedcom_document(in_memory, document, ".", "Merge")), merged);
  const std::string dump = tree_dump(by_rows);
  EXPECT_EQ(tree_dump(in_memory), dump);
  EXPECT_NE(dump.find("\"husb_slot\":2"), std::string::npos);
  EXPECT_NE(dump.find("\"preferred\":0"), std::string::npos);
}

// Ancestor cycles of several lengths through both partners, a parent of
// itself, a family without partners and one with an unknown child, imported
// twice so that the second pass also walks the first pass's links.
TEST(ImportFamilyRows, InMemoryAndRowByRowReportTheSameCycles) {
  const std::string text =
      "0 HEAD\n"
      "0 @I1@ INDI\n1 NAME Adam /One/\n0 @I2@ INDI\n1 NAME Bert /One/\n0 @I3@ INDI\n1 NAME Cora /Two/\n"
      "0 @I4@ INDI\n1 NAME Dora /Two/\n0 @I5@ INDI\n1 NAME Eli /Three/\n0 @I6@ INDI\n1 NAME Fay /Three/\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 CHIL @I2@\n"
      "0 @F2@ FAM\n1 HUSB @I2@\n1 WIFE @I4@\n1 CHIL @I1@\n1 CHIL @I5@\n"
      "0 @F3@ FAM\n1 HUSB @I5@\n1 CHIL @I3@\n1 CHIL @I9@\n"
      "0 @F4@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 CHIL @I4@\n"
      "0 @F5@ FAM\n1 WIFE @I4@\n1 CHIL @I4@\n"
      "0 @F6@ FAM\n1 CHIL @I6@\n"
      "0 TRLR\n";
  auto parsed = gedcom::parse_gedcom_nodes(text);
  ASSERT_TRUE(parsed.has_value());
  const gedcom::GedcomDocument document = gedcom::read_gedcom_document(*parsed);
  store::TreeDocument by_rows = tree_with_stray_couple(1000000);
  store::TreeDocument in_memory = tree_with_stray_couple(0);
  std::string reported;
  for (int pass = 0; pass < 2; ++pass) {
    const std::string lines = stats_text(import_gedcom_document(by_rows, document, "."));
    EXPECT_EQ(stats_text(import_gedcom_document(in_memory, document, ".")), lines);
    reported += lines;
  }
  EXPECT_NE(reported.find("Dora Two, child of Dora Two (@I4@ in @F5@): ancestor cycle detected"), std::string::npos);
  EXPECT_NE(reported.find("(unknown INDI in ): ancestor cycle detected"), std::string::npos);
  EXPECT_EQ(tree_dump(in_memory), tree_dump(by_rows));
}

// Ids the families phase hands out one by one: with the counters just below
// the largest 64-bit id, the last free id is used and the one past it is
// refused (in memory with the next-id text); the failed import leaves the
// tree as it was.
TEST(ImportFamilyRows, IdsNearTheLargestIdAreUsedAndNeverOverflow) {
  const std::string text =
      "0 HEAD\n0 @I1@ INDI\n1 NAME Adam /One/\n0 @I2@ INDI\n1 NAME Eve /Two/\n"
      "0 @I3@ INDI\n1 NAME Cain /One/\n0 @I4@ INDI\n1 NAME Abel /One/\n0 @I5@ INDI\n1 NAME Seth /One/\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n1 DIV\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n"
      "0 @F2@ FAM\n1 HUSB @I3@\n0 TRLR\n";
  auto parsed = gedcom::parse_gedcom_nodes(text);
  ASSERT_TRUE(parsed.has_value());
  const gedcom::GedcomDocument document = gedcom::read_gedcom_document(*parsed);
  struct Case {
    const char* table;
    std::int64_t room;  // free ids below the limit
    const char* error;  // empty: the import succeeds
  } cases[] = {
      {"child_link", 3, ""},
      {"child_link", 2, "No child_link id is left: the largest id in use is 9223372036854775807."},
      {"fact", 2, ""},
      {"fact", 1, "No fact id is left: the largest id in use is 9223372036854775807."},
      {"relationship", 1, "No relationship id is left: the largest id in use is 9223372036854775807."},
  };
  for (const Case& c : cases) {
    for (std::int64_t named : {std::int64_t{0}, std::int64_t{1000000}}) {  // in memory, row by row
      store::TreeDocument doc = tree_with_stray_couple(named);
      const std::int64_t seq = std::numeric_limits<std::int64_t>::max() - c.room;
      ASSERT_TRUE(doc.execute_batch("DELETE FROM sqlite_sequence WHERE name = '" + std::string(c.table) +
                                    "'; INSERT INTO sqlite_sequence (name, seq) VALUES ('" + c.table + "', " +
                                    std::to_string(seq) + ")"));
      const std::string before = tree_dump(doc);
      auto imported = import_gedcom_document(doc, document, ".");
      const std::string label = std::string(c.table) + " " + std::to_string(c.room) + " " + std::to_string(named);
      if (!*c.error) {
        EXPECT_TRUE(imported.has_value()) << label << ": " << (imported ? "" : imported.error());
        continue;
      }
      ASSERT_FALSE(imported.has_value()) << label;
      // Row by row the store's own inserts take SQLite's next id.
      if (named == 0) {
        EXPECT_NE(imported.error().find(c.error), std::string::npos) << label << ": " << imported.error();
      }
      EXPECT_EQ(tree_dump(doc), before) << label;
    }
  }
}

}  // namespace
}  // namespace qvl::migrate
