// Note and citation edits: each records one step with its kind, label and
// affected person, and undoes and redoes to exactly the rows before and
// after; refusals write nothing; an edit that changes nothing records
// nothing; the citation's certainty is clamped.
#include "qvl/store/sources/note_and_citation_edits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "history/history_fixture.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/attachments/note.hpp"

namespace qvl::store {
namespace {

using core::TargetKind;
using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

// Runs note and citation edits on a small tree of two persons and their couple, then judges each
// by what it left in the database. Rows of op_history show the recorded step and its affected
// persons, and whole-tree dumps taken before and after show the data. The setup itself leaves no
// applied step, so a test that expects nothing to be recorded can compare the count with 0.
class NoteAndCitationEditsTest : public test_support::PersonTree {
 protected:
  // The order matters: the couple needs the ids of both persons, and the note needs Anna's.
  void SetUp() override {
    anna = person("Anna", "Berg", core::Sex::Female);
    bert = person("Bert", "Berg", core::Sex::Male);
    couple = family(anna, bert);
    note = ok(insert_note(doc(), TargetKind::Person, anna, "Research", "born at home", true, "markup"));
    // The fixed old date lets a test tell an untouched note from a rewritten one. With the
    // insertion time left in place, a rewrite within the same second could look like no write at
    // all.
    exec(doc(),
         "INSERT INTO master_source (title) VALUES ('Parish book');"
         "UPDATE note SET updated_at = '2001-01-01 00:00:00'");
    // Assumed, not read back: the setup's own source has to be the first row of master_source.
    source = 1;
  }

  // Takes the row with the highest seq whether or not it is still applied, so it has to be read
  // before another edit records its step.
  std::string newest_affected() { return scalar("SELECT affected FROM op_history ORDER BY seq DESC LIMIT 1"); }
  // Counts applied steps only and returns the number as text, hence the comparisons with "0" and
  // the std::stoi calls.
  std::string step_count() { return scalar("SELECT COUNT(*) FROM op_history WHERE applied = 1"); }
  // The date comes last so that a caller can cut it off at the final '|'. In SQL a single NULL
  // operand makes the whole || result NULL, so a full row also shows that all five columns hold a
  // value.
  std::string note_row() {
    return scalar(
        "SELECT text || '|' || private || '|' || format || '|' || category || '|' || updated_at "
        "FROM note WHERE id = " +
        std::to_string(note));
  }

