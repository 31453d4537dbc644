// Attach relative: every role with new and existing relatives records one
// step that undoes and redoes exactly; new persons get their names and sex
// from the typed text; a one-parent set is completed in place only when the
// request fits it; every refusal leaves nothing behind.
#include "qvl/store/people/attach_relative.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "history/history_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

// The id alone names the relative; name and sex stay empty, so the request carries no typed text.
RelativePerson existing(std::int64_t id) { return {id, "", ""}; }
// Without an id, the relative is a new person made from the text. Sex may be left out, and the
// person is then stored with U.
RelativePerson typed(std::string name, std::string sex = "") { return {std::nullopt, std::move(name), std::move(sex)}; }

// Each test starts from this small tree and keeps the ids it needs in the members. The sets differ
// in what they leave open: Finn's has a free second slot and two children, while Ole and Pia's is
// full and has no children. Mia belongs to no couple and has no parents, so most requests that
// must create something start from her.
class AttachRelativeTest : public test_support::PersonTree {
 protected:
  // Gus with his father Finn only (a one-parent set, with Gus's sister Ida
  // in it too); Mia alone; Ole and Pia a couple.
  void SetUp() override {
    finn = person("Finn", "Holm");
    gus = person("Gus", "Holm");
    ida = person("Ida", "Holm");
    mia = person("Mia", "Lund");
    ole = person("Ole", "Dahl");
    pia = person("Pia", "Dahl");
    // Gus and Ida take child orders 1 and 2 here, which is why a later child of Finn is expected
    // at 3.
    father_set = family(finn, std::nullopt, {gus, ida});
    ole_pia = family(ole, pia);
  }

  // Builds the smallest request: no relatives, no couple and no status. A test adds only what its
  // case is about. The nature is filled in because the edit checks it for the spouse role too.
  AttachRelative request(std::int64_t who, std::string role) {
    AttachRelative r;
    r.person_id = who;
    r.role = std::move(role);
    r.nature = "birth";
    return r;
  }

  // One line for a person's name and sex, such as "Solo|-|primary|1|M" for a name without a
  // surname. COALESCE is needed because joining NULL with || would turn the whole line into NULL.
  // The person must have a single name row for the line to describe all of their names.
  std::string name_row(std::int64_t id) {
    return scalar(
        "SELECT COALESCE(given,'-') || '|' || COALESCE(surname,'-') || '|' || kind || '|' || preferred || "
        "'|' || (SELECT sex FROM person WHERE id = " +
        std::to_string(id) + ") FROM person_name WHERE person_id = " + std::to_string(id));
  }

  // One entry per parent link, as couple, father's and mother's nature, and preferred flag:
  // "7:birth/adopted:1 9:foster/foster:0" for couples 7 and 9. The inner query sorts by link id so
  // that the entries come in the order the links were added.
  std::string links_of(std::int64_t child) {
    return scalar(
        "SELECT group_concat(relationship_id || ':' || father_nature || '/' || mother_nature || ':' || "
        "preferred, ' ') FROM (SELECT * FROM child_link WHERE child_id = " +
        std::to_string(child) + " ORDER BY id)");
  }

  std::int64_t finn = 0, gus = 0, ida = 0, mia = 0, ole = 0, pia = 0, father_set = 0, ole_pia = 0;
};

