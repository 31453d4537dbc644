// GEDCOM merge: a file sharing records with the tree is added as new rows
// in one undoable step, undo and redo give the exact trees, a failure
// leaves tree and history alone; and the row comparison behind the step.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "migration_fixture.hpp"
#include "tree_fixture.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/migrate/import_snapshot.hpp"
#include "qvl/store/facts/custom_fact_type.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/testing/expected.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::count;
using testing::memory_tree;
using testing::text_of;

// A merge test with its own folder for the files it merges.
class GedcomMerge : public testing::MigrationFolder {};

// Every row of every table an undo can write, in key order, one line per
// row, so that a failed comparison shows the rows that differ.
std::string dump_tree(store::TreeDocument& doc) {
  // Two dumps are compared as plain strings, so the text must depend on the rows alone: tables
  // come in the sequence of restore_order() and rows in a fixed sort.
  std::string text;
  for (std::string_view table : store::restore_order()) {
    // The filter is a constant 1, which holds for any row, and the sort clause rides behind it.
    // The setting table is sorted by its name, the other tables by id.
    auto rows = store::rows_as_json(doc, table, table == "setting" ? "1 ORDER BY name" : "1 ORDER BY id", {});
    // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value, so they don't
    // compile in a function that returns a string.
    EXPECT_TRUE(rows.has_value()) << table;
    if (rows)
      for (const auto& row : *rows) text += std::string(table) + " " + row.dump() + "\n";
  }
  return text;
}

// The history and the edit rows of the change log.
std::string dump_history(store::TreeDocument& doc) {
  std::string text;
  // The applied flag is part of the dump, so a step that was merely undone or redone shows up as a
  // difference too, not just a step that was added or removed.
  for (const char* sql : {"SELECT seq, kind, label, affected, before_json, after_json, applied FROM op_history "
                          "ORDER BY seq",
                          "SELECT id, entity, entity_id, action, detail FROM change_log ORDER BY id"}) {
    auto rows = store::collect_rows<std::string>(doc, sql, {},
                                                 [](const store::Row& row) { return store::row_object(row).dump(); });
    EXPECT_TRUE(rows.has_value()) << sql;
    if (rows)
      for (const auto& row : *rows) text += row + "\n";
  }
  return text;
}

// Shares with the sample file the person I1 (same name, birth date and
// place), the family F1 (I1 as husband) and the source S1 (same title).
constexpr const char* family_ged =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Robert Eugene /Williams/\n1 SEX M\n"
    "1 BIRT\n2 DATE 2 Oct 1822\n2 PLAC Weston, Madison, Connecticut, United States of America\n2 SOUR @S1@\n"
    "1 EVEN\n2 TYPE Ordination\n1 FAMS @F1@\n"
    "0 @I9@ INDI\n1 NAME Sarah /Cole/\n1 SEX F\n1 BIRT\n2 PLAC Harbour Town\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I9@\n1 MARR\n2 DATE 1860\n"
    "0 @S1@ SOUR\n1 TITL Madison County Birth, Death, and Marriage Records\n"
    "0 TRLR\n";

