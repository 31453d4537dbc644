// Fact edits: one step each that undoes and redoes exactly, the preferred
// rule across add, edit, delete and prefer, the death edit's couples, and
// the refusals that leave the tree unchanged.
#include "qvl/store/facts/fact_edits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "history/history_fixture.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/people/person_edits.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::newest_step;
using test_support::ok;

// Every test starts from Anna with two births, 1900 preferred and 1901 not, and her couple with
// Bert; Eva belongs to no couple until a test makes one. Tests run an edit through the store
// functions, then read the result back as plain SQL text or as a dump of the whole tree, so side
// effects on other rows show up too.
class FactEditsTest : public test_support::PersonTree {
 protected:
  void SetUp() override {
    anna = person("Anna", "Berg");
    bert = person("Bert");
    eva = person("Eva");
    old_birth = fact(anna, "BIRT", "1900");
    other_birth = fact(anna, "BIRT", "1901", false);
    couple = family(anna, bert);
    // The note and the setting row both hang on old_birth, so the deletion test can check that
    // neither outlives its fact.
    ok(insert_note(doc(), core::TargetKind::Fact, old_birth, "", "from the register", false, "plain"));
    test_support::exec(
        doc(), "INSERT INTO setting (name, value) VALUES ('gedcom-extra:fact:" + std::to_string(old_birth) + "', 'x')");
  }

  // Anna is the owner and the preferred flag is on unless a test says otherwise, so adding a BIRT
  // built here competes with old_birth for the preference.
  FactInput input(std::string tag, std::optional<std::string> date, bool preferred = true) {
    FactInput in;
    in.owner = {core::TargetKind::Person, anna};
    in.tag = std::move(tag);
    in.date_text = std::move(date);
    in.preferred = preferred;
    return in;
  }

  // group_concat makes a broken rule visible: two preferred facts would read like "1,2", and none
  // gives SQL NULL, which scalar shows as "NULL". There is no owner filter, so this works only
  // while Anna alone has facts.
  std::string preferred_of(const std::string& tag) {
    return scalar("SELECT group_concat(id) FROM fact WHERE preferred = 1 AND tag = '" + tag + "'");
  }

  std::int64_t anna = 0, bert = 0, eva = 0, old_birth = 0, other_birth = 0, couple = 0;
};

TEST_F(FactEditsTest, EveryEditRecordsOneStepThatUndoesAndRedoesExactly) {
  // The edits are closures so that nothing runs until the loop has dumped the tree. The step text
  // joins the recorded kind and its label with a bar.
  struct Case {
    std::string name;
    std::function<void()> edit;
    std::string step;
  } cases[] = {
      {"add", [&] { ok(add_fact_edit(doc(), input("BIRT", "1899"))); }, "add_fact|Add fact"},
      {"edit into another tag", [&] { ok(update_fact_edit(doc(), old_birth, input("CHR", "1900"))); },
       "update_fact|Edit fact"},
      {"delete", [&] { ok(delete_fact_edit(doc(), old_birth)); }, "delete_fact|Delete fact"},
      {"prefer", [&] { ok(prefer_fact_edit(doc(), other_birth)); }, "prefer_fact|Make preferred fact"},
      {"death", [&] { ok(save_death_fact_edit(doc(), std::nullopt, input("DEAT", "1950"))); },
       "add_fact|Add death fact; relationship status Deceased"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = dump_tree(doc());
    c.edit();
    EXPECT_EQ(newest_step(doc()), c.step);
    std::string after = dump_tree(doc());
    // Without this check an edit that changed nothing would still pass the undo and redo
    // comparison.
    EXPECT_NE(after, before);
    test_support::expect_undo_redo(doc(), before, after);
    // Taking the step back restores the starting tree. The cases share one document, and after
    // "delete" the later ones would otherwise run without old_birth.
    ok(undo_step(doc()));
  }
}

TEST_F(FactEditsTest, PreferenceMovesWithTheEdits) {
  std::string first = std::to_string(old_birth), second = std::to_string(other_birth);
  std::int64_t added = ok(add_fact_edit(doc(), input("BIRT", "1899")));
  EXPECT_EQ(preferred_of("BIRT"), std::to_string(added));
  // birth_display on the person row is derived from the preferred birth, so it has to move in the
  // same step as the flag.
  EXPECT_EQ(scalar("SELECT birth_display FROM person WHERE id = " + std::to_string(anna)), "1899");
  ok(undo_step(doc()));
  EXPECT_EQ(preferred_of("BIRT"), first);
  // The preferred birth edited into a christening takes its preference along.
  ok(update_fact_edit(doc(), old_birth, input("CHR", "1900", false)));
  // The input said preferred = false, yet the christening is preferred: an edit carries the stored
  // flag and ignores the one in the input.
  EXPECT_EQ(preferred_of("CHR"), first);
  // Unlike a deletion, moving the preferred birth to another tag does not promote other_birth,
  // which is still a BIRT.
  EXPECT_EQ(preferred_of("BIRT"), "NULL");
  ok(undo_step(doc()));
  // Deleting the preferred fact hands the flag to the lowest remaining id.
  ok(delete_fact_edit(doc(), old_birth));
  EXPECT_EQ(preferred_of("BIRT"), second);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM note"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:fact:%'"), "0");
}

