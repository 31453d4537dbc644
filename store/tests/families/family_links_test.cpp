// The family link checks, their messages, and the checked family edits.
#include <gtest/gtest.h>

#include "families/family_fixture.hpp"
#include "qvl/store/families/family_links.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::ok;

// Adds nothing to the household fixture; it gives the tests their suite name.
class FamilyLinksTest : public test_support::HouseholdTree {};

TEST_F(FamilyLinksTest, RefusalsNameThePersons) {
  // Three generations are needed: Olaf and Ida have Nils, and Nils and Eva have Kari. Making Kari
  // a parent of Olaf then closes a loop over two links and not just one.
  std::int64_t grandpa = person("Olaf", "Berg"), grandma = person("Ida", "Berg");
  std::int64_t dad = person("Nils", "Berg"), mum = person("Eva", "Lund");
  std::int64_t kid = person("Kari", "Berg");
  std::int64_t blank = person("", "");
  family(grandpa, grandma, {dad});
  std::int64_t parents = family(dad, mum, {kid});
  std::int64_t gone = person("Gone"), gone2 = person("Gone2");
  // The two persons are made and then deleted, so their ids were once real but no longer lead to a
  // person.
  ok(execute_sql(doc(), "DELETE FROM person WHERE id IN (?1, ?2)", {gone, gone2}));
  const std::string g = std::to_string(gone);

  struct Case {
    std::string what;
    // Holds the outcome itself, not a callable: the checks run one after another while the table
    // is built, before the loop compares their texts.
    std::expected<void, StoreError> result;
    std::string message;
  };
  // With both partners deleted the message names the first, so the places are checked in order.
  // The parent set of Eva and Nils is recognised although it was stored as Nils and Eva, and the
  // message keeps the order of the call. The blank person is passed as both child and parent,
  // which shows that check_parent_set_unique also runs the cycle check. In the quoted nature, the
  // quote, backslash and newline must come out escaped, so the message stays on one line.
  const Case cases[] = {
      {"empty couple", validate_couple_members(doc(), std::nullopt, std::nullopt),
       "Choose at least one parent or partner."},
      {"deleted partners", validate_couple_members(doc(), gone, gone2),
       "Person #" + g + " no longer exists. Choose another person."},
      {"deleted second", validate_couple_members(doc(), std::nullopt, gone),
       "Person #" + g + " no longer exists. Choose another person."},
      {"both slots", validate_couple_members(doc(), mum, mum),
       "Eva Lund cannot occupy both places in a couple. Choose another person."},
      {"own parent", check_no_ancestor_cycle(doc(), kid, kid, std::nullopt),
       "Kari Berg cannot be their own parent: this would create an ancestor cycle. Choose another parent."},
      {"grandchild as parent", check_no_ancestor_cycle(doc(), grandpa, std::nullopt, kid),
       "Cannot make Kari Berg a parent of Olaf Berg: this would create an ancestor cycle. Remove or correct the "
       "conflicting parent link first."},
      {"deleted child", check_no_ancestor_cycle(doc(), gone, dad, mum),
       "Child #" + g + " no longer exists. Choose another person."},
      {"second set of the same parents", check_parent_set_unique(doc(), kid, mum, dad, std::nullopt),
       "Kari Berg is already attached to the parent set Eva Lund and Nils Berg through couple #" +
           std::to_string(parents) + ". Edit the existing parent set instead."},
      {"blank names", check_parent_set_unique(doc(), blank, blank, std::nullopt, std::nullopt),
       "[No Spouse Entered] cannot be their own parent: this would create an ancestor cycle. Choose another parent."},
      {"no link", validate_child_link_edit(doc(), mum, parents, std::nullopt, std::nullopt, std::nullopt),
       "Eva Lund has no parent link to couple #" + std::to_string(parents) +
           ". Reopen Relationships and choose an existing link."},
      {"capital nature", validate_child_link_edit(doc(), kid, parents, "Birth", std::nullopt, std::nullopt),
       "Unknown parent relationship type \"Birth\". Choose a type from the relationship list."},
      {"quoted nature", validate_child_link_edit(doc(), kid, parents, "birth", " a\"b\\\n", std::nullopt),
       "Unknown parent relationship type \" a\\\"b\\\\\\n\". Choose a type from the relationship list."},
      {"negative order", validate_child_link_edit(doc(), kid, parents, "unknown", "birth", -1),
       "Child order must be zero or greater."},
  };
  // The case name is added to the failure output, because several cases expect the same text.
  for (const Case& c : cases) EXPECT_EQ(error_text(c.result), c.message) << c.what;

  // What the checks accept.
  ok(check_no_ancestor_cycle(doc(), kid, grandpa, std::nullopt));
  // The last argument leaves out the couple being edited. Without it, Kari's existing link would
  // be reported as a duplicate of itself.
  ok(check_parent_set_unique(doc(), kid, mum, dad, parents));
  ok(validate_child_link_edit(doc(), kid, parents, "unknown", "sealed", 0));
  EXPECT_EQ(person_name_label(doc(), std::nullopt), "[No Spouse Entered]");
  // A deleted person gets the same label as an empty place, so callers must check that the person
  // exists before they use the label in a message.
  EXPECT_EQ(person_name_label(doc(), gone), "[No Spouse Entered]");
}

