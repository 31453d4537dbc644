// Couples, spouse order, husband slots, child links and their deletion.
#include <gtest/gtest.h>

#include <algorithm>

#include "families/family_fixture.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::ok;

// Runs the store functions for couples and child links against a tree and checks the rows they
// leave behind. A couple is one relationship row with two partner slots, and each slot has its own
// order column: the place of this couple among that partner's couples. Children are tied to the
// couple by child_link rows, while facts, notes and tasks point at it by kind and id.
class RelationshipTest : public test_support::HouseholdTree {
 protected:
  // Gives both partner ids and both places as one text, such as 6,NULL,1,0 for a single partner
  // with id 6. COALESCE is needed because joining a NULL with || would make the whole text NULL.
  std::string slots(std::int64_t couple) {
    return scalar(
        "SELECT COALESCE(person1_id,'NULL') || ',' || COALESCE(person2_id,'NULL') || ',' || order1 || "
        "',' || order2 FROM relationship WHERE id=" +
        std::to_string(couple));
  }
};

TEST_F(RelationshipTest, CouplesAreFoundInEitherOrderAndOrdered) {
  std::int64_t p[8];
  for (auto& id : p) id = person("P");
  // The lower id takes person1; asking again in either order finds it.
  std::int64_t couple = ok(find_or_create_couple(doc(), p[7], p[3]));
  EXPECT_EQ(slots(couple), std::to_string(p[3]) + "," + std::to_string(p[7]) + ",1,1");
  EXPECT_EQ(ok(find_or_create_couple(doc(), p[3], p[7])), couple);
  EXPECT_EQ(ok(find_couple(doc(), p[7], p[3])), couple);

  // One partner stays in its slot; IS lets the empty slot match either way.
  std::int64_t single = ok(find_or_create_couple(doc(), p[5], std::nullopt));
  EXPECT_EQ(slots(single), std::to_string(p[5]) + ",NULL,1,0");
  EXPECT_EQ(ok(find_or_create_couple(doc(), p[5], std::nullopt)), single);
  EXPECT_EQ(ok(find_or_create_couple(doc(), std::nullopt, p[5])), single);
  EXPECT_EQ(ok(find_couple(doc(), p[1], p[2])), std::nullopt);

  // A partner holding places 1 and 4 gets 5 in the next couple.
  ok(execute_sql(doc(), "UPDATE relationship SET order2=4 WHERE id=?1", {couple}));
  std::int64_t next = ok(find_or_create_couple(doc(), p[7], p[6]));
  // p[6] has the lower id and takes the first slot although it was passed second; with no couple
  // before, it starts at place 1.
  EXPECT_EQ(slots(next), std::to_string(p[6]) + "," + std::to_string(p[7]) + ",1,5");
  // The three are couple, single and next; lookups that found an existing couple logged no
  // creation.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log WHERE entity='relationship' AND action='create'"), "3");
}

TEST_F(RelationshipTest, TheNextSpouseOrderNeverWrapsPastTheLargest) {
  std::int64_t me = person("Me");
  std::int64_t first = family(me, person("A"));
  // A tree written elsewhere may hold the largest order already.
  ok(execute_sql(doc(), "UPDATE relationship SET order1=9223372036854775807, order2=9223372036854775807 WHERE id=?1",
                 {first}));
  // The stored place is the largest signed 64-bit value, so adding one would overflow; me must
  // keep that same place in the new couple.
  std::int64_t newest = ok(find_or_create_couple(doc(), me, person("B")));
  // The nested finds skip both partner ids and leave the two places: me stays at the largest, and
  // B, in a first couple, gets 1.
  EXPECT_EQ(slots(newest).substr(slots(newest).find(',', slots(newest).find(',') + 1) + 1), "9223372036854775807,1");
  std::vector<std::int64_t> ids;
  for (const RelationshipRow& row : ok(relationships_of_person(doc(), me))) ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{first, newest}));  // the newest still sorts last
}

