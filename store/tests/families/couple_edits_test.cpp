// Couple and parent-link edits: each records one step with its kind and
// label that undoes and redoes to exactly the tree before and after; the
// refusals leave tree and history alone; the preferred flag and the child
// order follow their rules.
#include "qvl/store/families/couple_edits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "history/history_fixture.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/attachments/note.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

// GoogleTest builds a new fixture object and runs SetUp before each TEST_F, so the ids below are
// assigned again for every test and no test may rely on ids from another.
class CoupleEditsTest : public test_support::PersonTree {
 protected:
  // Anna and Bert with the children Cleo, Dan and Eli; Fay alone; a
  // marriage of the couple with a note and kept GEDCOM lines.
  void SetUp() override {
    anna = person("Anna", "Berg");
    bert = person("Bert", "Berg");
    cleo = person("Cleo", "Berg");
    dan = person("Dan", "Berg");
    eli = person("Eli", "Berg");
    fay = person("Fay", "Ek");
    // The children are linked in list order. The order tests rely on this: Cleo, Dan and Eli start
    // in places 1, 2 and 3, and when places tie their link ids decide in the same sequence.
    couple = family(anna, bert, {cleo, dan, eli});
    FactInput marriage;
    marriage.owner = {core::TargetKind::Relationship, couple};
    marriage.tag = "MARR";
    marriage.date_text = "1925";
    // The returned fact id is kept because both the note and the second setting row are tied to
    // the marriage through it.
    marr = ok(insert_fact(doc(), marriage));
    ok(insert_note(doc(), core::TargetKind::Fact, marr, "", "in church", false, "plain"));
    const std::string c = std::to_string(couple), m = std::to_string(marr);
    // These rows point at the couple and the fact only through the id at the end of their name, so
    // removing the couple has to find them by that name. Raw SQL plants them without recording a
    // history step.
    exec(doc(), "INSERT INTO setting (name, value) VALUES ('gedcom-extra:relationship:" + c +
                    "', 'r'), "
                    "('gedcom-extra:fact:" +
                    m + "', 'f')");
  }

  std::string orders() {
    // The sort sits in the inner SELECT so that group_concat joins rows that are already in order.
    // The link id breaks ties between equal places. Children 3, 4 and 5 in places 1, 2 and 3 would
    // give "3=1 4=2 5=3".
    return scalar(
        "SELECT group_concat(child_id || '=' || child_order, ' ') FROM (SELECT * FROM child_link "
        "WHERE relationship_id = " +
        std::to_string(couple) + " ORDER BY child_order, id)");
  }

  std::int64_t anna = 0, bert = 0, cleo = 0, dan = 0, eli = 0, fay = 0, couple = 0, marr = 0;
};

