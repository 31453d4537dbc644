// Person edits: each records one step with its kind and label and undoes and
// redoes to exactly the rows before and after; failures leave tree and
// history untouched; the delete hands preferred parent links over.
#include "qvl/store/people/person_edits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "history/history_fixture.hpp"
#include "qvl/store/attachments/note.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

// Creates, updates and deletes persons on one fixed family, then judges the outcome by text dumps
// of the tree and by single values read with SQL. A dump taken just before an edit is the
// yardstick for its undo and one taken just after it for the redo, so nothing else may be written
// in between. SetUp has to leave op_history empty, because the failure test expects zero rows
// there. Results that must succeed go through ok, those that must fail through error_text.
class PersonEditsTest : public test_support::PersonTree {
 protected:
  // A small family: Anna and Bert with the children Cleo and Dan; Anna's
  // birth with a note and a citation, the couple's marriage, kept GEDCOM
  // lines of Anna, and Cleo also linked to a second couple of Bert's.
  void SetUp() override {
    anna = person("Anna", "Berg", core::Sex::Female);
    bert = person("Bert", "Berg", core::Sex::Male);
    cleo = person("Cleo", "Berg");
    dan = person("Dan", "Berg");
    eva = person("Eva", "Ek");
    birth = fact(anna, "BIRT", "1900");
    // This couple has to be created before the second one: Cleo's first child link becomes her
    // preferred one, and the hand-over test expects it to point here.
    couple = family(anna, bert, {cleo, dan});
    second = family(bert, eva, {cleo});
    FactInput marriage;
    marriage.owner = {core::TargetKind::Relationship, couple};
    marriage.tag = "MARR";
    marriage.date_text = "1925";
    ok(insert_fact(doc(), marriage));
    ok(insert_note(doc(), core::TargetKind::Fact, birth, "", "born at home", false, "plain"));
    // The citation and its link name their parents as id 1, which holds because these tables are
    // still empty. The setting is tied to Anna only by the id at the end of its name.
    exec(doc(),
         "INSERT INTO master_source (title) VALUES ('Parish book');"
         "INSERT INTO citation (master_source_id, page_number) VALUES (1, 'p. 4');"
         "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES (1, 'fact', " +
             std::to_string(birth) +
             ");"
             "INSERT INTO setting (name, value) VALUES ('gedcom-extra:person:" +
             std::to_string(anna) + "', 'x')");
  }

  std::int64_t anna = 0, bert = 0, cleo = 0, dan = 0, eva = 0, birth = 0, couple = 0, second = 0;
};

TEST_F(PersonEditsTest, EveryEditRecordsOneStepThatUndoesAndRedoesExactly) {
  PersonInput renamed;
  renamed.names.push_back(test_support::name_of("Annie", "Lund"));
  renamed.sex = core::Sex::Female;
  NewPerson added;
  added.person.names.push_back(test_support::name_of("Gus", "Berg"));
  added.birth_date = " 1950 ";
  added.death_date = "1990";  // (a place it creates would stay after the undo)
  added.note = "a note";
  struct Case {
    std::string name;
    std::function<void()> edit;
    std::string step;
  } cases[] = {
      {"create standalone", [&] { ok(create_person_standalone(doc(), added)); }, "create_person|Add person"},
      {"add", [&] { ok(add_person_edit(doc(), renamed)); }, "create_person|Add person"},
      {"update", [&] { ok(update_person_edit(doc(), anna, renamed)); }, "update_person|Edit person"},
      {"delete", [&] { ok(delete_person_edit(doc(), anna)); }, "delete_person|Delete person"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = dump_tree(doc());
    c.edit();
    EXPECT_EQ(newest_step(doc()), c.step);
    std::string after = dump_tree(doc());
    // Without this check an edit that changed nothing would pass the undo and redo comparison as
    // well.
    EXPECT_NE(after, before);
    test_support::expect_undo_redo(doc(), before, after);
    // Takes the case's edit back so that the next one starts from the same family; the dump is
    // still read anew in each round.
    ok(undo_step(doc()));
  }
}

TEST_F(PersonEditsTest, AddPersonWritesOnlyTheGivenFactsAndNote) {
  NewPerson request;
  request.person.names.push_back(test_support::name_of("Gus", ""));
  request.birth_date = "  ";
  request.death_date = "1990";
  request.note = "   ";
  std::int64_t id = ok(create_person_standalone(doc(), request));
  // One joined string checks three things: the blank birth date wrote no BIRT row, the death did
  // write one, and that row is preferred. A further fact would show up after a comma.
  EXPECT_EQ(scalar("SELECT group_concat(tag || ':' || preferred) FROM fact WHERE target_id = " + std::to_string(id) +
                   " AND target_kind = 'person'"),
            "DEAT:1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM note WHERE target_id = " + std::to_string(id)), "0");
  EXPECT_EQ(scalar("SELECT death_display FROM person WHERE id = " + std::to_string(id)), "1990");

  // The dialogs' note is a research note.
  request.note = " Check the 1841 census ";
  // The blank birth date is still in the request. The note is stored without its outer blanks,
  // whereas the all-blank one above wrote no row.
  const std::int64_t noted = ok(create_person_standalone(doc(), request));
  EXPECT_EQ(scalar("SELECT category || ':' || text FROM note WHERE target_kind = 'person' AND target_id = " +
                   std::to_string(noted)),
            "research:Check the 1841 census");
}