TEST_F(RelationshipTest, SpouseOrderIsRenumbered) {
  std::int64_t me = person("Me");
  std::int64_t a = family(me, person("A")), b = family(me, person("B")), c = family(person("C"), me);
  auto order_of = [&] {
    std::vector<std::int64_t> ids;
    for (const RelationshipRow& row : ok(relationships_of_person(doc(), me))) ids.push_back(row.id);
    return ids;
  };
  EXPECT_EQ(order_of(), (std::vector<std::int64_t>{a, b, c}));
  // c first, then b; a repeat is dropped and the rest follow in their order.
  EXPECT_EQ(ok(renumber_spouse_order(doc(), me, {c, b, c})), 2);  // b already held place 2
  EXPECT_EQ(order_of(), (std::vector<std::int64_t>{c, b, a}));
  EXPECT_EQ(slots(c).substr(slots(c).rfind(',') + 1), "1");  // me is person2 of c
  // Rows already in place are neither rewritten nor counted.
  EXPECT_EQ(ok(renumber_spouse_order(doc(), me, {c})), 0);
}

TEST_F(RelationshipTest, FieldsAndStatusAreWritten) {
  std::int64_t couple = family(person("A"), person("B"));
  // An empty optional leaves its field alone: the 7 written here must survive the next call, which
  // sets only status and nature.
  ok(update_relationship_fields(doc(), couple, std::nullopt, std::nullopt, std::nullopt, 7));
  ok(update_relationship_fields(doc(), couple, "married", "spouse", std::nullopt, std::nullopt));
  // With nothing to write, a missing id is no error; a single given value makes the call fail, as
  // the next check shows.
  ok(update_relationship_fields(doc(), 999, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(error_text(update_relationship_fields(doc(), 999, "x", std::nullopt, std::nullopt, std::nullopt)),
            "relationship not found");
  RelationshipRow row = ok(get_relationship_row(doc(), couple));
  EXPECT_EQ(row.status, "married");
  EXPECT_EQ(row.nature, "spouse");
  EXPECT_EQ(row.order2, 7);
  EXPECT_EQ(row.rel_type, "couple");
  ok(set_relationship_status(doc(), couple, "divorced"));
  // Unlike update_relationship_fields with a value, this accepts a missing id without an error.
  ok(set_relationship_status(doc(), 999, "divorced"));
  EXPECT_EQ(ok(list_relationship_rows(doc())).at(0).status, "divorced");
  EXPECT_EQ(error_text(get_relationship_row(doc(), 999)), "relationship not found");
}

TEST_F(RelationshipTest, HusbandSlotIsRecordedOnce) {
  std::int64_t three = person("Three"), seven = person("Seven");
  std::int64_t couple = family(seven, three);
  // With no slot recorded the read still names a husband and a wife; slot_known tells such a
  // default from a recorded choice.
  HusbSlot before = ok(read_husb_slot(doc(), couple));
  EXPECT_EQ(before.husband, three);
  EXPECT_EQ(before.wife, seven);
  EXPECT_FALSE(before.slot_known);

  // Recording reverses the default seen above. Repeating the same pair gives Recorded again, but
  // the swapped pair is a Conflict and does not overwrite.
  EXPECT_EQ(ok(set_husb_slot(doc(), couple, seven, three)), HusbSlotOutcome::Recorded);
  EXPECT_EQ(ok(set_husb_slot(doc(), couple, seven, three)), HusbSlotOutcome::Recorded);
  EXPECT_EQ(ok(set_husb_slot(doc(), couple, three, seven)), HusbSlotOutcome::Conflict);
  // Two empty partners say nothing about the slots, so the call is skipped rather than refused.
  EXPECT_EQ(ok(set_husb_slot(doc(), couple, std::nullopt, std::nullopt)), HusbSlotOutcome::Skipped);
  EXPECT_EQ(error_text(set_husb_slot(doc(), couple, three, std::nullopt)),
            "These partners do not belong to this relationship.");
  EXPECT_EQ(error_text(set_husb_slot(doc(), 999, three, seven)), "relationship not found");
  HusbSlot after = ok(read_husb_slot(doc(), couple));
  EXPECT_EQ(after.husband, seven);
  EXPECT_TRUE(after.slot_known);
}

TEST_F(RelationshipTest, ChildLinksTakeNatureOrderAndFirstPreferred) {
  std::int64_t mum = person("Mum"), dad = person("Dad"), kid = person("Kid"), other = person("Other");
  std::int64_t couple = family(dad, mum);
  ok(add_child_link(doc(), couple, kid, "  adopted "));
  ok(add_child_link(doc(), couple, other, " "));
  ok(add_child_link(doc(), couple, kid, "step"));  // same link again: unchanged
  // kid already has a preferred link to the first couple, so this second one must not become
  // preferred.
  std::int64_t second_couple = family(mum, std::nullopt, {kid});
  ok(execute_sql(doc(), "UPDATE child_link SET private=1 WHERE child_id=?1", {other}));

  auto links = ok(child_links_of_relationship(doc(), couple, true));
  // One nature text fills both parent sides, and the last number is the child's place in the
  // couple. kid is still adopted, not step.
  EXPECT_EQ(links, (std::vector<ChildLinkEntry>{{kid, "adopted", "adopted", 1}, {other, "birth", "birth", 2}}));
  EXPECT_EQ(ok(child_links_of_relationship(doc(), couple, false)).size(), 1u);
  EXPECT_EQ(scalar("SELECT preferred FROM child_link WHERE relationship_id=" + std::to_string(second_couple)), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log WHERE entity='child_link' AND entity_id=" + std::to_string(kid)),
            "3");
  auto preferred = ok(preferred_children(doc(), mum));
  // The order of the result is not part of the check. kid is expected once although mum is linked
  // to kid through two couples, and the private link of other counts too.
  std::sort(preferred.begin(), preferred.end());
  EXPECT_EQ(preferred, (std::vector<std::int64_t>{kid, other}));
}

TEST_F(RelationshipTest, DeletingACoupleTakesItsFactsAndAttachments) {
  const test_support::Household home = household("A", "B", {"Kid"});
  const std::int64_t a = home.first, couple = home.couple;
  FactInput marriage;
  marriage.owner = {core::TargetKind::Relationship, couple};
  marriage.tag = "MARR";
  std::int64_t marr = ok(insert_fact(doc(), marriage));
  std::int64_t kept = fact(a, "BIRT", "1850");
  const std::string m = std::to_string(marr), c = std::to_string(couple), k = std::to_string(kept);
  // The note on the unrelated birth fact must survive. Notes and tasks refer to their target by
  // kind and id, which an ordinary foreign key cannot follow, so their removal needs its own
  // check.
  ok(doc().execute_batch("INSERT INTO note(target_kind, target_id, text) VALUES('fact'," + m +
                         ",'x'),"
                         "('relationship'," +
                         c + ",'y'),('fact'," + k +
                         ",'stays');"
                         "INSERT INTO task(target_kind, target_id, text) VALUES('relationship'," +
                         c + ",'t');"));

  // The couple itself comes first, then its facts; notes and tasks on these targets have to go
  // with the couple.
  auto targets = ok(relationship_fact_ids(doc(), couple));
  EXPECT_EQ(targets,
            (std::vector<LinkTarget>{{core::TargetKind::Relationship, couple}, {core::TargetKind::Fact, marr}}));
  ok(delete_relationship_row(doc(), couple));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM relationship"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child_link"), "0");
  // group_concat joins all remaining ids, so equality means that the birth fact of A is the only
  // one left.
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM fact"), k);
  EXPECT_EQ(scalar("SELECT group_concat(text) FROM note"), "stays");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM task"), "0");
  EXPECT_EQ(error_text(delete_relationship_row(doc(), couple)), "relationship not found");
}

TEST_F(RelationshipTest, MarriagesAreTheCouplesWithAMarriageFact) {
  const std::int64_t married = family(person("X"), person("Y"));
  const std::int64_t twice = family(person("V"), person("W"));
  const std::int64_t widow = family(person("Alone"), std::nullopt);
  family(person("Never"), person("Wed"));  // a couple, not a marriage
  const std::int64_t engaged = family(person("To"), person("Be"));
  // twice gets two marriage facts, to show that couples are counted and not facts.
  for (const auto& [couple, tag] :
       {std::pair{married, "MARR"}, {twice, "MARR"}, {twice, "MARR"}, {widow, "MARR"}, {engaged, "ENGA"}})
    test_support::exec(doc(), "INSERT INTO fact (target_kind, target_id, tag) VALUES ('relationship', " +
                                  std::to_string(couple) + ", '" + tag + "')");
  // married, twice and widow count: one known partner is enough, but an engagement or a couple
  // without facts is not.
  EXPECT_EQ(ok(count_marriages(doc())), 3);
}

}  // namespace
}  // namespace qvl::store
