// Manage Relationships: which couples and parent-link sides each filter
// lists and in which order; the change refuses bad keys and types before it
// writes, counts only real changes, and records one step (none without a
// change) whose undo restores every link of the couples touched.
#include "qvl/store/families/manage_relationships.hpp"

#include <gtest/gtest.h>

#include "history/history_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

// The couples are stored with types and statuses in mixed forms, so the tests can tell what is
// stored from what the listing shows. Ids ascend in the order of the calls in SetUp, which decides
// who becomes person1.
class ManageRelationshipsTest : public test_support::PersonTree {
 protected:
  // Couples by id: bert+anna (no type), carl+dora "partner", eva+finn
  // (no type, status "partnered"), anna alone, ghost+anna (ghost's name is
  // blank), anna2+bert "Friend". Children of bert+anna: ivy (birth) and
  // jon (father adopted, mother birth).
  void SetUp() override {
    anna = person("anna", "a");
    bert = person("Bert", "B");
    carl = person("Carl", "C");
    dora = person("Dora", "D");
    eva = person("Eva", "E");
    finn = person("Finn", "F");
    ghost = person("Ghost");
    // The name is blanked directly in the table, so that the listing has to fall back to the
    // placeholder label for a person who does exist.
    exec(doc(), "UPDATE person SET display_name = '' WHERE id = " + std::to_string(ghost));
    anna2 = person("Anna", "A");
    ivy = person("Ivy", "I");
    jon = person("Jon", "J");
    first = couple(bert, anna, "", "");
    partners = couple(carl, dora, "partner", "divorced");
    partnered = couple(eva, finn, "", "Partnered");
    family(anna, std::nullopt);
    with_ghost = couple(ghost, anna, "", "gone");
    friends = couple(anna2, bert, "Friend", "");
    ok(add_child_link(doc(), first, ivy, "birth"));
    ok(add_child_link(doc(), first, jon, "birth"));
    // Gives one link two different natures, so that its two sides belong to different filters.
    exec(doc(), "UPDATE child_link SET father_nature = 'adopted' WHERE child_id = " + std::to_string(jon));
  }

  // Takes the type before the status, while update_relationship_fields takes the status first, so
  // keep the swap when editing. That function stores values such as "gone" that
  // update_relationship_edit would refuse.
  std::int64_t couple(std::int64_t a, std::int64_t b, std::string nature, std::string status) {
    std::int64_t id = family(a, b);
    ok(update_relationship_fields(doc(), id, status, nature, std::nullopt, std::nullopt));
    return id;
  }

  // Makes one line per row: the key as JSON, then both names, type and status parted by bars. A
  // row without a status shows "null", which keeps it apart from an empty text.
  std::string rows(RelationshipGroup group, std::string type, std::optional<std::string> status = std::nullopt) {
    std::string out;
    for (const ManagedRelationship& row : ok(manage_relationships_rows(doc(), group, type, status))) {
      json::Writer writer;
      writer.value(row.key);
      out += writer.text() + " " + row.person1 + "|" + row.person2 + "|" + row.rel_type + "|" +
             row.status.value_or("null") + "\n";
    }
    return out;
  }

  std::string id(std::int64_t value) { return std::to_string(value); }

  std::int64_t anna = 0, bert = 0, carl = 0, dora = 0, eva = 0, finn = 0, ghost = 0, anna2 = 0, ivy = 0, jon = 0;
  std::int64_t first = 0, partners = 0, partnered = 0, with_ghost = 0, friends = 0;
};