// Builds a tree from the sample file plus one edit of the user, merges on top of it, then compares
// whole dumps around one undo and one redo. The counts read before the merge are the baselines for
// the sums checked after it.
TEST_F(GedcomMerge, SharedRecordsAreAddedAgainAsOneUndoableStep) {
  fs::copy_file(fs::path(QVL_FIXTURES_DIR) / "gedcom" / "gedcom555" / "555SAMPLE.GED", dir_ / "555SAMPLE.GED");
  store::TreeDocument doc = memory_tree();
  // This import into the fresh tree must leave no undo step: the history is later expected to hold
  // two, the creation of Ada Lane and the merge.
  ASSERT_TRUE(import_gedcom_file(doc, (dir_ / "555SAMPLE.GED").string()).has_value());
  // An edit of the user's own before the merge, and a custom fact type of the tree.
  store::NewPerson newcomer;
  core::PersonName name;
  name.given = "Ada";
  name.surname = "Lane";
  name.preferred = true;
  newcomer.person.names = {name};
  ASSERT_TRUE(store::create_person_standalone(doc, newcomer).has_value());
  // The result is the tag that facts of this type carry, used below to find the merged fact. The
  // file spells the type "Ordination", so the merge has to find the existing type despite the
  // capital letter.
  auto ordination = store::find_or_add_custom_fact_type(doc, "ordination", "person_event");
  QVL_ASSERT_OK(ordination);
  // The highest id divides old persons from merged ones in the queries below. It also serves as
  // the number of persons before the merge, which holds because the ids of this new tree run from
  // 1 without gaps.
  const std::int64_t last_old_person = count(doc, "SELECT MAX(id) FROM person");
  const std::int64_t places = count(doc, "SELECT COUNT(*) FROM place");
  const std::int64_t edit_rows = count(doc, "SELECT COUNT(*) FROM change_log WHERE entity = 'edit'");
  // Taken after the user's own edit, so undoing the merge must come back to a tree that still has
  // Ada Lane in it.
  const std::string tree_before = dump_tree(doc);

  auto stats = merge_gedcom_file(doc, write("family.ged", family_ged));
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(stats->individuals, 2u);
  EXPECT_EQ(stats->families, 1u);
  EXPECT_EQ(stats->sources, 1u);

  // Nothing is matched by cross-reference, name or title: all new rows.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person"), last_old_person + 2);
  // One row comes from the sample and one from the merged file; a merge that recognised the person
  // would leave 1.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM person_name WHERE given = 'Robert Eugene' AND surname = 'Williams'"), 2);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM master_source WHERE title LIKE 'Madison County%'"), 2);
  // The family of the file links only persons of the file.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM relationship WHERE person1_id > " + std::to_string(last_old_person) +
                           " AND person2_id > " + std::to_string(last_old_person)),
            1);
  // The OR also catches a couple that mixes an old person with a new one. The two couples from
  // before the merge give 2; a merged family tied to an old person would make it 3.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM relationship WHERE person1_id <= " + std::to_string(last_old_person) +
                           " OR person2_id <= " + std::to_string(last_old_person)),
            2);
  // Places and custom fact types are found again by their names.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM place"), places + 1);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM fact WHERE tag = '" + *ordination + "'"), 1);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM fact_type WHERE lower(name) = 'ordination'"), 1);

  // One step over the user's, holding only added rows; the one new edit row is its own.
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM op_history"), 2);
  // An empty object as the before side means that the merge neither changed nor removed an
  // existing row, so undo has nothing to restore, just rows to delete.
  EXPECT_EQ(text_of(doc,
                    "SELECT kind || '|' || label || '|' || affected || '|' || before_json FROM op_history "
                    "ORDER BY seq DESC LIMIT 1"),
            "import|Merge family.ged|[]|{}");
  Json after = Json::parse(text_of(doc, "SELECT after_json FROM op_history ORDER BY seq DESC LIMIT 1"));
  EXPECT_EQ(after["person"].size(), 2u);
  EXPECT_EQ(after["relationship"].size(), 1u);
  EXPECT_EQ(after["place"].size(), 1u);
  // A table without changes has no key at all in the step, rather than an empty list. The reused
  // fact type therefore must not appear.
  EXPECT_FALSE(after.contains("fact_type"));
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM change_log WHERE entity = 'edit'"), edit_rows + 1);

  const std::string tree_after = dump_tree(doc);
  auto undone = store::undo_step(doc);
  ASSERT_TRUE(undone.has_value()) << undone.error().text();
  // Two layers of result: the outer one tells whether the undo failed, the inner one is empty when
  // there was no step to undo. Both are checked before the label is read.
  ASSERT_TRUE(undone->has_value());
  EXPECT_EQ((*undone)->label, "Merge family.ged");
  EXPECT_EQ(dump_tree(doc), tree_before);
  auto redone = store::redo_step(doc);
  ASSERT_TRUE(redone.has_value()) << redone.error().text();
  ASSERT_TRUE(redone->has_value());
  // The dump includes the ids, so redo has to bring the rows back under the same ids as before,
  // not just with the same content.
  EXPECT_EQ(dump_tree(doc), tree_after);
}

