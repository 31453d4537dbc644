// The history steps: recording, undo and redo of row snapshots, the redo tail
// and the step limit, the snapshot value codec, and the restore's refusals.
#include "qvl/store/history/history.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "history/history_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::exec;
using test_support::ok;

// Drives the history the way an edit does: read the rows, change them with plain SQL, read them
// again and pass both readings to record_operation. The tests then undo or redo the step and
// compare whole-tree dumps, step counts and the change log with what they held before.
class HistoryTest : public test_support::PersonTree {
 protected:
  // Records a step that renames person `id`, as an edit would.
  void rename(std::int64_t id, const std::string& name) {
    // The same clause selects the row for both readings and for the update, so the two snapshots
    // and the change cannot drift apart.
    std::string clause = "id = " + std::to_string(id);
    RowSnapshot before = RowSnapshot::object();
    // This reading has to come before the UPDATE. Taken later it would equal `after`, and an undo
    // would put the new name back.
    before["person"] = ok(rows_as_json(doc(), "person", clause, {}));
    // `name` is pasted into the SQL unescaped, so it must not contain a single quote.
    exec(doc(), "UPDATE person SET display_name = '" + name + "' WHERE " + clause);
    RowSnapshot after = RowSnapshot::object();
    after["person"] = ok(rows_as_json(doc(), "person", clause, {}));
    std::int64_t affected[] = {id};
    // The label carries the new name, which lets a test tell by the label which of several renames
    // was undone.
    ok(record_operation(doc(), "rename", "Rename " + name, affected, before, after));
  }

  // Reads an integer, so counts compare with numbers. It hides the fixture's `scalar`, whose
  // result the genealogy edit tests compare with text.
  std::int64_t scalar(const std::string& sql) { return ok(query_integer(doc(), sql, {})); }
};

// One step covers the three cases a restore has to handle: a row in both snapshots (Anna) is
// changed back, a row only in `before` (Carl) is put back, and a row only in `after` (the new fact
// and setting) is removed.
TEST_F(HistoryTest, UndoAndRedoRestoreRowsAddedChangedAndDeleted) {
  std::int64_t anna = person("Anna", "Berg");
  std::int64_t carl = person("Carl", "Berg");
  std::int64_t carl_fact = fact(carl, "BIRT", "1900");
  std::string before_dump = dump_tree(doc());
  RowSnapshot before = RowSnapshot::object();
  before["person"] = ok(rows_as_json(doc(), "person", "id IN (?1, ?2)", {anna, carl}));
  // No statement below names person_name, but Carl's name goes when he is deleted, so it must be
  // in the snapshot for undo to bring it back.
  before["person_name"] = ok(rows_as_json(doc(), "person_name", "person_id IN (?1, ?2)", {anna, carl}));
  before["fact"] = ok(rows_as_json(doc(), "fact", "target_id IN (?1, ?2)", {anna, carl}));
  // The empty list says that the setting does not exist yet; undo has to remove the row that only
  // `after` holds.
  before["setting"] = nlohmann::json::array();
  // One step that changes Anna, deletes Carl (with his name and fact) and
  // adds a fact and a setting.
  exec(doc(), "UPDATE person SET sex = 'F' WHERE id = " + std::to_string(anna));
  exec(doc(), "DELETE FROM fact WHERE id = " + std::to_string(carl_fact));
  exec(doc(), "DELETE FROM person WHERE id = " + std::to_string(carl));
  std::int64_t anna_fact = fact(anna, "DEAT", "1980");
  exec(doc(), "INSERT INTO setting (name, value) VALUES ('k', 'v')");
  // Rereading starts from the rows in `before`, so it cannot find rows added since. The next two
  // lines supply those. Replacing the fact list loses nothing, because its one earlier row was
  // Carl's and is gone.
  RowSnapshot after = ok(reread_snapshot(doc(), before));
  after["fact"] = ok(rows_as_json(doc(), "fact", "id = ?1", {anna_fact}));
  after["setting"] = ok(rows_as_json(doc(), "setting", "name = 'k'", {}));
  std::int64_t affected[] = {anna, carl};
  ok(record_operation(doc(), "edit_people", "Edit people", affected, before, after));
  // Taken before the undo, since the redo below is measured against it.
  std::string after_dump = dump_tree(doc());

  auto undone = ok(undo_step(doc()));
  ASSERT_TRUE(undone.has_value());
  EXPECT_EQ(*undone, (OpInfo{"edit_people", "Edit people", {anna, carl}}));
  EXPECT_EQ(dump_tree(doc()), before_dump);
  // The pair is (steps that can be undone, steps that can be redone), so the single step has moved
  // from {1, 0} to {0, 1}.
  EXPECT_EQ(ok(history_step_counts(doc())), (std::pair<std::int64_t, std::int64_t>{0, 1}));
  auto redone = ok(redo_step(doc()));
  ASSERT_TRUE(redone.has_value());
  EXPECT_EQ(redone->kind, "edit_people");
  EXPECT_EQ(dump_tree(doc()), after_dump);
  // The change log has the step, its undo and its redo.
  EXPECT_EQ(ok(query_optional_text(doc(),
                                   "SELECT group_concat(action, ',') FROM (SELECT action FROM change_log "
                                   "WHERE entity = 'edit' ORDER BY id)",
                                   {})),
            std::optional<std::string>("edit_people,undo,redo"));
}