// All cases share one document. Each round ends with its edit undone and the dump equal to the
// starting one, so the next case meets the same tree and the cases do not depend on their order.
TEST_F(CoupleEditsTest, EveryEditRecordsOneStepThatUndoesAndRedoesExactly) {
  struct Case {
    std::string name;
    // The edit is held as a callable because it must run inside the loop, after the snapshot is
    // taken. Calling it while the table is built would change the tree too early.
    std::function<void()> edit;
    // Kind and label of the expected step, joined by a bar in the form newest_step returns.
    std::string step;
    // The stored list of person ids as exact text, so the order matters as well: linking Fay to
    // Anna lists Fay first. Removing the couple is expected to store an empty list.
    std::string affected;
  } cases[] = {
      {"link spouse", [&] { ok(link_spouse_edit(doc(), fay, anna, "married")); }, "link_spouse|Link spouse",
       "[" + std::to_string(fay) + "," + std::to_string(anna) + "]"},
      {"link alone", [&] { ok(link_spouse_edit(doc(), fay, std::nullopt, "")); }, "link_spouse|Link spouse",
       "[" + std::to_string(fay) + "]"},
      {"set parents, new couple", [&] { ok(set_parents_edit(doc(), fay, bert, std::nullopt, "adopted")); },
       "set_parents|Set parents", "[" + std::to_string(fay) + "]"},
      {"set parents, existing couple", [&] { ok(set_parents_edit(doc(), fay, bert, anna, " step ")); },
       "set_parents|Set parents", "[" + std::to_string(fay) + "]"},
      {"add child", [&] { ok(add_child_edit(doc(), couple, fay, "")); }, "add_child|Add child",
       "[" + std::to_string(fay) + "]"},
      {"remove child", [&] { ok(remove_child_edit(doc(), cleo, couple)); }, "remove_child|Remove child link",
       "[" + std::to_string(cleo) + "]"},
      {"edit parent link",
       [&] {
         // The braces fill the edit by position: child, couple, father's nature, mother's nature,
         // child order, preferred flag. An empty optional leaves that value as it is, so here the
         // mother's nature is not touched while Eli moves from place 3 to place 1.
         ok(update_child_link_edit(doc(), {eli, couple, "adopted", std::nullopt, 1, false}));
       },
       "update_child_link|Edit parent link", "[" + std::to_string(eli) + "]"},
      {"edit couple", [&] { ok(update_relationship_edit(doc(), couple, "divorced", "partner", 3, std::nullopt)); },
       "update_relationship|Edit relationship", "[" + std::to_string(anna) + "," + std::to_string(bert) + "]"},
      {"remove couple", [&] { ok(delete_relationship_edit(doc(), couple)); }, "delete_relationship|Remove spouse link",
       "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = dump_tree(doc());
    // Counts just the rows with entity 'edit', so log rows of other entities written along the way
    // do not disturb the "one more" check below.
    std::string log = scalar("SELECT COUNT(*) FROM change_log WHERE entity = 'edit'");
    c.edit();
    EXPECT_EQ(newest_step(doc()), c.step);
    EXPECT_EQ(scalar("SELECT affected FROM op_history ORDER BY seq DESC LIMIT 1"), c.affected);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log WHERE entity = 'edit'"), std::to_string(std::stoi(log) + 1));
    std::string after = dump_tree(doc());
    // Without this check an edit that wrote nothing would pass, because undoing it would trivially
    // give the same dump.
    EXPECT_NE(after, before);
    // The helper has to leave the step applied, since the undo that follows must find it there to
    // bring the tree back to the first dump.
    test_support::expect_undo_redo(doc(), before, after);
    ok(undo_step(doc()));
    EXPECT_EQ(dump_tree(doc()), before);
  }
}

TEST_F(CoupleEditsTest, RefusalsLeaveTreeAndHistoryUnchanged) {
  std::string before = dump_tree(doc());
  std::string log = scalar("SELECT COUNT(*) FROM change_log");
  const std::string c = std::to_string(couple);
  // Gives Fay a couple with an empty second place, which the one-person case needs in order to be
  // refused as already existing.
  std::int64_t alone = family(fay, std::nullopt);
  // The baseline is taken after Fay's couple has been added. The comparison at the end must
  // measure the refused edits and not this preparation.
  before = dump_tree(doc());
  log = scalar("SELECT COUNT(*) FROM change_log");
  struct Case {
    std::string name;
    // Returns the error text of the refused edit; it runs in the loop, so the transaction check
    // applies to one case at a time.
    std::function<std::string()> edit;
    std::string text;
  } cases[] = {
      {"couple exists", [&] { return error_text(link_spouse_edit(doc(), bert, anna, "")); },
       "Bert Berg and Anna Berg already have couple #" + c + ". Edit that relationship instead of attaching it again."},
      {"one-person couple exists", [&] { return error_text(link_spouse_edit(doc(), fay, std::nullopt, "")); },
       "Fay Ek and [No Spouse Entered] already have couple #" + std::to_string(alone) +
           ". Edit that relationship instead of attaching it again."},
      {"no parent", [&] { return error_text(set_parents_edit(doc(), fay, std::nullopt, std::nullopt, "birth")); },
       "Choose at least one parent or partner."},
      {"missing couple", [&] { return error_text(add_child_edit(doc(), 999, fay, "birth")); },
       "relationship not found"},
      {"already a child", [&] { return error_text(add_child_edit(doc(), couple, cleo, "birth")); },
       "Cleo Berg is already attached to the parent set Anna Berg and Bert Berg through couple #" + c +
           ". Edit the existing parent set instead."},
      {"order zero",
       [&] {
         // Zero is refused at this level, although validate_child_link_edit and
         // apply_child_link_update accept it. The edit therefore keeps a stricter lower bound of 1
         // than the functions tested in the family link tests.
         return error_text(update_child_link_edit(doc(), {cleo, couple, {}, {}, 0, {}}));
       },
       "Child order must be a whole number of 1 or greater."},
      {"order negative",
       [&] {
         // A negative order gives the same text as zero, so the wording of
         // validate_child_link_edit, "zero or greater", must not surface through this edit.
         return error_text(update_child_link_edit(doc(), {cleo, couple, {}, {}, -3, {}}));
       },
       "Child order must be a whole number of 1 or greater."},
      {"unknown nature",
       [&] {
         // Natures are matched by exact case: "birth" is a known type and "Birth" is not.
         return error_text(update_child_link_edit(doc(), {cleo, couple, "Birth", {}, {}, {}}));
       },
       "Unknown parent relationship type \"Birth\". Choose a type from the relationship list."},
      {"no link", [&] { return error_text(remove_child_edit(doc(), fay, couple)); },
       "Fay Ek has no parent link to couple #" + c + ". Reopen Relationships and choose an existing link."},
      {"edit missing couple", [&] { return error_text(update_relationship_edit(doc(), 999, "ongoing", {}, {}, {})); },
       "relationship not found"},
      {"unknown status", [&] { return error_text(update_relationship_edit(doc(), couple, "married-ish", {}, {}, {})); },
       "Relationship status must be one of: ongoing, divorced, separated, annulled, deceased, none, private, other, "
       "unknown."},
      {"status in another case",
       [&] { return error_text(update_relationship_edit(doc(), couple, "Ongoing", {}, {}, {})); },
       "Relationship status must be one of: ongoing, divorced, separated, annulled, deceased, none, private, other, "
       "unknown."},
      {"unknown type", [&] { return error_text(update_relationship_edit(doc(), couple, {}, "", {}, {})); },
       "Relationship type must be one of: spouse, partner, friend, single, private, other, unknown."},
      {"order below zero", [&] { return error_text(update_relationship_edit(doc(), couple, {}, {}, -1, {})); },
       "Spouse order must be a whole number from 0 to 1000000."},
      {"order past the bound",
       [&] { return error_text(update_relationship_edit(doc(), couple, {}, {}, {}, 1'000'001)); },
       "Spouse order must be a whole number from 0 to 1000000."},
      {"largest order",
       [&] {
         // The biggest 64-bit value must meet the range check instead of overflowing in some
         // earlier calculation. It goes into the first order argument, while the case above puts
         // 1000001, one past the bound, into the second, so both arguments are tested at the upper
         // end.
         return error_text(
             update_relationship_edit(doc(), couple, {}, {}, std::numeric_limits<std::int64_t>::max(), {}));
       },
       "Spouse order must be a whole number from 0 to 1000000."},
      {"edit missing couple, no field",
       [&] { return error_text(update_relationship_edit(doc(), 999, {}, {}, {}, {})); }, "Query returned no rows"},
      {"remove missing couple", [&] { return error_text(delete_relationship_edit(doc(), 999)); },
       "relationship not found"},
  };
  // A missing couple gives two different texts on purpose of the table: "relationship not found"
  // when a status is given, and "Query returned no rows" when no field is. A change that unifies
  // them must update both cases.
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    EXPECT_EQ(cs.edit(), cs.text);
    // Autocommit is on only while no transaction is open, so this shows that the refused edit
    // closed whatever it had begun. Checking inside the loop ties a leftover transaction to its
    // own case.
    EXPECT_TRUE(doc().is_autocommit());
  }
  EXPECT_EQ(dump_tree(doc()), before);
  // Zero also holds for the fixture: SetUp and the added couple write straight to the store and
  // record no steps.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
  // Counts rows of every entity here, not just 'edit', so a refused edit may not leave a log row
  // of another sort either.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log"), log);
}