TEST_F(PersonEditsTest, RefusalsAndFailuresLeaveTreeAndHistoryUnchanged) {
  std::string before = dump_tree(doc());
  // Building the family may already have logged changes, so the count is kept for comparison
  // instead of being expected to be zero.
  std::string log = scalar("SELECT COUNT(*) FROM change_log");
  NewPerson backwards;
  backwards.person.names.push_back(test_support::name_of("Gus", ""));
  backwards.birth_date = "1900";
  backwards.death_date = "1850";
  EXPECT_EQ(error_text(create_person_standalone(doc(), backwards)),
            "death date (1850) cannot be earlier than the birth date (1900)");
  EXPECT_EQ(error_text(update_person_edit(doc(), 99, {})), "person not found");
  EXPECT_EQ(error_text(delete_person_edit(doc(), 99)), "person not found");
  // A statement that fails midway: the names are written after the person row.
  exec(doc(),
       "CREATE TRIGGER refuse BEFORE INSERT ON person_name WHEN NEW.given = 'Gus' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  NewPerson fine;
  fine.person.names.push_back(test_support::name_of("Gus", ""));
  fine.birth_date = "1900";
  EXPECT_EQ(error_text(create_person_standalone(doc(), fine)), "refused");
  EXPECT_EQ(error_text(add_person_edit(doc(), fine.person)), "refused");
  // The new name also goes in through an INSERT on person_name, so the trigger stops the update
  // too, and Anna must keep her old name and sex.
  EXPECT_EQ(error_text(update_person_edit(doc(), anna, fine.person)), "refused");
  exec(doc(),
       "DROP TRIGGER refuse; CREATE TRIGGER refuse BEFORE DELETE ON relationship "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // Bert belongs to both couples, so deleting him has to remove relationship rows and runs into
  // the trigger.
  EXPECT_EQ(error_text(delete_person_edit(doc(), bert)), "refused");
  exec(doc(), "DROP TRIGGER refuse");
  // An edit that failed without ending its transaction would leave the connection out of
  // autocommit, even if the rows looked right.
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log"), log);
}

TEST_F(PersonEditsTest, DeleteHandsThePreferredParentSetOverAndUndoTakesItBack) {
  // Cleo's preferred link is to Anna and Bert's couple (her first link).
  std::string preferred =
      "SELECT relationship_id FROM child_link WHERE preferred = 1 AND child_id = " + std::to_string(cleo);
  EXPECT_EQ(scalar(preferred), std::to_string(couple));
  std::string before = dump_tree(doc());
  ok(delete_person_edit(doc(), anna));
  // Cleo's link to the first couple goes with that couple. Had the flag not been passed on, no row
  // of hers would have preferred = 1 and the query would find nothing.
  EXPECT_EQ(scalar(preferred), std::to_string(second));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM relationship WHERE id = " + std::to_string(couple)), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM fact WHERE target_kind = 'relationship'"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM note"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:%'"), "0");
  ok(undo_and_refresh(doc()));
  EXPECT_EQ(dump_tree(doc()), before);
}

TEST_F(PersonEditsTest, SnapshotHoldsEverythingThatHangsOnThePerson) {
  RowSnapshot snapshot = ok(person_snapshot(doc(), anna));
  // A table absent from the snapshot counts as 99, which matches none of the expected sizes, so it
  // fails the check instead of passing for an empty one.
  auto count = [&](const char* table) { return snapshot.contains(table) ? snapshot[table].size() : 99u; };
  EXPECT_EQ(count("person"), 1u);
  EXPECT_EQ(count("relationship"), 1u);
  // These are the links of Cleo and Dan to Anna's couple. Cleo's link to Bert's second couple
  // stays out, since Anna is no part of it.
  EXPECT_EQ(count("child_link"), 2u);
  EXPECT_EQ(count("fact"), 2u);  // the birth and the couple's marriage
  EXPECT_EQ(count("note"), 1u);
  EXPECT_EQ(count("citation_link"), 1u);
  EXPECT_EQ(count("citation"), 1u);
  EXPECT_EQ(count("setting"), 1u);
  // Without couples or citations: no appended parts and no citation member.
  RowSnapshot lone = ok(person_snapshot(doc(), dan));
  EXPECT_FALSE(lone.contains("citation"));
  EXPECT_EQ(lone["child_link"].size(), 1u);
}

}  // namespace
}  // namespace qvl::store