// Having nothing to undo or redo is a success holding an empty optional, not an error. Neither
// call may leave a transaction open or write to the change log.
TEST_F(HistoryTest, EmptyHistoryUndoesNothingAndBeginsNoTransaction) {
  EXPECT_EQ(ok(history_step_counts(doc())), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  EXPECT_FALSE(ok(undo_step(doc())).has_value());
  EXPECT_FALSE(ok(redo_step(doc())).has_value());
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log WHERE entity = 'edit'"), 0);
}

// After two undos A is applied while B and C wait for redo. Recording D drops both of them, which
// leaves A and D as the whole history; undoing D and then A leads back to "Anna".
TEST_F(HistoryTest, NewStepDiscardsTheRedoTail) {
  std::int64_t id = person("Anna");
  rename(id, "A");
  rename(id, "B");
  rename(id, "C");
  ok(undo_step(doc()));
  ok(undo_step(doc()));
  rename(id, "D");
  EXPECT_FALSE(ok(redo_step(doc())).has_value());
  EXPECT_EQ(ok(undo_step(doc()))->label, "Rename D");
  EXPECT_EQ(ok(undo_step(doc()))->label, "Rename A");
  EXPECT_EQ(ok(query_optional_text(doc(), "SELECT display_name FROM person WHERE id = ?1", {id})),
            std::optional<std::string>("Anna"));
}

// Counting the first step as 1, the 600 renames leave steps 101 to 600.
TEST_F(HistoryTest, KeepsAWindowOfFiveHundredSeqValues) {
  std::int64_t id = person("Anna");
  for (int i = 0; i < 600; ++i) rename(id, "n" + std::to_string(i));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), 500);
  // 500 rows with a span of 499 mean that the kept values have no gap between them.
  EXPECT_EQ(scalar("SELECT MAX(seq) - MIN(seq) FROM op_history"), 499);
  // Discarded undone steps leave gaps, and the window counts seq values.
  for (int i = 0; i < 10; ++i) ok(undo_step(doc()));
  // The ten undone steps, 591 to 600, are discarded, but their numbers are not used again: this
  // step is 601. The window is then 102 to 601, of which 102 to 590 (489 rows) and 601 exist, 490
  // in all.
  rename(id, "after");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), 490);
}

// Insertion order does not matter: "fact" is written before "person" although it was added second.
// Byte order puts capitals first, hence "Zed" before "display_name", and "Ä" stays as it is
// instead of becoming an escape.
TEST_F(HistoryTest, SnapshotTextIsCompactWithNamesInByteOrder) {
  RowSnapshot snapshot = RowSnapshot::object();
  snapshot["person"] = nlohmann::json::array({{{"id", 1}, {"display_name", "Ä"}, {"Zed", nullptr}}});
  snapshot["fact"] = nlohmann::json::array();
  EXPECT_EQ(snapshot_text(snapshot), "{\"fact\":[],\"person\":[{\"Zed\":null,\"display_name\":\"Ä\",\"id\":1}]}");
  // Only array members survive reading; anything else reads as empty.
  EXPECT_EQ(snapshot_text(parse_snapshot(R"({"a":[{"id":1}],"b":3})")), R"({"a":[{"id":1}]})");
  // In turn: no text, an array at the top level, a valid object followed by more text, and no
  // JSON. Each reads as an empty snapshot instead of an error, and the third is not accepted for
  // its valid beginning.
  for (std::string_view bad : {"", "[]", "{\"a\":[]} x", "nonsense"})
    EXPECT_EQ(snapshot_text(parse_snapshot(bad)), "{}") << bad;
}