TEST_F(AttachRelativeTest, EveryRoleRecordsOneStepThatUndoesAndRedoesExactly) {
  struct Case {
    std::string name;
    // The request is built by a function so that each one is made when its case runs, from the ids
    // SetUp stored.
    std::function<AttachRelative()> make;
  } cases[] = {
      {"new spouse",
       [&] {
         auto r = request(mia, "spouse");
         r.first = typed("Ann Lee", "f");
         r.status = "married";
         return r;
       }},
      {"existing spouse",
       [&] {
         // No status is given here, so a couple can be recorded without one.
         auto r = request(mia, "spouse");
         r.first = existing(ole);
         return r;
       }},
      {"new child, new couple",
       [&] {
         // Mia has no couple and the request names none, so this step must create both the child
         // and a couple to hold the link.
         auto r = request(mia, "child");
         r.first = typed("Kim");
         return r;
       }},
      {"existing child into a couple",
       [&] {
         auto r = request(ole, "child");
         r.relationship_id = ole_pia;
         r.first = existing(mia);
         r.nature = "step";
         return r;
       }},
      {"two new parents",
       [&] {
         auto r = request(mia, "parents");
         r.first = typed("Lars Lund", "m");
         r.second = typed("Eva Lund", "F");
         return r;
       }},
      {"completed set",
       [&] {
         // Finn already fills the first slot, so only the second parent is new. The step changes
         // an existing couple row instead of adding one, and undo has to empty that slot again.
         auto r = request(gus, "parents");
         r.relationship_id = father_set;
         r.first = existing(finn);
         r.second = typed("Hel Holm");
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = dump_tree(doc());
    AttachRelative r = c.make();
    // The returned id is the relative the step added: the first one for two new parents, but the
    // second one when the first is already in the completed set.
    std::int64_t relative = ok(attach_relative_edit(doc(), r));
    EXPECT_EQ(newest_step(doc()), "attach_relative|Add or attach relative");
    // The step lists exactly two persons, the selected one first and then the returned relative.
    // With two new parents the second parent is created as well but is not in the list.
    EXPECT_EQ(scalar("SELECT affected FROM op_history ORDER BY seq DESC LIMIT 1"),
              "[" + std::to_string(r.person_id) + "," + std::to_string(relative) + "]");
    std::string after = dump_tree(doc());
    // Without this check, an edit that changed nothing would pass the undo and redo comparison.
    EXPECT_NE(after, before);
    test_support::expect_undo_redo(doc(), before, after);
    // The undo and redo check ends with the step applied. Undoing it once more gives the next case
    // the same starting tree, which matters because several cases start from Mia without a couple
    // or parents.
    ok(undo_step(doc()));
  }
}

TEST_F(AttachRelativeTest, NewSpouseIsCreatedFromNameAndSex) {
  auto r = request(mia, "spouse");
  r.first = typed("Ann Lee", "f");
  r.status = "married";
  std::int64_t ann = ok(attach_relative_edit(doc(), r));
  EXPECT_EQ(name_row(ann), "Ann|Lee|primary|1|F");
  // The selected person is looked for in the first slot and the new spouse in the second, with the
  // status text stored as given.
  EXPECT_EQ(scalar("SELECT status FROM relationship WHERE person1_id = " + std::to_string(mia) +
                   " AND person2_id = " + std::to_string(ann)),
            "married");
}

TEST_F(AttachRelativeTest, TypedNamesAndSexLetters) {
  struct Case {
    // The expected text has the form of name_row. Repeated and outer spaces are dropped, and a
    // single word is a given name with no surname. Sex is trimmed and read in either case: M and F
    // are kept, another letter such as x becomes O, and empty, ? or u becomes U.
    std::string name, sex, expected;
  } cases[] = {
      {"Anna Maria  Berg", "m", "Anna Maria|Berg|primary|1|M"},
      {"  Solo ", "M", "Solo|-|primary|1|M"},
      {"A B", " M ", "A|B|primary|1|M"},
      {"A B", "x", "A|B|primary|1|O"},
      {"A B", "", "A|B|primary|1|U"},
      {"A B", "?", "A|B|primary|1|U"},
      {"A B", "u", "A|B|primary|1|U"},
      // The surname with its particles, or between slashes, never the last word alone or the slashes.
      {"Marie Thérèse de la Tour", "f", "Marie Thérèse|de la Tour|primary|1|F"},
      {"Jean /de la Fontaine/", "m", "Jean|de la Fontaine|primary|1|M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + c.sex);
    // The child role fits here because it needs nothing but a name; the couple made for Mia
    // disappears with the undo, so every name meets the same tree.
    auto r = request(mia, "child");
    r.first = typed(c.name, c.sex);
    std::int64_t id = ok(attach_relative_edit(doc(), r));
    EXPECT_EQ(name_row(id), c.expected);
    ok(undo_step(doc()));
  }
}

TEST_F(AttachRelativeTest, RefusalsLeaveTreeAndHistoryUnchanged) {
  std::string before = dump_tree(doc());
  std::string log = scalar("SELECT COUNT(*) FROM change_log");
  const std::string op = std::to_string(ole_pia);
  // Ole and Mia already form a couple elsewhere: completing Gus's set with
  // them would make a second one.
  std::int64_t finn_mia = family(finn, mia);
  // Both values are taken after Finn and Mia became a couple, so the comparison at the end covers
  // only the refused requests.
  before = dump_tree(doc());
  log = scalar("SELECT COUNT(*) FROM change_log");
  struct Case {
    std::string name;
    std::function<AttachRelative()> make;
    std::string text;
  } cases[] = {
      {"selected gone",
       [&] {
         auto r = request(999, "spouse");
         r.first = existing(ole);
         return r;
       },
       "The selected person no longer exists. Reopen People."},
      {"nature case",
       [&] {
         // The nature is matched exactly, capital letters included, and it is checked even though
         // a spouse request creates no parent link. The rest of this request is valid, so the
         // nature alone causes the refusal.
         auto r = request(mia, "spouse");
         r.first = existing(ole);
         r.nature = "Birth";
         return r;
       },
       "Choose a parent relationship type from the list."},
      {"relative gone",
       [&] {
         auto r = request(mia, "spouse");
         r.first = existing(998);
         return r;
       },
       "Person #998 no longer exists. Choose another person."},
      {"other couple of the pair",
       [&] {
         // Finn's set has a free slot and Mia exists, so the request fits the set itself. It is
         // refused because Finn and Mia are already a couple under another number.
         auto r = request(gus, "parents");
         r.relationship_id = father_set;
         r.first = existing(finn);
         r.second = existing(mia);
         return r;
       },
       "These parents already have another couple. Review the existing parent sets before completing this one."},
      {"couple without the parent",
       [&] {
         auto r = request(mia, "child");
         r.relationship_id = ole_pia;
         r.first = typed("New Kid");
         return r;
       },
       "Choose a couple containing the selected parent."},
      {"unknown role, persons rolled back",
       [&] {
         // The request brings a new person with a valid name, so the tree comparison after the
         // loop also proves that no New Dad remains.
         auto r = request(mia, "father");
         r.first = typed("New Dad");
         return r;
       },
       "Choose spouse, child or parents."},
      {"no spouse", [&] { return request(mia, "spouse"); }, "Enter a spouse name or choose an existing person."},
      {"blank spouse",
       [&] {
         // Spaces and tabs alone count as no name, and the message is the same as when no relative
         // is given at all.
         auto r = request(mia, "spouse");
         r.first = typed("  \t");
         return r;
       },
       "Enter a spouse name or choose an existing person."},
      {"couple exists",
       [&] {
         // The couple is stored with Ole first, yet asking from Pia's side finds it. The message
         // names the selected person first, whatever the slots are.
         auto r = request(pia, "spouse");
         r.first = existing(ole);
         return r;
       },
       "Pia Dahl and Ole Dahl already have couple #" + op + ". Edit that relationship instead."},
      {"no child",
       [&] {
         auto r = request(mia, "child");
         r.first = typed("");
         return r;
       },
       "Enter a child name or choose an existing person."},
      {"no parent", [&] { return request(mia, "parents"); }, "Choose at least one parent or partner."},
      {"missing couple",
       [&] {
         auto r = request(mia, "child");
         r.relationship_id = 997;
         r.first = typed("K");
         return r;
       },
       "relationship not found"},
      {"named set not the person's",
       [&] {
         // For the parents role, a named couple must already be linked to the selected person as a
         // child. Mia is no child of Ole and Pia, so the couple is refused before its full slots
         // could matter.
         auto r = request(mia, "parents");
         r.relationship_id = ole_pia;
         r.first = typed("Dad");
         return r;
       },
       "Mia Lund has no parent link to couple #" + op + ". Reopen Relationships and choose an existing link."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_text(attach_relative_edit(doc(), c.make())), c.text);
    // A refusal must also close its transaction; one left open would carry over into the next
    // case.
    EXPECT_TRUE(doc().is_autocommit());
  }
  // Nothing is undone between the cases, so a row left by one of them would show up here. The
  // history is compared with zero because building the sample tree records no steps.
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log"), log);
  (void)finn_mia;
}

TEST_F(AttachRelativeTest, ChildJoinsTheChosenCoupleOrTheParentsOneSlotCouple) {
  auto into = request(ole, "child");
  into.relationship_id = ole_pia;
  into.first = typed("Una Dahl");
  std::int64_t una = ok(attach_relative_edit(doc(), into));
  // Without a partner-specific nature, the request's single nature is written for both parents.
  // This is Una's first parent link, so it is also her preferred one.
  EXPECT_EQ(links_of(una), std::to_string(ole_pia) + ":birth/birth:1");
  EXPECT_EQ(scalar("SELECT child_order FROM child_link WHERE child_id = " + std::to_string(una)), "1");
  // Finn's one-slot couple takes his new child, after Gus and Ida.
  auto alone = request(finn, "child");
  alone.first = typed("Vera Holm");
  std::int64_t vera = ok(attach_relative_edit(doc(), alone));
  EXPECT_EQ(
      scalar("SELECT relationship_id || ':' || child_order FROM child_link WHERE child_id = " + std::to_string(vera)),
      std::to_string(father_set) + ":3");
  // Mia has no couple: one is made with her in the first slot.
  auto fresh = request(mia, "child");
  fresh.first = existing(pia);
  ok(attach_relative_edit(doc(), fresh));
  // COALESCE makes the empty second slot visible as the text NULL; otherwise the joined value
  // itself would be NULL.
  EXPECT_EQ(scalar("SELECT person1_id || ',' || COALESCE(person2_id, 'NULL') FROM relationship r JOIN child_link c "
                   "ON c.relationship_id = r.id WHERE c.child_id = " +
                   std::to_string(pia) + " AND r.id <> " + std::to_string(ole_pia)),
            std::to_string(mia) + ",NULL");
}

TEST_F(AttachRelativeTest, TwoNewParentsMakeACoupleWithTheLowerIdFirst) {
  auto r = request(mia, "parents");
  r.first = typed("Lars Lund", "m");
  r.second = typed("Eva Lund", "f");
  std::int64_t lars = ok(attach_relative_edit(doc(), r));
  // The edit returns only the first parent. The second is inserted directly after it, so its id is
  // the next one.
  std::int64_t eva = lars + 1;
  EXPECT_EQ(name_row(eva), "Eva|Lund|primary|1|F");
  EXPECT_EQ(scalar("SELECT person1_id || ',' || person2_id FROM relationship WHERE id = (SELECT relationship_id "
                   "FROM child_link WHERE child_id = " +
                   std::to_string(mia) + ")"),
            std::to_string(lars) + "," + std::to_string(eva));
  EXPECT_EQ(scalar("SELECT preferred FROM child_link WHERE child_id = " + std::to_string(mia)), "1");
  ok(undo_step(doc()));
  // Counting from the first parent's id upwards covers both new persons, so undo must have removed
  // the two together.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person WHERE id >= " + std::to_string(lars)), "0");
  ok(redo_step(doc()));
  // Redo has to bring the persons back under their old ids, since the name is looked up by the id
  // from before the undo.
  EXPECT_EQ(name_row(lars), "Lars|Lund|primary|1|M");
}

TEST_F(AttachRelativeTest, OneParentSetIsCompletedInPlaceWhenTheRequestFitsIt) {
  // Gus also has a second, preferred set; completing the first one moves
  // the preferred flag to it.
  std::int64_t other = family(ole, std::nullopt, {});
  // Clears the flag on every child link, Ida's included, so that Gus's foster link can be the
  // preferred one.
  exec(doc(), "UPDATE child_link SET preferred = 0");
  ok(add_child_link(doc(), other, gus, "foster"));
  auto r = request(gus, "parents");
  r.relationship_id = father_set;
  r.first = existing(finn);
  r.second = typed("Hel Holm", "f");
  r.nature = "adopted";
  std::int64_t hel = ok(attach_relative_edit(doc(), r));
  EXPECT_EQ(scalar("SELECT person1_id || ',' || person2_id FROM relationship WHERE id = " + std::to_string(father_set)),
            std::to_string(finn) + "," + std::to_string(hel));
  // Finn's side keeps birth, and only the side of the parent just added takes adopted. The flag
  // has moved from the foster link to the completed set.
  EXPECT_EQ(links_of(gus),
            std::to_string(father_set) + ":birth/adopted:1 " + std::to_string(other) + ":foster/foster:0");
  // Ida shares the completed couple, but her link is not touched: her mother's nature is still
  // birth, and her flag is 0 because it was cleared above.
  EXPECT_EQ(links_of(ida), std::to_string(father_set) + ":birth/birth:0");
}

// No couple is named here, so the edit must find a fitting set by itself, and the nature has to
// agree with the link to the known parent. In the test before, a couple named by id was completed
// with adopted although Finn's side said birth.
TEST_F(AttachRelativeTest, ThePersonsOwnSetIsCompletedOnlyWhenItsNatureMatches) {
  exec(doc(), "UPDATE child_link SET father_nature = 'adopted' WHERE child_id = " + std::to_string(gus));
  auto r = request(gus, "parents");
  r.first = existing(finn);
  r.second = typed("Hel Holm");
  ok(attach_relative_edit(doc(), r));
  // The request says birth but Gus's link to Finn says adopted, so the old set keeps its free slot
  // and Gus gets a second link to a new couple.
  EXPECT_EQ(scalar("SELECT person2_id IS NULL FROM relationship WHERE id = " + std::to_string(father_set)), "1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child_link WHERE child_id = " + std::to_string(gus)), "2");
  ok(undo_step(doc()));
  // With the matching nature the same request completes the set.
  r.nature = "adopted";
  std::int64_t hel = ok(attach_relative_edit(doc(), r));
  EXPECT_EQ(scalar("SELECT person2_id FROM relationship WHERE id = " + std::to_string(father_set)),
            std::to_string(hel));
  // One link means the existing couple was filled and no second one was made.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child_link WHERE child_id = " + std::to_string(gus)), "1");
}

}  // namespace
}  // namespace qvl::store