TEST_F(ManageRelationshipsTest, CouplesAreListedByTheirKeysAndSortedByName) {
  // person1 holds the lower id: anna (id 1) comes first in both couples.
  // "[No Spouse Entered]" sorts before letters; "anna a" before "Bert".
  EXPECT_EQ(rows(RelationshipGroup::Couple, "spouse"), "{\"kind\":\"couple\",\"relationship_id\":" + id(with_ghost) +
                                                           "} anna a|[No Spouse Entered]|spouse|ongoing\n"
                                                           "{\"kind\":\"couple\",\"relationship_id\":" +
                                                           id(first) + "} anna a|Bert B|spouse|ongoing\n");
  // Eva and Finn have no stored type. Their status "Partnered" is what puts them under "partner",
  // and the row then shows the status as "ongoing".
  EXPECT_EQ(rows(RelationshipGroup::Couple, "partner"), "{\"kind\":\"couple\",\"relationship_id\":" + id(partners) +
                                                            "} Carl C|Dora D|partner|divorced\n"
                                                            "{\"kind\":\"couple\",\"relationship_id\":" +
                                                            id(partnered) + "} Eva E|Finn F|partner|ongoing\n");
  // The status filter narrows the same list to Carl and Dora, whose status is stored as
  // "divorced".
  EXPECT_EQ(rows(RelationshipGroup::Couple, "partner", "divorced"),
            "{\"kind\":\"couple\",\"relationship_id\":" + id(partners) + "} Carl C|Dora D|partner|divorced\n");
  // The filter works on the status as listed. The two spouse couples are stored with "" and
  // "gone", both are shown as "ongoing", and so neither drops out.
  EXPECT_EQ(rows(RelationshipGroup::Couple, "spouse", "ongoing").size(),
            rows(RelationshipGroup::Couple, "spouse").size());
  // The filter text must match by case, so "Spouse" finds nothing, while the stored "Friend" is
  // listed under "friend" below. Bert comes first there because his id is lower than that of the
  // second Anna.
  EXPECT_EQ(rows(RelationshipGroup::Couple, "Spouse"), "");
  EXPECT_EQ(rows(RelationshipGroup::Couple, "friend"),
            "{\"kind\":\"couple\",\"relationship_id\":" + id(friends) + "} Bert B|Anna A|friend|ongoing\n");
}

TEST_F(ManageRelationshipsTest, ParentLinkSidesAreListedByNature) {
  const std::string link = "{\"kind\":\"parent_child\",\"relationship_id\":" + id(first) + ",\"child_id\":";
  // A status given for parent links has no effect, and their rows carry none. Side "father" means
  // person1, here anna, and "mother" means person2. Jon's father side is missing because it is
  // "adopted". "anna a" before "Bert B" shows that names sort without regard to case.
  EXPECT_EQ(rows(RelationshipGroup::ParentChild, "birth", "divorced"),
            link + id(ivy) + ",\"side\":\"father\"} anna a|Ivy I|birth|null\n" + link + id(ivy) +
                ",\"side\":\"mother\"} Bert B|Ivy I|birth|null\n" +  // person2 is Bert
                link + id(jon) + ",\"side\":\"mother\"} Bert B|Jon J|birth|null\n");
  EXPECT_EQ(rows(RelationshipGroup::ParentChild, "adopted"),
            link + id(jon) + ",\"side\":\"father\"} anna a|Jon J|adopted|null\n");
}

// Some cases put a valid couple key ahead of the bad one. If the change wrote key by key, that
// couple would already be altered when the refusal came.
TEST_F(ManageRelationshipsTest, RefusalsComeBeforeAnyWrite) {
  std::string before = dump_tree(doc());
  struct Case {
    std::string name;
    // The keys are checked before the type: in the last case both the side "x" and the type
    // "nonsense" are bad, and the text is about the side.
    std::vector<RelationshipKey> keys;
    std::optional<std::string> type, status;
    std::string text;
  } cases[] = {
      {"bad side",
       {ParentLinkKey{first, ivy, "Father"}},
       "step",
       {},
       "Choose the first or second parent link explicitly."},
      {"no such link",
       {ParentLinkKey{partners, ivy, "father"}},
       "step",
       {},
       "Ivy I has no parent link to couple #" + id(partners) + ". Reopen Relationships and choose an existing link."},
      {"couple type on a link",
       {CoupleKey{first}, ParentLinkKey{first, ivy, "mother"}},
       "spouse",
       {},
       "Unknown parent relationship type \"spouse\". Choose a type from the relationship list."},
      {"nature on a couple", {CoupleKey{first}}, "birth", {}, "birth is not a couple relationship type"},
      {"bad status", {CoupleKey{first}}, {}, "Married", "Married is not a relationship status"},
      {"bad key before bad type",
       {CoupleKey{first}, ParentLinkKey{first, ivy, "x"}},
       "nonsense",
       {},
       "Choose the first or second parent link explicitly."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_text(change_relationships_edit(doc(), c.keys, c.type, c.status)), c.text);
  }
  // One comparison after the loop is enough, because a write by any of the cases would still show
  // in the dump.
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), "0");
}