// Each case gets a new tree that already holds one merge, so that there are rows and a history
// step which a failed second merge could damage.
TEST_F(GedcomMerge, AFailedMergeLeavesTreeAndHistoryUnchanged) {
  struct Case {
    const char* name;
    const char* file;     // the text of the merged file; nullptr: no file at all
    const char* trigger;  // a temporary trigger that makes the merge fail, or ""
    const char* message;  // a part of the expected error
  };
  // The first two cases fail after writing has begun: one at the couple, in the middle of the
  // pass, the other when the step is recorded, with the merged rows already in place. Both need
  // the whole transaction rolled back. The other three have input that can't be merged.
  const Case cases[] = {
      {"pass fails", family_ged,
       "CREATE TEMP TRIGGER refuse BEFORE INSERT ON relationship BEGIN SELECT RAISE(ABORT, 'no couples'); END",
       "no couples"},
      {"history step fails", family_ged,
       "CREATE TEMP TRIGGER refuse BEFORE INSERT ON op_history BEGIN SELECT RAISE(ABORT, 'history full'); END",
       "history full"},
      {"duplicate identifiers", "0 HEAD\n0 @I1@ INDI\n0 @I1@ INDI\n0 TRLR\n", "",
       "Duplicate GEDCOM cross-reference @I1@"},
      {"not GEDCOM", "just text\n", "", "parse error: "},
      {"no file", nullptr, "", "cannot read "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store::TreeDocument doc = memory_tree();
    ASSERT_TRUE(merge_gedcom_document(doc, gedcom::read_gedcom_document(*gedcom::parse_gedcom_nodes(family_ged)), ".",
                                      "Merge first.ged")
                    .has_value());
    const std::string tree = dump_tree(doc);
    const std::string history = dump_history(doc);
    // An empty string means no trigger. The trigger is created after the first merge, which itself
    // inserts a couple and a history step and would otherwise be refused.
    if (*c.trigger) {
      ASSERT_TRUE(doc.execute_batch(c.trigger).has_value());
    }
    fs::path path = dir_ / "second.ged";
    if (c.file) {
      write("second.ged", c.file);
    } else {
      // The folder is shared by the cases, so second.ged still exists from the case before and
      // must go for the file to be really missing.
      fs::remove(path);
    }
    auto failed = merge_gedcom_file(doc, path.string());
    ASSERT_FALSE(failed.has_value());
    EXPECT_NE(failed.error().find(c.message), std::string::npos) << failed.error();
    // SQLite is in autocommit mode just when no transaction is open, so this shows that the failed
    // merge did not leave its transaction hanging.
    EXPECT_TRUE(doc.is_autocommit());
    EXPECT_EQ(dump_tree(doc), tree);
    EXPECT_EQ(dump_history(doc), history);
  }
}

TEST_F(GedcomMerge, AWriterOfAnotherConnectionKeepsTheMergeOut) {
  // Uses a database file, since the second connection has to open the same tree and compete for
  // its lock.
  std::string tree_path = (dir_ / "shared.qvl").string();
  auto doc = store::open_connection(tree_path);
  auto other = store::open_connection(tree_path);
  ASSERT_TRUE(doc.has_value() && other.has_value());
  const std::string tree = dump_tree(*doc);
  const std::string history = dump_history(*doc);
  // No waiting for the other writer: the refusal comes at once.
  ASSERT_TRUE(doc->execute_batch("PRAGMA busy_timeout=0").has_value());
  // BEGIN IMMEDIATE takes the write lock at once, without a row being written, so any difference
  // in the later dumps would come from the merge.
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE").has_value());
  auto refused = merge_gedcom_file(*doc, write("family.ged", family_ged));
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("locked"), std::string::npos) << refused.error();
  ASSERT_TRUE(other->execute_batch("ROLLBACK").has_value());
  EXPECT_EQ(dump_tree(*doc), tree);
  EXPECT_EQ(dump_history(*doc), history);
}