// The steps build on one another: the couple made first is reused as the parent set, and the
// resulting parent link is what makes the later cycle refusal possible.
TEST_F(FamilyLinksTest, CheckedEditsWriteAfterTheirChecks) {
  std::int64_t a = person("A"), b = person("B"), kid = person("Kid");
  std::int64_t couple = ok(link_spouse_relationship(doc(), b, a, ""));
  EXPECT_EQ(scalar("SELECT status FROM relationship WHERE id=" + std::to_string(couple)), "");
  // The same pair in the other order returns the existing couple. link_spouse_edit, in contrast,
  // refuses a pair that already has one.
  EXPECT_EQ(ok(link_spouse_relationship(doc(), a, b, "married")), couple);
  // Both calls are logged, the second one too, although it made no new couple. The details "" and
  // "married" joined by a slash give "/married".
  EXPECT_EQ(scalar("SELECT group_concat(detail, '/') FROM change_log WHERE action='spouse-link'"), "/married");

  EXPECT_EQ(ok(set_parents_validated(doc(), kid, a, b, "adopted")), couple);
  EXPECT_EQ(scalar("SELECT father_nature || mother_nature FROM child_link WHERE child_id=" + std::to_string(kid)),
            "adoptedadopted");
  // Kid has just become a child of A, so Kid as a parent of A would close a loop.
  EXPECT_EQ(error_text(set_parents_validated(doc(), a, kid, std::nullopt, "birth")),
            "Cannot make Kid a parent of A: this would create an ancestor cycle. Remove or correct the "
            "conflicting parent link first.");
  // The refused call must not leave a transaction open, or the update below would run inside it.
  EXPECT_TRUE(doc().is_autocommit());

  // Only the father's nature and the flag are set. The mother's side keeps "adopted" from before,
  // hence "birthadopted".
  ChildLinkEdit edit{kid, couple, "birth", std::nullopt, std::nullopt, true};
  ok(update_child_link_validated(doc(), edit));
  EXPECT_EQ(scalar("SELECT father_nature || mother_nature FROM child_link WHERE child_id=" + std::to_string(kid)),
            "birthadopted");
  edit.father_nature = "nonsense";
  EXPECT_EQ(error_text(update_child_link_validated(doc(), edit)),
            "Unknown parent relationship type \"nonsense\". Choose a type from the relationship list.");
}

TEST_F(FamilyLinksTest, ChildOrderUpdatesRenumberTheCouplesChildren) {
  const test_support::Household home = household("A", "B", {"C1", "C2", "C3"});
  const std::int64_t a = home.first, b = home.second, couple = home.couple;
  const std::int64_t c1 = home.children[0], c2 = home.children[1], c3 = home.children[2];
  // C3 gets a second parent link, so that the update below has a flag on another couple's link to
  // clear.
  std::int64_t other = family(b, std::nullopt, {c3});
  ok(execute_sql(doc(), "UPDATE child_link SET preferred=1 WHERE relationship_id=?1", {other}));
  // Writes the children as digits in their current order, so "312" means C3, C1, C2.
  auto order = [&] {
    std::string out;
    for (const ChildLinkEntry& e : ok(child_links_of_relationship(doc(), couple, true)))
      out += std::to_string(e.child_id == c1 ? 1 : e.child_id == c2 ? 2 : 3);
    return out;
  };
  // Moves C3 from the last place to the first and makes this link preferred, which must take the
  // flag from C3's link to the other couple.
  ok(apply_child_link_update(doc(), {c3, couple, std::nullopt, std::nullopt, 1, true}));
  EXPECT_EQ(order(), "312");
  EXPECT_EQ(scalar("SELECT preferred FROM child_link WHERE relationship_id=" + std::to_string(other)), "0");
  // A place past the end is brought back to the last one, so "312" becomes "123".
  ok(apply_child_link_update(doc(), {c3, couple, std::nullopt, std::nullopt, 99, std::nullopt}));
  EXPECT_EQ(order(), "123");
  // Zero is accepted here and means the front, the same as 1: C2 moves ahead and gives "213".
  ok(apply_child_link_update(doc(), {c2, couple, std::nullopt, std::nullopt, 0, std::nullopt}));
  EXPECT_EQ(order(), "213");
  // A is a partner of this couple and not a child, so there is no link to update. The check after
  // it shows that this failure leaves no transaction open.
  EXPECT_EQ(error_text(apply_child_link_update(doc(), {a, couple, "birth", std::nullopt, std::nullopt, std::nullopt})),
            "child link not found");
  EXPECT_TRUE(doc().is_autocommit());
}

}  // namespace
}  // namespace qvl::store