TEST_F(ManageRelationshipsTest, ChangesCountOnlyRealChangesAndRecordOneStep) {
  struct Case {
    std::string name;
    std::vector<RelationshipKey> keys;
    std::optional<std::string> type, status;
    // Counts changed couples and changed link sides, not rows: Jon's father and mother sides are
    // in one link row but count as 2.
    std::int64_t changed;
    std::string step;  // "" for no step
  } cases[] = {
      {"nothing given", {CoupleKey{first}}, "", "", 0, ""},
      {"status on links only", {ParentLinkKey{first, ivy, "father"}}, {}, "divorced", 0, ""},
      {"values already held", {CoupleKey{partners}}, "partner", "divorced", 0, ""},
      {"missing couple", {CoupleKey{999}}, "friend", {}, 0, ""},
      {"one couple", {CoupleKey{first}}, "partner", "separated", 1, "workspace|Change relationship"},
      {"two sides of one couple",
       {ParentLinkKey{first, jon, "father"}, ParentLinkKey{first, jon, "mother"}},
       "foster",
       {},
       2,
       "workspace|Change relationships"},
      {"mixed keys with a shared key",
       {CoupleKey{first}, ParentLinkKey{first, ivy, "mother"}},
       "private",
       {},
       2,
       "workspace|Change relationships"},
  };
  // Empty texts for type and status count as not given. The missing couple 999 is passed over with
  // a count of 0, although a missing parent link is refused. "private" is valid both for couples
  // and for natures, so the mixed case changes the couple and Ivy's mother side, 2 in all. The
  // label turns plural above one change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = dump_tree(doc());
    std::string steps = scalar("SELECT COUNT(*) FROM op_history");
    EXPECT_EQ(ok(change_relationships_edit(doc(), c.keys, c.type, c.status)), c.changed);
    if (c.step.empty()) {
      // The step count is compared with the one taken before the call, and the round ends here
      // because there is no new step to undo.
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);
      EXPECT_EQ(dump_tree(doc()), before);
      continue;
    }
    EXPECT_EQ(newest_step(doc()), c.step);
    std::string after = dump_tree(doc());
    test_support::expect_undo_redo(doc(), before, after);
    // Puts the tree back, so that the next case starts from the fixture's values again.
    ok(undo_step(doc()));
  }
}

TEST_F(ManageRelationshipsTest, UndoRestoresEveryLinkOfTheCouple) {
  std::string before = dump_tree(doc());
  ok(change_relationships_edit(doc(), {ParentLinkKey{first, ivy, "mother"}}, "step", {}));
  // Just the mother's side was named in the key, so the father's side must still be "birth".
  EXPECT_EQ(scalar("SELECT father_nature || '/' || mother_nature FROM child_link WHERE child_id = " + id(ivy)),
            "birth/step");
  // Changed behind the history's back: the step's undo still restores it.
  exec(doc(), "UPDATE child_link SET mother_nature = 'sealed' WHERE child_id = " + id(jon));
  // The edit named Ivy's link alone, yet the dump can match only if Jon's mother side is back to
  // "birth" too. The step must therefore keep all links of the couple, and a snapshot of just the
  // changed row would fail here.
  ok(undo_step(doc()));
  EXPECT_EQ(dump_tree(doc()), before);
}

}  // namespace
}  // namespace qvl::store