// One unsuitable element empties the whole list: [1,"2"] gives no ids, not just 1. The largest
// 64-bit integer is accepted, while the next number up is refused and does not wrap round.
TEST_F(HistoryTest, AffectedIdsParseOnlyFromArraysOfIntegers) {
  struct Case {
    std::string_view text;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"[]", {}},
      {"[3,-1,9223372036854775807]", {3, -1, std::numeric_limits<std::int64_t>::max()}},
      {"[1,\"2\"]", {}},
      {"[1.5]", {}},
      {"[9223372036854775808]", {}},
      {"{}", {}},
      {"oops", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_affected_ids(c.text), c.ids) << c.text;
}

// Whole numbers stay integers while they fit in 64 signed bits. 9223372036854775808 is one too
// large and becomes a real, which holds this power of two exactly. 1e2 is a real because of its
// exponent, though its value is whole. Arrays and objects become their compact JSON text.
TEST_F(HistoryTest, JsonValuesDecodeToSqlValues) {
  struct Case {
    nlohmann::json value;
    SqlValue expected;
  } cases[] = {
      {nullptr, std::monostate{}},
      {true, std::int64_t{1}},
      {false, std::int64_t{0}},
      {-5, std::int64_t{-5}},
      {nlohmann::json::parse("9223372036854775808"), 9223372036854775808.0},
      {nlohmann::json::parse("2.5"), 2.5},
      {nlohmann::json::parse("1e2"), 100.0},
      {"text", std::string("text")},
      {nlohmann::json::array({1, "a"}), std::string("[1,\"a\"]")},
      {nlohmann::json::object({{"b", 1}}), std::string("{\"b\":1}")},
  };
  for (const Case& c : cases) EXPECT_EQ(json_to_sql_value(c.value), c.expected) << c.value.dump();
}

// The prefix alone does not make a value binary; the column's flag must be set and the rest must
// be complete pairs of hex digits.
TEST_F(HistoryTest, BinaryFormBecomesBytesOnlyInBinaryColumns) {
  nlohmann::json row = {{"a", "__blob_hex__00fF"},
                        {"b", "__blob_hex__00ff"},
                        {"c", "__blob_hex__0"},
                        {"d", "__blob_hex__zz"},
                        {"e", "__blob_hex__"}};
  std::vector<std::string> columns = {"a", "b", "c", "d", "e", "missing"};
  // The flags match the columns by position. Only `b` is marked as not binary, so it keeps the
  // same kind of text that turns into bytes in `a`. `c` has an odd digit and `d` has no hex
  // digits, so both stay text; `e` is an empty blob, not NULL, and the column that the row lacks
  // becomes NULL.
  auto values = json_row_to_sql_values(columns, row, {true, false, true, true, true, true});
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0], SqlValue(Blob{0x00, 0xff}));
  EXPECT_EQ(values[1], SqlValue(std::string("__blob_hex__00ff")));  // a text column keeps its text
  EXPECT_EQ(values[2], SqlValue(std::string("__blob_hex__0")));
  EXPECT_EQ(values[3], SqlValue(std::string("__blob_hex__zz")));
  EXPECT_EQ(values[4], SqlValue(Blob{}));
  EXPECT_EQ(values[5], SqlValue(std::monostate{}));
}

TEST_F(HistoryTest, ValuesSurviveTheRoundTripThroughAStep) {
  // A binary column and a text that looks like the binary form.
  exec(doc(), "ALTER TABLE setting ADD COLUMN data BLOB");
  // 9e999 is too large for a real and is stored as infinity.
  exec(doc(),
       "INSERT INTO setting (name, value, data) VALUES ('b', '__blob_hex__00ff', x'00ff'), "
       "('e', 'x', x''), ('r', 'x', 9e999)");
  RowSnapshot before = RowSnapshot::object();
  // The clause carries its own ORDER BY, so the indexes 0, 1 and 2 below are the rows b, e and r.
  before["setting"] = ok(rows_as_json(doc(), "setting", "name IN ('b', 'e', 'r') ORDER BY name", {}));
  EXPECT_EQ(before["setting"][0]["data"], "__blob_hex__00ff");
  EXPECT_EQ(before["setting"][1]["data"], "__blob_hex__");
  // JSON has no way to write infinity, so this value is already NULL in the snapshot and undo
  // brings back NULL.
  EXPECT_TRUE(before["setting"][2]["data"].is_null());  // infinite real
  // Clearing the whole table ensures that the final query sees only rows that the undo wrote.
  exec(doc(), "DELETE FROM setting");
  ok(record_operation(doc(), "k", "l", {}, before, RowSnapshot::object()));
  ok(undo_step(doc()));
  // typeof tells a blob from a text with the same look, and quote shows the exact content,
  // including the empty blob.
  EXPECT_EQ(ok(query_optional_text(doc(),
                                   "SELECT group_concat(name || ':' || typeof(value) || ':' || quote(value) || ':' "
                                   "|| typeof(data) || ':' || quote(data), ' ') FROM (SELECT * FROM setting "
                                   "ORDER BY name)",
                                   {})),
            std::optional<std::string>("b:text:'__blob_hex__00ff':blob:X'00FF' e:text:'x':blob:X'' "
                                       "r:text:'x':null:NULL"));
}