// The couple owns rows in several tables, and the undo must bring them back together, including
// the setting rows that are linked by name alone.
TEST_F(CoupleEditsTest, RemovingTheCoupleUndoesWithItsFactsNotesAndKeptLines) {
  std::string before = dump_tree(doc());
  ok(delete_relationship_edit(doc(), couple));
  // The fixture holds a single couple, fact and note, so counting whole tables is enough to show
  // that what hung on the couple is gone.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child_link"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM fact"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM note"), "0");
  // The pattern covers both kept rows, the one named after the couple and the one named after its
  // marriage fact.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:%'"), "0");
  ok(undo_step(doc()));
  EXPECT_EQ(dump_tree(doc()), before);
}

TEST_F(CoupleEditsTest, RemovingALinkPassesThePreferredFlagOnlyWhenItWasPreferred) {
  // Cleo's links: to the couple (preferred), then to Bert with Fay, then to
  // Fay alone; link ids ascend in that order.
  std::int64_t second = family(bert, fay, {cleo});
  std::int64_t third = family(fay, std::nullopt, {cleo});
  // Joins the ids of the couples whose link is preferred, so two flagged links would show up as
  // two ids and fail the comparison.
  auto preferred = [&] {
    return scalar("SELECT group_concat(relationship_id) FROM child_link WHERE preferred = 1 AND child_id = " +
                  std::to_string(cleo));
  };
  // The link to Fay alone is not the preferred one, so taking it away must leave the flag on the
  // first couple.
  ok(remove_child_edit(doc(), cleo, third));
  EXPECT_EQ(preferred(), std::to_string(couple));
  // Now the flagged link goes. The only link left is the one to Bert and Fay, and it takes over
  // the flag.
  ok(remove_child_edit(doc(), cleo, couple));
  EXPECT_EQ(preferred(), std::to_string(second));
  // This is Cleo's last link, so there is no other link to receive the flag, and the removal must
  // still succeed.
  ok(remove_child_edit(doc(), cleo, second));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child_link WHERE child_id = " + std::to_string(cleo)), "0");
}