  std::int64_t anna = 0, bert = 0, couple = 0, note = 0, source = 0;
};

// All cases share one tree: each edit is undone at the end of its round.
TEST_F(NoteAndCitationEditsTest, EveryEditRecordsOneStepThatUndoesAndRedoesExactly) {
  CitationInput cited;
  cited.master_source_id = 1;
  cited.page_number = "p. 4";
  cited.target = LinkTarget{TargetKind::Person, anna};
  cited.certainty = 2;
  // Only an edit with a person as its direct target names someone in `affected`. A note on the
  // couple gives "[]" although both partners are known, and so do editing and deleting Anna's
  // note.
  struct Case {
    std::string name;
    std::function<void()> edit;
    std::string step;
    std::string affected;
  } cases[] = {
      {"add note to a person",
       [&] {
         ok(add_note_edit(doc(), {TargetKind::Person, bert}, "", "", false, "plain"));
       },
       "add_note|Add note", "[" + std::to_string(bert) + "]"},
      {"add note to a couple",
       [&] {
         ok(add_note_edit(doc(), {TargetKind::Relationship, couple}, "c", "wed", false, "plain"));
       },
       "add_note|Add note", "[]"},
      {"edit note", [&] { ok(update_note_checked(doc(), note, "born in the barn", false, "plain", "Life")); },
       "workspace|Edit note", "[]"},
      {"delete note", [&] { ok(delete_note_edit(doc(), note)); }, "delete_note|Delete note", "[]"},
      {"add citation", [&] { ok(create_citation_edit(doc(), cited)); }, "create_citation|Add citation",
       "[" + std::to_string(anna) + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = dump_tree(doc());
    std::string steps = step_count();
    c.edit();
    EXPECT_EQ(newest_step(doc()), c.step);
    EXPECT_EQ(newest_affected(), c.affected);
    EXPECT_EQ(std::stoi(step_count()), std::stoi(steps) + 1);
    std::string after = dump_tree(doc());
    // Without this an edit that wrote nothing would pass the undo and redo check, both dumps being
    // the same.
    EXPECT_NE(after, before);
    test_support::expect_undo_redo(doc(), before, after);
    // Takes the edit back once more so that the next case starts without it.
    ok(undo_step(doc()));
  }
}

TEST_F(NoteAndCitationEditsTest, RefusalsWriteNothing) {
  std::string before = dump_tree(doc());
  // Format names are case-sensitive: "markup" is what the setup stores, "Markup" is refused.
  EXPECT_EQ(error_text(add_note_edit(doc(), {TargetKind::Person, anna}, "", "x", false, "Markup")),
            "Unknown note format \u201cMarkup\u201d");
  // The no-break space U+00A0 counts as blank too, so trimming ASCII whitespace alone would let
  // this text through.
  EXPECT_EQ(error_text(update_note_checked(doc(), note, " \t\u00a0", std::nullopt, std::nullopt, std::nullopt)),
            "Note text is required");
  EXPECT_EQ(error_text(update_note_checked(doc(), note, "x", std::nullopt, "Markup", std::nullopt)),
            "Unknown note format \u201cMarkup\u201d");
  EXPECT_EQ(error_text(update_note_checked(doc(), 999, "x", std::nullopt, std::nullopt, std::nullopt)),
            "The note no longer exists in this tree");
  // The schema lets notes point at persons, couples and facts only.
  EXPECT_NE(error_text(add_note_edit(doc(), {TargetKind::MasterSource, source}, "", "x", false, "plain")),
            "<no error>");
  CitationInput orphan;
  orphan.master_source_id = 999;  // no such source: the foreign key refuses it
  EXPECT_NE(error_text(create_citation_edit(doc(), orphan)), "<no error>");
  // A refusal that comes from the database may strike after a transaction was opened; it must be
  // closed again, or later edits would run inside it.
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(step_count(), "0");
}

// A nullopt argument means "leave as stored", and the edit is compared with the row before
// anything is written.
TEST_F(NoteAndCitationEditsTest, EditWritesOnlyRealChanges) {
  // The stored text again and nothing else: no write, no step.
  ok(update_note_checked(doc(), note, "born at home", std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(note_row(), "born at home|1|markup|Research|2001-01-01 00:00:00");
  EXPECT_EQ(step_count(), "0");
  // A new category only: privacy and format stay as stored; the text is kept untrimmed.
  ok(update_note_checked(doc(), note, "born at home ", std::nullopt, std::nullopt, "Life"));
  // The row is cut at its last '|': the front must match exactly, while the date comes from the
  // clock and can only be checked for having moved off 2001.
  std::string row = note_row();
  EXPECT_EQ(row.substr(0, row.rfind('|')), "born at home |1|markup|Life");
  EXPECT_NE(row.substr(row.rfind('|') + 1), "2001-01-01 00:00:00");
  EXPECT_EQ(newest_step(doc()), "workspace|Edit note");
  EXPECT_EQ(step_count(), "1");
}

TEST_F(NoteAndCitationEditsTest, DeletingTwiceRecordsTwoStepsAndTheSecondRestoresNothing) {
  ok(delete_note_edit(doc(), note));
  std::string gone = dump_tree(doc());
  ok(delete_note_edit(doc(), note));
  EXPECT_EQ(step_count(), "2");
  // The second delete found no row, so its saved state is an empty list and undoing it has nothing
  // to put back. Only the undo of the first delete restores the note, old date included.
  EXPECT_EQ(scalar("SELECT before_json FROM op_history ORDER BY seq DESC LIMIT 1"), "{\"note\":[]}");
  ok(undo_step(doc()));
  EXPECT_EQ(dump_tree(doc()), gone);
  ok(undo_step(doc()));
  EXPECT_EQ(note_row(), "born at home|1|markup|Research|2001-01-01 00:00:00");
}

TEST_F(NoteAndCitationEditsTest, CitationCertaintyIsClampedAndOnlyATargetGetsALink) {
  // The certainty is held to 0 through 3: 7 becomes 3, -2 becomes 0, and a missing value is stored
  // as 0. It lives on the link row, so the citation without a target has none to read, whatever
  // its certainty.
  struct Case {
    std::optional<std::int64_t> certainty;
    bool with_target;
    std::string link;
  } cases[] = {
      {7, true, "3"},
      {-2, true, "0"},
      {std::nullopt, true, "0"},
      {2, false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    CitationInput input;
    input.master_source_id = source;
    input.certainty = c.certainty;
    if (c.with_target) input.target = LinkTarget{TargetKind::Person, anna};
    exec(doc(), "DELETE FROM citation");
    std::int64_t id = ok(create_citation_edit(doc(), input));
    EXPECT_EQ(scalar("SELECT certainty FROM citation_link WHERE citation_id = " + std::to_string(id)), c.link);
    EXPECT_EQ(scalar("SELECT include_comment FROM citation WHERE id = " + std::to_string(id)), "0");
    EXPECT_EQ(newest_affected(), c.with_target ? "[" + std::to_string(anna) + "]" : "[]");
  }
}

}  // namespace
}  // namespace qvl::store