TEST_F(GedcomMerge, StepsRecordedInsideThePassLeaveNoTrace) {
  store::TreeDocument doc = memory_tree();
  // Both merges in this test get the same label, which is why two edit rows named "Merge
  // inner.ged" are expected further down.
  auto merge_text = [&](const std::string& text) {
    return merge_gedcom_document(doc, gedcom::read_gedcom_document(*gedcom::parse_gedcom_nodes(text)), ".",
                                 "Merge inner.ged");
  };
  ASSERT_TRUE(merge_text("0 HEAD\n0 @A@ INDI\n1 NAME Old /One/\n0 TRLR\n").has_value());
  // Stands in for an edit inside the pass that records a step of its own.
  ASSERT_TRUE(doc.execute_batch("CREATE TEMP TRIGGER inner_step AFTER INSERT ON person BEGIN "
                                "INSERT INTO op_history (kind, label, affected, before_json, after_json, applied) "
                                "VALUES ('update_person', 'Inner', '[]', '{}', '{}', 1); END")
                  .has_value());
  // Two persons fire the trigger twice, so two "Inner" steps are written during the pass. With
  // them left in place the history would hold 4 steps instead of 2.
  ASSERT_TRUE(merge_text("0 HEAD\n0 @A@ INDI\n0 @B@ INDI\n0 TRLR\n").has_value());
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM op_history"), 2);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM op_history WHERE label = 'Inner'"), 0);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM change_log WHERE entity = 'edit' AND detail = 'Inner'"), 0);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM change_log WHERE entity = 'edit' AND detail = 'Merge inner.ged'"), 2);

  // A merge that changes no row records nothing.
  ASSERT_TRUE(doc.execute_batch("DROP TRIGGER inner_step").has_value());
  const std::string before_empty = dump_history(doc);
  // A file with a header and no records is still a success, and the history must not gain an empty
  // step that undo would then spend itself on.
  auto empty = merge_text("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 TRLR\n");
  ASSERT_TRUE(empty.has_value()) << empty.error();
  EXPECT_EQ(dump_history(doc), before_empty);
}

// Covers the case where the before side of a merge step is not empty: undo must write an old value
// back, not merely delete what the merge added.
TEST_F(GedcomMerge, ARowTheMergeChangedGetsItsOldValueBackOnUndo) {
  store::TreeDocument doc = memory_tree();
  // A kept-details row left behind under the id the merged person will get.
  ASSERT_TRUE(
      doc.execute_batch("INSERT INTO setting(name, value) VALUES ('gedcom-extra:person:1', 'left over')").has_value());
  const std::string tree_before = dump_tree(doc);
  auto stats = merge_gedcom_document(
      doc, gedcom::read_gedcom_document(*gedcom::parse_gedcom_nodes("0 HEAD\n0 @A@ INDI\n0 TRLR\n")), ".",
      "Merge keep.ged");
  ASSERT_TRUE(stats.has_value()) << stats.error();
  // The test rests on the merged person getting id 1, the number in the name of the setting row;
  // with another id the merge would not touch that row. The count helper simply reads the id here.
  ASSERT_EQ(count(doc, "SELECT id FROM person"), 1);
  // json() parses the stored text, so both sides are nested as objects and not as quoted strings.
  // There is one history row, hence no sorting or limit.
  Json step = Json::parse(text_of(doc,
                                  "SELECT json_object('b', json(before_json), 'a', json(after_json)) "
                                  "FROM op_history"));
  // The new person is absent from this side, because a row that did not exist before has no old
  // value.
  EXPECT_EQ(step["b"], Json::parse(R"({"setting":[{"name":"gedcom-extra:person:1","value":"left over"}]})"));
  bool replaced = false;
  // Searches by name, since the after side may list other settings as well. The flag also stays
  // false if the row is missing there, so a deleted row would not pass as a replaced one.
  for (const auto& row : step["a"]["setting"])
    if (row["name"] == "gedcom-extra:person:1") replaced = row["value"] != "left over";
  EXPECT_TRUE(replaced) << step["a"].dump();
  const std::string tree_after = dump_tree(doc);
  ASSERT_TRUE(store::undo_step(doc).has_value());
  EXPECT_EQ(dump_tree(doc), tree_before);
  ASSERT_TRUE(store::redo_step(doc).has_value());
  EXPECT_EQ(dump_tree(doc), tree_after);
}

TEST_F(GedcomMerge, TheLabelNamesTheFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/ann/trees/family.ged", "Merge family.ged"},
      {"family.ged", "Merge family.ged"},
      {"/home/ann/trees/", "Merge /home/ann/trees/"},
  };
  // The label takes the part after the last slash. A path that ends in a slash has no such part,
  // and then the whole path is used.
  for (const auto& [path, label] : cases) EXPECT_EQ(merge_history_label(path), label) << path;
}

