// Imports and merges that run out of ids in a table whose rows are written
// one by one (notes, sources): SQLite words that as a full disk, the user
// is told which ids ran out, and the tree is left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "import_fixture.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

// Two persons with a note each, citing one source.
constexpr const char* noted_persons =
    "0 HEAD\n0 @S1@ SOUR\n1 TITL Parish register\n"
    "0 @I1@ INDI\n1 NAME Ada /Lind/\n1 NOTE First note\n1 SOUR @S1@\n"
    "0 @I2@ INDI\n1 NAME Bo /Lind/\n1 NOTE Second note\n0 TRLR\n";

// The counters and the row counts of the tables an import writes.
std::string tree_state(store::TreeDocument& doc) {
  auto rows = store::collect_rows<std::string>(
      doc,
      "SELECT (SELECT group_concat(name || '=' || seq, ',') FROM sqlite_sequence) || ' persons ' || "
      "(SELECT COUNT(*) FROM person) || ' notes ' || (SELECT COUNT(*) FROM note) || ' sources ' || "
      "(SELECT COUNT(*) FROM master_source) || ' log ' || (SELECT COUNT(*) FROM change_log) || ' settings ' || "
      "(SELECT COUNT(*) FROM setting)",
      {}, [](const store::Row& row) { return row.get_text(0); });
  EXPECT_TRUE(rows.has_value());
  return rows && !rows->empty() ? rows->front() : std::string();
}

store::TreeDocument tree_with_counter(const std::string& table, std::int64_t seq) {
  auto doc = store::open_connection(":memory:");
  EXPECT_TRUE(doc.has_value());
  EXPECT_TRUE(doc->execute_batch("DELETE FROM sqlite_sequence WHERE name = '" + table +
                                 "'; INSERT INTO sqlite_sequence (name, seq) VALUES ('" + table + "', " +
                                 std::to_string(seq) + ")"));
  return std::move(*doc);
}

TEST(ImportIdExhaustion, RowByRowInsertsRefuseWithTheTableThatRanOut) {
  struct Case {
    const char* table;
    std::int64_t room;  // free ids below the largest
    bool merge;
    const char* error;  // empty: the import succeeds
  } cases[] = {
      {"note", 2, false, ""},
      {"note", 1, false, "No note id is left: the largest id in use is 9223372036854775807."},
      {"note", 0, false, "No note id is left: the largest id in use is 9223372036854775807."},
      {"note", 1, true, "No note id is left: the largest id in use is 9223372036854775807."},
      {"master_source", 1, false, ""},
      {"master_source", 0, false, "No master_source id is left: the largest id in use is 9223372036854775807."},
  };
  auto parsed = gedcom::parse_gedcom_nodes(noted_persons);
  ASSERT_TRUE(parsed.has_value());
  const gedcom::GedcomDocument document = gedcom::read_gedcom_document(*parsed);
  for (const Case& c : cases) {
    const std::string label = std::string(c.table) + " room " + std::to_string(c.room) + (c.merge ? " merge" : "");
    store::TreeDocument doc = tree_with_counter(c.table, largest - c.room);
    const std::string before = tree_state(doc);
    auto done =
        c.merge ? merge_gedcom_document(doc, document, ".", "Merge") : import_gedcom_document(doc, document, ".");
    if (!*c.error) {
      EXPECT_TRUE(done.has_value()) << label << ": " << (done ? "" : done.error());
      continue;
    }
    ASSERT_FALSE(done.has_value()) << label;
    EXPECT_EQ(done.error(), c.error) << label;
    EXPECT_EQ(tree_state(doc), before) << label;
    // The refusal leaves the tree usable: with room made, the same import succeeds.
    ASSERT_TRUE(doc.execute_batch(std::string("UPDATE sqlite_sequence SET seq = 100 WHERE name = '") + c.table + "'"));
    EXPECT_TRUE(testing::import_text(doc, noted_persons).has_value()) << label;
  }
}

}  // namespace
}  // namespace qvl::migrate
