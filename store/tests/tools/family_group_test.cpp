// The family group sheet of a small family: parents, siblings, each couple
// with status, marriage date and children in child order, facts and notes.
#include "qvl/store/tools/family_group.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_text;
using store::test_support::exec;
using store::test_support::ok;

class FamilyGroupTest : public store::test_support::PersonTree {
 protected:
  // Keeps the order of the list, so comparisons through this helper check the order of people as
  // well as who is included.
  std::vector<std::string> names(const std::vector<PersonSummary>& people) {
    std::vector<std::string> out;
    for (const PersonSummary& p : people) out.push_back(p.display_name);
    return out;
  }
  // Records a marriage as a MARR fact owned by the relationship, not by either partner. Without a
  // date the fact is still inserted, just undated.
  void marriage(std::int64_t couple, std::optional<std::string> date) {
    FactInput input;
    input.owner = {core::TargetKind::Relationship, couple};
    input.tag = "MARR";
    input.date_text = std::move(date);
    ok(insert_fact(doc(), input));
  }
};

TEST_F(FamilyGroupTest, GathersTheWholeFamilyOfOnePerson) {
  const std::int64_t father = person("Olaf", "Lund", core::Sex::Male);
  const std::int64_t mother = person("Karin", "Berg", core::Sex::Female);
  const std::int64_t erik = person("Erik", "Lund", core::Sex::Male);
  const std::int64_t sister = person("Ingrid", "Lund", core::Sex::Female);
  // Erik is one of two children here and a parent further down, so a single sheet has to look both
  // up and down the tree.
  family(father, mother, {erik, sister});
  fact(erik, "BIRT", "1850");
  exec(doc(),
       "INSERT INTO note(target_kind, target_id, text) VALUES ('person', " + std::to_string(erik) + ", 'Farmer')");

  const std::int64_t wife = person("Anna", "Holm", core::Sex::Female);
  const std::int64_t first_child = person("Per", "Lund");
  const std::int64_t second_child = person("Liv", "Lund");
  const std::int64_t couple = family(erik, wife, {first_child, second_child});
  exec(doc(), "UPDATE relationship SET status='divorced' WHERE id=" + std::to_string(couple));
  // The undated marriage comes first by id; the dated one is reported.
  marriage(couple, std::nullopt);
  // The expected date is this one, so an undated marriage fact must be passed over and not end the
  // search.
  marriage(couple, "12 MAR 1875");
  // Child order, not birth order; private links included.
  fact(first_child, "BIRT", "1880");
  fact(second_child, "BIRT", "1876");
  // Per was linked first and would lead the list in the order of linking. Raising the child order
  // to 9 moves Per behind Liv, and the private mark must not drop the link from the sheet.
  exec(doc(), "UPDATE child_link SET child_order = 9, private = 1 WHERE child_id=" + std::to_string(first_child));

  const std::int64_t partner = person("Maja", "Ek", core::Sex::Female);
  // No children are passed, and the only marriage fact is undated. This second couple covers the
  // empty child list and the missing marriage date.
  const std::int64_t second_couple = family(erik, partner);
  marriage(second_couple, std::nullopt);

  auto sheet = family_group_sheet(doc(), erik);
  ASSERT_TRUE(sheet.has_value()) << sheet.error().text();
  EXPECT_EQ(sheet->person, ok(get_person_summary(doc(), erik)));
  EXPECT_EQ(sheet->person.birth, "1850");
  // An ASSERT, because the next lines index into the list. The father comes before the mother.
  ASSERT_EQ(sheet->parents.size(), 2u);
  EXPECT_EQ(sheet->parents[0].person.display_name, "Olaf Lund");
  EXPECT_EQ(sheet->parents[1].person.display_name, "Karin Berg");
  // The person the sheet is about is left out of the sibling list, though linked to the same
  // parents.
  EXPECT_EQ(names(sheet->siblings), std::vector<std::string>{"Ingrid Lund"});
  ASSERT_EQ(sheet->spouses.size(), 2u);
  const SpouseFamily& first = sheet->spouses[0];
  EXPECT_EQ(first.spouse, ok(get_person_summary(doc(), wife)));
  EXPECT_EQ(first.relationship_id, couple);
  EXPECT_EQ(first.status, "divorced");
  EXPECT_EQ(first.marriage, "12 MAR 1875");
  EXPECT_EQ(names(first.children), (std::vector<std::string>{"Liv Lund", "Per Lund"}));
  const SpouseFamily& second = sheet->spouses[1];
  EXPECT_EQ(second.spouse.display_name, "Maja Ek");
  EXPECT_EQ(second.marriage, std::nullopt);
  EXPECT_TRUE(second.children.empty());
  // Only the person's own birth counts here. The marriage facts belong to the relationships and
  // reach the sheet through the marriage field of each couple.
  ASSERT_EQ(sheet->facts.size(), 1u);
  EXPECT_EQ(sheet->facts[0].tag, "BIRT");
  ASSERT_EQ(sheet->notes.size(), 1u);
  EXPECT_EQ(sheet->notes[0].text, "Farmer");

  // Without couples the sheet still has parents, siblings and facts.
  auto single = family_group_sheet(doc(), sister);
  ASSERT_TRUE(single.has_value()) << single.error().text();
  EXPECT_TRUE(single->spouses.empty());
  EXPECT_EQ(single->parents.size(), 2u);
  // The same link seen from the other child: now Erik is the sibling.
  EXPECT_EQ(names(single->siblings), std::vector<std::string>{"Erik Lund"});

  // An unknown id gives an error, not an empty sheet.
  EXPECT_EQ(error_text(family_group_sheet(doc(), 9999)), "person not found");
}

// The marriage date reads like the person's birth beside it, as stored: no
// calendar, qualifier, double year or interpretation text is lost.
TEST_F(FamilyGroupTest, GivesTheMarriageDateAsStoredLikeTheBirth) {
  for (const char* date : {"12 MAR 1875", "@#DJULIAN@ 12 MAR 1750", "ABT @#DJULIAN@ 1750", "@#DJULIAN@ ABT 1750",
                           "@#DHEBREW@ 1 TSH 5780", "@#DFRENCH R@ 1 VEND 12", "FRENCH_R 1 VEND 12", "ABT 1850",
                           "BET 1700 AND 1710", "12 FEB 1700/01", "INT 1850 (from a letter)", "(Christmas 1825)"}) {
    // Each pass creates two new people, so the husband has a single couple even though the earlier
    // families remain in the tree.
    const std::int64_t husband = person("Erik", "Lund", core::Sex::Male);
    const std::int64_t wife = person("Anna", "Holm", core::Sex::Female);
    // The same text goes in as birth and as marriage, so both fields of the sheet can be held
    // against it.
    fact(husband, "BIRT", date);
    marriage(family(husband, wife), date);
    auto sheet = family_group_sheet(doc(), husband);
    ASSERT_TRUE(sheet.has_value()) << sheet.error().text();
    ASSERT_EQ(sheet->spouses.size(), 1u) << date;
    // Both comparisons are needed. This one ties the marriage to the text that was entered; the
    // next one ties it to the birth, so the two fields cannot drift apart in how they show a date.
    EXPECT_EQ(sheet->spouses[0].marriage, date);
    EXPECT_EQ(sheet->spouses[0].marriage, sheet->person.birth) << date;
  }
}

}  // namespace
}  // namespace qvl::store::tools