// The comparison is stricter than the == of nlohmann::json, which treats 1 and 1.0 as equal. Here
// a value that went from integer to real counts as changed and so gets into the undo step.
TEST(ImportSnapshot, ValuesCompareByKindAndContent) {
  struct Case {
    Json a;
    Json b;
    bool equal;
  };
  // Signed and unsigned integers are one kind, so 7 equals 7, but -1 must not equal
  // 18446744073709551615, which has the same 64 bits. Kind counts inside arrays and objects too,
  // key order does not, and a null member differs from a missing one.
  const Case cases[] = {
      {Json(1), Json(1), true},
      {Json(1), Json(1.0), false},
      {Json(1.5), Json(1.5), true},
      {Json(0.0), Json(-0.0), true},
      {Json(std::uint64_t{7}), Json(std::int64_t{7}), true},
      {Json(std::int64_t{-1}), Json(std::uint64_t{18446744073709551615u}), false},
      {Json("1"), Json(1), false},
      {Json(nullptr), Json(nullptr), true},
      {Json(nullptr), Json(0), false},
      {Json(true), Json(1), false},
      {Json("Ann"), Json("Ann"), true},
      {Json("Ann"), Json("ann"), false},
      {Json::array({1, 2}), Json::array({1, 2}), true},
      {Json::array({1, 2}), Json::array({1, 2.0}), false},
      {Json::array({1, 2}), Json::array({2, 1}), false},
      {Json{{"id", 1}, {"name", "x"}}, Json{{"name", "x"}, {"id", 1}}, true},
      {Json{{"id", 1}}, Json{{"id", 1}, {"note", nullptr}}, false},
      {Json{{"id", 1}, {"v", 1}}, Json{{"id", 1}, {"v", 1.0}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snapshot_values_equal(c.a, c.b), c.equal) << c.a.dump() << " vs " << c.b.dump();
    // Checked the other way round as well, so the answer can't depend on which side is the old
    // row.
    EXPECT_EQ(snapshot_values_equal(c.b, c.a), c.equal) << c.b.dump() << " vs " << c.a.dump();
  }
}

TEST(ImportSnapshot, OnlyRemovedAddedAndChangedRowsEnterTheStep) {
  store::TreeDocument doc = memory_tree();
  ASSERT_TRUE(doc.execute_batch("INSERT INTO setting(name, value) VALUES ('kept', 'a'), ('changed', 'b'), "
                                "('removed', 'c')")
                  .has_value());
  auto before = photograph_tree(doc);
  ASSERT_TRUE(before.has_value()) << before.error();
  // One change of each sort, with the row "kept" left alone as the control: it must turn up on
  // neither side. The repository table starts without rows, so it can appear on the after side
  // alone.
  ASSERT_TRUE(doc.execute_batch("UPDATE setting SET value = 'B' WHERE name = 'changed'; "
                                "DELETE FROM setting WHERE name = 'removed'; "
                                "INSERT INTO setting(name, value) VALUES ('added', 'd'); "
                                "INSERT INTO repository(name) VALUES ('Archive')")
                  .has_value());
  auto step = changes_since(doc, *before);
  ASSERT_TRUE(step.has_value()) << step.error();
  // Turns rows into sorted "name=value" strings, so that the expectations don't depend on the
  // order of rows within the step.
  auto names = [](const Json& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
      out.push_back(row.at("name").get<std::string>() + "=" + row.at("value").get<std::string>());
    std::sort(out.begin(), out.end());
    return out;
  };
  // The size counts tables, not rows: setting is the one table with old values, though two of its
  // rows are listed.
  EXPECT_EQ(step->before.size(), 1u);
  // A changed row stands on both sides, here with its old value b and below with B. A removed row
  // is found on this side alone, an added one on the other.
  EXPECT_EQ(names(step->before["setting"]), (std::vector<std::string>{"changed=b", "removed=c"}));
  EXPECT_EQ(step->after.size(), 2u);
  EXPECT_EQ(names(step->after["setting"]), (std::vector<std::string>{"added=d", "changed=B"}));
  EXPECT_EQ(step->after["repository"].size(), 1u);

  // Nothing changed since: both sides stay empty.
  auto now = photograph_tree(doc);
  QVL_ASSERT_OK(now);
  // Compared with the new photograph, which already contains the edits above; against the first
  // one they would be reported again.
  auto none = changes_since(doc, *now);
  QVL_ASSERT_OK(none);
  EXPECT_TRUE(none->before.empty());
  EXPECT_TRUE(none->after.empty());
}

}  // namespace
}  // namespace qvl::migrate