// The first snapshot is the state to reach and the second the state to leave. Rows of a table that
// the restore does not handle are passed over without an error.
TEST_F(HistoryTest, RestoreLeavesOtherTablesAndRefusesUnknownColumns) {
  std::int64_t id = person("Anna");
  std::string dump = dump_tree(doc());
  RowSnapshot outside = {{"auto_reference", {{{"id", 5}, {"target_kind", "person"}}}}};
  ok(apply_snapshot(doc(), outside, {{"auto_reference", {{{"id", 7}}}}}));
  // Counted separately because dump_tree walks only the tables in restore_order().
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM auto_reference"), 0);
  EXPECT_EQ(dump_tree(doc()), dump);

  RowSnapshot bad = RowSnapshot::object();
  // The column name contains a double quote. It has to reach the database as one identifier for
  // the message to repeat it whole.
  bad["person"] = nlohmann::json::array({{{"id", id}, {"no_such\"column", 1}}});
  auto refused = apply_snapshot(doc(), bad, RowSnapshot::object());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "table person has no column named no_such\"column");

  // A row holding only its key, which exists already, changes nothing.
  exec(doc(), "INSERT INTO setting (name, value) VALUES ('k', 'v')");
  // Settings are keyed by name, not by id. With no other column to write, the restore changes no
  // row and reports that as an error.
  RowSnapshot id_only = {{"setting", {{{"name", "k"}}}}};
  auto unchanged = apply_snapshot(doc(), id_only, RowSnapshot::object());
  ASSERT_FALSE(unchanged.has_value());
  EXPECT_EQ(format_store_error(unchanged.error()), "database: Query changed 0 rows");
}

// Neither stored text is a JSON object, so both snapshots read as empty. The undo still succeeds
// and marks the step as undone without touching a row.
TEST_F(HistoryTest, UnreadableSnapshotsUndoAsEmpty) {
  std::int64_t id = person("Anna");
  std::string dump = dump_tree(doc());
  exec(doc(), "INSERT INTO op_history (kind, label, before_json, after_json) VALUES ('k', 'l', 'x{', '[1]')");
  EXPECT_EQ(ok(undo_step(doc()))->label, "l");
  EXPECT_EQ(dump_tree(doc()), dump);
  EXPECT_EQ(scalar("SELECT applied FROM op_history"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person WHERE id = " + std::to_string(id)), 1);
}

// An undo that fails midway must leave the tree, the step and the change log alone, so that the
// same step can be tried again.
TEST_F(HistoryTest, FailingRestoreLeavesTreeAndStepAsTheyWere) {
  std::int64_t id = person("Anna");
  rename(id, "Berta");
  std::string dump = dump_tree(doc());
  std::int64_t log_rows = scalar("SELECT COUNT(*) FROM change_log");
  // The trigger refuses only the old name, which is exactly what undoing the rename writes.
  exec(doc(),
       "CREATE TRIGGER refuse BEFORE UPDATE OF display_name ON person WHEN NEW.display_name = 'Anna' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The second attempt shows that the first left no transaction open and did not mark the step as
  // undone.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto failed = undo_step(doc());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().text(), "refused");
    EXPECT_TRUE(doc().is_autocommit());
    EXPECT_EQ(dump_tree(doc()), dump);
    EXPECT_EQ(ok(history_step_counts(doc())), (std::pair<std::int64_t, std::int64_t>{1, 0}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log"), log_rows);
  }
}

}  // namespace
}  // namespace qvl::store
