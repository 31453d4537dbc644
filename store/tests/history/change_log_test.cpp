// The change log's edit rows (written by the op_history triggers), its page
// query, record rows, and the record counts of a tree.
#include "qvl/store/history/change_log.hpp"

#include <gtest/gtest.h>

#include "qvl/json/writer.hpp"
#include "qvl/store/schema/record_counts.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::exec;
using test_support::rows;
using test_support::scalar;

// The tests check what reaches the change_log table and what the record counts include. Each opens
// its own in-memory database here, so automatic ids start at 1 and nothing carries over between
// tests. Rows enter the log in two ways: statements on op_history fire triggers that write edit
// rows, and log_change writes record rows. change_log_page reads back the edit rows only, newest
// first, while plain SQL looks at the table itself.
TreeDocument memory_tree() {
  auto doc = open_connection(":memory:");
  EXPECT_TRUE(doc.has_value()) << doc.error().text();
  return std::move(*doc);
}

// An inserted step logs its kind as the action and its label as the detail. The entity id is the
// first of the affected ids, so [7,8] gives 7 and [] gives NULL. Setting applied from 1 to 0 logs
// undo, from 0 to 1 redo. Deleting a step logs nothing, so four rows remain.
TEST(ChangeLogTest, HistoryStepsWriteEditRows) {
  TreeDocument doc = memory_tree();
  exec(doc,
       "INSERT INTO person (id, guid, display_name) VALUES (7, 'g', 'Anna Lund');"
       "INSERT INTO op_history (kind, label, affected) VALUES ('add_person', 'Add Anna', '[7,8]');"
       "INSERT INTO op_history (kind, label, affected) VALUES ('edit_tags', 'Tags', '[]');"
       "UPDATE op_history SET applied = 0 WHERE seq = 1;"
       "UPDATE op_history SET applied = 1 WHERE seq = 1;"
       "UPDATE op_history SET applied = 1 WHERE seq = 1;"        // unchanged: nothing written
       "UPDATE op_history SET label = 'Renamed' WHERE seq = 2;"  // other columns: nothing written
       "DELETE FROM op_history WHERE seq = 2;");
  EXPECT_EQ(rows(doc, "SELECT entity, COALESCE(entity_id, 'NULL'), action, detail FROM change_log ORDER BY id"),
            "edit|7|add_person|Add Anna\nedit|NULL|edit_tags|Tags\nedit|7|undo|Add Anna\nedit|7|redo|Add Anna");

  auto page = change_log_page(doc, 10, 0);
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->size(), 4u);
  EXPECT_EQ((*page)[0].action, "redo");
  EXPECT_EQ((*page)[0].person_id, std::optional<std::int64_t>(7));
  EXPECT_EQ((*page)[0].person_name, "Anna Lund");
  // Newest first, index 2 is the row with id 2, the Tags step that affected nobody.
  EXPECT_EQ((*page)[2].person_id, std::nullopt);
  EXPECT_EQ((*page)[2].person_name, "");

  // The person named by an entry is gone: the entry stays, without a link
  // to the person but naming the missing record.
  exec(doc, "DELETE FROM person WHERE id = 7");
  page = change_log_page(doc, 1, 0);
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->size(), 1u);
  json::Writer writer;
  writer.value((*page)[0]);
  // The time is taken from the row, so the expected text does not depend on when the test runs.
  const std::string ts = (*page)[0].timestamp;
  // The number 7 comes from the log row, which outlives the person.
  EXPECT_EQ(writer.text(),
            "{\"id\":4,\"timestamp\":\"" + ts +
                "\",\"action\":\"redo\",\"label\":\"Add Anna\",\"person_id\":null,\"person_name\":\"Person #7 "
                "(deleted)\"}");
}