TEST_F(FactEditsTest, DeathEndsOnlyOngoingCouplesWithBothPartners) {
  std::int64_t divorced = family(anna, eva);
  std::int64_t alone = family(anna, std::nullopt);
  // This leaves three couples for Anna: one ongoing with Bert, one already divorced, and one with
  // no second partner. Only the first may change.
  test_support::exec(doc(), "UPDATE relationship SET status = 'divorced' WHERE id = " + std::to_string(divorced));
  DeathFactResult result = ok(save_death_fact_edit(doc(), std::nullopt, input("DEAT", "1950")));
  EXPECT_EQ(result.relationships, std::vector<std::int64_t>{couple});
  // group_concat skips NULL, so the trailing comma shows that the third couple's status is still
  // an empty text.
  EXPECT_EQ(scalar("SELECT group_concat(status, ',') FROM (SELECT status FROM relationship ORDER BY id)"),
            "deceased,divorced,");
  // The step names both partners as affected, Bert included, although the fact was added to Anna
  // alone.
  EXPECT_EQ(scalar("SELECT affected FROM op_history"), "[" + std::to_string(anna) + "," + std::to_string(bert) + "]");
  (void)alone;
  // Blank date, place and description change no couple.
  ok(undo_step(doc()));
  ok(save_death_fact_edit(doc(), std::nullopt, input("DEAT", " ")));
  EXPECT_EQ(newest_step(doc()), "add_fact|Add fact");
}

TEST_F(FactEditsTest, RefusalsLeaveTreeAndHistoryUnchanged) {
  std::string before = dump_tree(doc());
  FactInput missing_owner = input("BIRT", "1900");
  missing_owner.owner.id = 99;
  FactInput moved = input("BIRT", "1900");
  // Only the kind differs here; the id is still Anna's number. The refusal must therefore compare
  // the kind as well as the id.
  moved.owner.kind = core::TargetKind::Relationship;
  struct Case {
    std::string name;
    std::function<std::string()> edit;
    std::string error;
  } cases[] = {
      {"add to missing", [&] { return error_text(add_fact_edit(doc(), missing_owner)); },
       "The selected record no longer exists in this tree"},
      {"move", [&] { return error_text(update_fact_edit(doc(), old_birth, moved)); },
       "A fact edit cannot move it to a different person or couple."},
      {"delete missing", [&] { return error_text(delete_fact_edit(doc(), 99)); }, "fact not found"},
      {"prefer missing", [&] { return error_text(prefer_fact_edit(doc(), 99)); }, "fact not found"},
      {"death of burial", [&] { return error_text(save_death_fact_edit(doc(), std::nullopt, input("BURI", "1"))); },
       "Only a person's Death fact changes relationship status."},
      {"death over birth", [&] { return error_text(save_death_fact_edit(doc(), old_birth, input("DEAT", "1"))); },
       "A fact edit cannot move it to a different person or fact type."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.edit(), c.error) << c.name;
  // One comparison after all six refusals is enough, because a partial write by any of them would
  // remain in the dump.
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
}

TEST(DeathCheckTest, DeathBeforeBirthIsRefused) {
  // An empty error means the dates are accepted. Equal years pass once the spaces are trimmed, as
  // with " 1900 " and "1900", and a death text that yields no date, or a missing or blank birth,
  // leaves nothing to compare.
  struct Case {
    std::optional<std::string> birth, death;
    std::string error;
  } cases[] = {
      {"1900", "1850", "death date (1850) cannot be earlier than the birth date (1900)"},
      {" 1900 ", "1900", ""},
      {"1900", "about a long time ago", ""},
      {std::nullopt, "1850", ""},
      {"  ", "1850", ""},
  };
  for (const Case& c : cases) {
    NewPerson request;
    request.birth_date = c.birth;
    request.death_date = c.death;
    auto checked = check_death_not_before_birth(request);
    EXPECT_EQ(checked ? std::string() : checked.error().text(), c.error) << c.birth.value_or("-");
  }
}

}  // namespace
}  // namespace qvl::store