TEST_F(CoupleEditsTest, ChildOrderRenumbersTheCouplesChildren) {
  const std::string c = std::to_string(cleo), d = std::to_string(dan), e = std::to_string(eli);
  struct Case {
    std::int64_t child;
    std::int64_t order;
    std::string expected;
  } cases[] = {
      {eli, 1, e + "=1 " + c + "=2 " + d + "=3"},
      {cleo, 2, e + "=1 " + c + "=2 " + d + "=3"},
      {eli, 99, c + "=1 " + d + "=2 " + e + "=3"},
  };
  // The cases build on each other, with no undo between them. Eli to 1 gives Eli, Cleo, Dan; Cleo
  // to 2 is where she already stands, so nothing moves; Eli to 99 is past the end and lands in
  // place 3.
  for (const Case& cs : cases) {
    ok(update_child_link_edit(doc(), {cs.child, couple, {}, {}, cs.order, {}}));
    EXPECT_EQ(orders(), cs.expected);
  }
  // Equal places are ordered by link id before renumbering.
  exec(doc(), "UPDATE child_link SET child_order = 5");
  // Dan is taken out and put in place 1. Cleo and Eli both hold 5, so the lower link id puts Cleo
  // second and Eli third, and the places run 1 to 3 without gaps again.
  ok(update_child_link_edit(doc(), {dan, couple, {}, {}, 1, {}}));
  EXPECT_EQ(orders(), d + "=1 " + c + "=2 " + e + "=3");
}

TEST_F(CoupleEditsTest, PreferredFlagAndEmptyEdits) {
  std::int64_t second = family(bert, fay, {cleo});
  auto flags = [&] {
    return scalar("SELECT group_concat(relationship_id || ':' || preferred) FROM child_link WHERE child_id = " +
                  std::to_string(cleo));
  };
  const std::string c = std::to_string(couple), s = std::to_string(second);
  // Setting the flag on one link must clear it on the child's other link, so the first couple
  // drops to 0 in the same edit.
  ok(update_child_link_edit(doc(), {cleo, second, {}, {}, {}, true}));
  EXPECT_EQ(flags(), c + ":0," + s + ":1");
  // Clearing the flag does not hand it on, unlike removing the link. A child can therefore end up
  // with links of which none is preferred.
  ok(update_child_link_edit(doc(), {cleo, second, {}, {}, {}, false}));
  EXPECT_EQ(flags(), c + ":0," + s + ":0");
  // Nothing given: nothing written, still one step with equal snapshots.
  std::string before = dump_tree(doc());
  ok(update_child_link_edit(doc(), {cleo, second, {}, {}, {}, {}}));
  ok(update_relationship_edit(doc(), couple, {}, {}, {}, {}));
  EXPECT_EQ(dump_tree(doc()), before);
  // The two flag edits above changed rows, so their snapshots differ. Only the two empty edits
  // match, which gives 2.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history WHERE before_json = after_json"), "2");
  std::int64_t half = family(std::nullopt, fay);
  // This couple has an empty first place. The affected list keeps that place as 0, giving [0,
  // Fay's id], whereas linking Fay alone with link_spouse_edit lists just her id.
  ok(update_relationship_edit(doc(), half, "ongoing", {}, {}, {}));
  EXPECT_EQ(scalar("SELECT affected FROM op_history ORDER BY seq DESC LIMIT 1"), "[0," + std::to_string(fay) + "]");
}

TEST_F(CoupleEditsTest, SetParentsStoresTheTrimmedNatureAndReusesTheCouple) {
  // The parents are given as Bert, Anna although the couple was made as Anna, Bert, so the lookup
  // must ignore their order. A nature of blanks is trimmed to nothing and stored as "birth", as
  // checked below.
  EXPECT_EQ(ok(set_parents_edit(doc(), fay, bert, anna, "  ")), couple);
  // Fay is passed in the second place, yet find_couple finds the new couple with her in the first,
  // so a lone parent is matched whichever place is used.
  std::int64_t made = ok(set_parents_edit(doc(), cleo, std::nullopt, fay, " foster "));
  EXPECT_EQ(made, ok(find_couple(doc(), fay, std::nullopt)));
  // Filters by couple as well as by child, because Cleo now has links to two couples.
  auto natures = [&](std::int64_t child, std::int64_t relationship) {
    return scalar("SELECT father_nature || '/' || mother_nature FROM child_link WHERE child_id = " +
                  std::to_string(child) + " AND relationship_id = " + std::to_string(relationship));
  };
  EXPECT_EQ(natures(fay, couple), "birth/birth");
  // The one nature given is written to both sides, even though this couple has a single parent.
  EXPECT_EQ(natures(cleo, made), "foster/foster");
}

}  // namespace
}  // namespace qvl::store