// Each round adds one edit row and one record row, so the two kinds alternate in the table. Limit
// and offset must count edit rows alone: offset 1 skips step 5 and limit 2 takes steps 4 and 3. If
// record rows counted as well, step 5 would come first.
TEST(ChangeLogTest, PageSkipsRecordRowsAndHonoursLimitAndOffset) {
  TreeDocument doc = memory_tree();
  for (int step = 1; step <= 5; ++step) {
    exec(doc, "INSERT INTO op_history (kind, label) VALUES ('k', 'step " + std::to_string(step) + "')");
    log_change(doc, "person", step, "update", "");
  }
  auto page = change_log_page(doc, 2, 1);
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->size(), 2u);
  EXPECT_EQ((*page)[0].label, "step 4");
  EXPECT_EQ((*page)[1].label, "step 3");
  // The record rows are in the table, so the page did leave them out.
  EXPECT_EQ(
      scalar(doc, "SELECT COUNT(*) FROM change_log WHERE entity = 'person' AND action = 'update' AND detail = ''"),
      "5");
}

TEST(ChangeLogTest, AFailedRecordRowIsDropped) {
  TreeDocument doc = memory_tree();
  exec(doc, "DROP TABLE change_log");
  log_change(doc, "person", 1, "create", "guid");  // must neither fail nor throw
  // The connection must still take statements after the failed write.
  exec(doc, "SELECT 1");
}

TEST(RecordCountsTest, CountsEachKindOfRecord) {
  TreeDocument doc = memory_tree();
  auto empty = count_tree_records(doc);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, TreeCounts{});

  // Relationship ids follow the insert order, 1 to 5, and the facts refer to them. Couples 1 and 4
  // have a MARR fact, and couple 4 has two but counts once, which gives 2 marriages; couple 3 has
  // only ENGA. The couple with a NULL partner and the reversed pair (2, 1) both count as
  // relationships. Media counts items, so three links to one item give 1.
  exec(doc,
       "INSERT INTO person (id, guid) VALUES (1, 'a'), (2, 'b'), (3, 'c');"
       "INSERT INTO relationship (person1_id, person2_id, nature, status) VALUES (1, 2, '', ''), (1, NULL, '', ''),"
       " (2, 3, ' Partner ', ''), (1, 3, '', 'partnered'), (2, 1, 'SPOUSE', '');"
       // The marriages are the couples with a marriage fact, whatever their kind.
       "INSERT INTO fact (target_kind, target_id, tag) VALUES ('person', 1, 'BIRT'), ('relationship', 1, 'MARR'),"
       " ('relationship', 4, 'MARR'), ('relationship', 4, 'MARR'), ('relationship', 3, 'ENGA');"
       "INSERT INTO master_source (id, title) VALUES (1, 'S');"
       "INSERT INTO citation (master_source_id) VALUES (1), (1);"
       "INSERT INTO note (target_kind, target_id) VALUES ('person', 1);"
       "INSERT INTO record_note (target_kind, target_id, text) VALUES ('master_source', 1, 'not counted');"
       "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'm', 'g');"
       "INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES (1, 'person', 1), (1, 'person', 2),"
       " (1, 'fact', 1);"
       "INSERT INTO place (name) VALUES ('Lund'), ('Malmö');"
       "INSERT INTO task (text) VALUES ('t');");
  auto counts = count_tree_records(doc);
  ASSERT_TRUE(counts.has_value()) << counts.error().text();
  EXPECT_EQ(*counts, (TreeCounts{.persons = 3,
                                 .relationships = 5,
                                 .marriages = 2,
                                 .facts = 5,
                                 .master_sources = 1,
                                 .citations = 2,
                                 .notes = 1,
                                 .media = 1,
                                 .places = 2,
                                 .tasks = 1}));
  json::Writer writer;
  writer.value(*counts);
  // The JSON names and their order are fixed here as well, apart from the values.
  EXPECT_EQ(writer.text(),
            "{\"persons\":3,\"relationships\":5,\"marriages\":2,\"facts\":5,\"master_sources\":1,\"citations\":2,"
            "\"notes\":1,\"media\":1,\"places\":2,\"tasks\":1}");

  // One missing table fails the whole count, with SQLite's own message, instead of giving 0 for
  // that kind.
  exec(doc, "DROP TABLE task");
  auto broken = count_tree_records(doc);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().text(), "no such table: task");
}

}  // namespace
}  // namespace qvl::store
