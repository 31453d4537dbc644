// Duplicate pairs (groups by surname key and initial, the birth-year rule,
// the group cap, the limit) and the candidate lists of the "Find
// Individual" window for the name and for a fact type.
#include "qvl/store/tools/duplicate_finding.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_text;
using store::test_support::ok;
using store::test_support::PersonTree;

// Results are flattened into short strings, so that a whole answer, its order included, can be
// compared at once. The first fixture feeds persons with chosen names and years to
// duplicate_candidates and reads back id pairs with their birth-year verdict. The second builds
// one fixed set of three persons and asks individual_candidate_rows for it under different
// properties. In both, the strings carry ids, so expected values are put together from the ids
// returned on insertion.
class DuplicateFinding : public PersonTree {
 protected:
  std::int64_t born(std::string given, std::string surname, std::optional<int> year,
                    core::Sex sex = core::Sex::Unknown) {
    const std::int64_t id = person(std::move(given), std::move(surname), sex);
    if (year) fact(id, "BIRT", std::to_string(*year));
    return id;
  }

  // The pairs as "a-b:same" with same as 1, 0 or n.
  std::vector<std::string> pairs(std::int64_t limit) {
    // A function that returns a value cannot use ASSERT_TRUE, so a failure is recorded with
    // EXPECT_TRUE and the result is tested again before it is read.
    auto found = duplicate_candidates(doc(), limit);
    EXPECT_TRUE(found.has_value()) << error_text(found);
    std::vector<std::string> out;
    if (found)
      for (const DuplicatePair& p : *found)
        out.push_back(std::to_string(p.a.id) + "-" + std::to_string(p.b.id) + ":" +
                      (p.same_birth_year ? (*p.same_birth_year ? "1" : "0") : "n"));
    return out;
  }
};

TEST_F(DuplicateFinding, GroupsAndBirthYears) {
  EXPECT_TRUE(pairs(100).empty());
  born("Nobody", "", 1850);  // no surname, no key
  EXPECT_TRUE(pairs(100).empty());
  const auto a = born("John", "Smith", 1850);
  const auto b = born("Jim", "Smyth", 1851);
  const auto c = born("Jack", "Smith", 1853);
  const auto d = born("Joe", "Smith", std::nullopt);
  born("Mary", "Smith", 1850);  // other initial
  const auto f = born("Ann", "Brown", 1900, core::Sex::Female);
  const auto g = born("Amy", "Braun", 1900, core::Sex::Male);
  auto id = [](std::int64_t x) { return std::to_string(x); };
  // Smith and Smyth share S530 and the initial J. 1850 and 1851 are one year apart and still pair,
  // marked 0. Jack's 1853 is two or more years from both and pairs with neither. Joe has no year,
  // so he pairs with all three, marked n. Mary is alone under her initial.
  const std::vector<std::string> all = {
      id(f) + "-" + id(g) + ":1",  // B650 sorts before S530; sex plays no part
      id(a) + "-" + id(b) + ":0", id(a) + "-" + id(d) + ":n", id(b) + "-" + id(d) + ":n", id(c) + "-" + id(d) + ":n",
  };
  EXPECT_EQ(pairs(100), all);
  // A limit below 1 counts as 1 rather than giving an empty list or an error.
  for (std::int64_t limit : {-5, 0, 1}) EXPECT_EQ(pairs(limit), std::vector<std::string>{all[0]}) << limit;
  EXPECT_EQ(pairs(2), (std::vector<std::string>{all[0], all[1]}));

  auto found = duplicate_candidates(doc(), 1);
  ASSERT_TRUE(found.has_value());
  json::Writer writer;
  writer.value(*found);
  EXPECT_EQ(writer.text(), "[{\"a\":{\"id\":" + id(f) +
                               ",\"display_name\":\"Ann Brown\",\"sex\":\"Female\",\"birth\":\"1900\",\"death\":null},"
                               "\"b\":{\"id\":" +
                               id(g) +
                               ",\"display_name\":\"Amy Braun\",\"sex\":\"Male\",\"birth\":\"1900\",\"death\":null},"
                               "\"same_birth_year\":true}]");
}

// A father and his son of the same name are two people, and so are a
// husband and wife, and two whose lives cannot have been one; two equal
// birth phrases are one birth.
TEST_F(DuplicateFinding, NeverPairsRelativesOrLivesThatCannotBeOne) {
  auto id = [](std::int64_t x) { return std::to_string(x); };
  const auto father = born("James", "Whitaker", 1750);
  const auto son = person("James", "Whitaker");  // baptised, no birth year
  // Same key, same initial and no birth year for the son: only the parent link keeps these two
  // apart.
  family(father, std::nullopt, {son});
  // Jan and Jane would also share a group, and being partners in one family rules them out.
  family(person("Jan", "Holm"), person("Jane", "Holm"));
  // Thomas died in 1760, 30 years before Tom's birth and 70 before Ted's death, so he pairs with
  // neither. Tom, born 1790, and Ted, died 1830, could be one person. Ted has no birth year, hence
  // the n.
  const auto elder = person("Thomas", "Lund");
  fact(elder, "DEAT", "1760");
  const auto younger = born("Tom", "Lund", 1790);
  const auto later = person("Ted", "Lund");
  fact(later, "DEAT", "1830");
  const auto anna = person("Anna", "Berg");
  const auto anne = person("Anne", "Berg");
  for (const auto who : {anna, anne}) fact(who, "BIRT", "(Christmas 1825)");
  // Berg, Holm, Lund, Whitaker: Thomas died before Tom was born and thirty
  // years before Ted died.
  EXPECT_EQ(pairs(100),
            (std::vector<std::string>{id(anna) + "-" + id(anne) + ":1", id(younger) + "-" + id(later) + ":n"}));
}

// A hundred persons give 100 * 99 / 2 = 4950 pairs, where all 150 would give 11175. The limit of
// 100000 lies above both, so it is the group cap that cuts here.
TEST_F(DuplicateFinding, LargeGroupPairsOnlyItsLowestHundred) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 150; ++i) ids.push_back(born("Karl", "Lund", 1800));
  auto found = duplicate_candidates(doc(), 100000);
  ASSERT_TRUE(found.has_value()) << error_text(found);
  EXPECT_EQ(found->size(), 4950u);
  for (const DuplicatePair& p : *found) {
    ASSERT_LT(p.a.id, p.b.id);
    ASSERT_LE(p.b.id, ids[99]);
  }
  // Pairs run by first id and then by second, so the last one joins the two highest ids still
  // under the cap.
  EXPECT_EQ(found->back().a.id, ids[98]);
  EXPECT_EQ(found->back().b.id, ids[99]);
}

// John has two names and a birth, John and Mary share a marriage, and Ann has a family without a
// partner. Blank and padded values are planted on purpose to show which are dropped, trimmed or
// kept.
class IndividualCandidates : public PersonTree {
 protected:
  void SetUp() override {
    PersonInput input;
    core::PersonName alternate;
    alternate.kind = core::NameKind::Alternate;
    alternate.surname = "Smyth";
    // A nickname of blanks only must not show up among the names.
    alternate.nickname = "   ";
    core::PersonName best;
    best.prefix = "Dr";
    // The run of blanks and a tab is folded to one space in the names list, but stays as typed in
    // display_name.
    best.given = "John  \t Henry";
    best.surname = "Smith";
    best.suffix = "Jr";
    best.nickname = " Jack ";
    best.preferred = true;
    // The preferred name is put second here, yet its parts must come first in the candidate's
    // names.
    input.names = {alternate, best};
    john = ok(insert_person(doc(), input));
    ok(refresh_person_summary(doc(), john));
    mary = person("Mary", "Jones");
    alone = person("Ann", "Alone");
    fact(john, "BIRT", "1 JAN 1900", true, "Leeds");
    std::int64_t couple = family(john, mary);
    marriage(couple, "1925", "York", " in the rain ");
    std::int64_t single = family(alone, std::nullopt);
    // The blank date must vanish from the dates, while the description is still listed.
    marriage(single, "  ", std::nullopt, "Elopement");
  }

  void marriage(std::int64_t couple, std::string date, std::optional<std::string> place, std::string description) {
    FactInput input;
    // The fact belongs to the relationship, not to a person, so a search by MARR has to reach it
    // through the partners and list it for John and Mary alike.
    input.owner = {core::TargetKind::Relationship, couple};
    input.tag = "MARR";
    input.date_text = std::move(date);
    input.place = std::move(place);
    input.description = std::move(description);
    ok(insert_fact_and_refresh(doc(), input));
  }

  // Each candidate as "id|names|dates|texts", list items joined by ",".
  std::vector<std::string> listed(std::string_view property) {
    auto found = individual_candidate_rows(doc(), property);
    EXPECT_TRUE(found.has_value()) << error_text(found);
    std::vector<std::string> out;
    // Adds a bare comma between items, so a space seen after a comma belongs to the item itself.
    // "York, in the rain " is the place followed by the untrimmed description.
    auto join = [](const std::vector<std::string>& list) {
      std::string text;
      for (const auto& item : list) text += (text.empty() ? "" : ",") + item;
      return text;
    };
    if (found)
      for (const auto& c : *found)
        out.push_back(std::to_string(c.id) + "|" + join(c.names) + "|" + join(c.dates) + "|" + join(c.texts));
    return out;
  }

  std::int64_t john = 0;
  std::int64_t mary = 0;
  std::int64_t alone = 0;
};

TEST_F(IndividualCandidates, PropertyChoosesTheTexts) {
  const std::string j = std::to_string(john), m = std::to_string(mary), a = std::to_string(alone);
  const std::vector<std::string> by_name = {j + "|Dr John Henry Smith Jr,Jack,Smyth||", m + "|Mary Jones||",
                                            a + "|Ann Alone||"};
  const std::vector<std::string> empty = {j + "|||", m + "|||", a + "|||"};
  struct Case {
    std::string property;
    std::vector<std::string> expected;
  };
  // "name" is accepted in any letter case and fills only the names. A tag leaves the names empty
  // and fills dates and texts, the place ahead of the description. Persons without a matching fact
  // still get a row.
  const std::vector<Case> cases = {
      {"name", by_name},
      {"Name", by_name},
      {"NAME", by_name},
      {"MARR", {j + "||1925|York, in the rain ", m + "||1925|York, in the rain ", a + "|||Elopement"}},
      {"BIRT", {j + "||1 JAN 1900|Leeds", m + "|||", a + "|||"}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.property), c.expected) << c.property;
  // A fact type without facts lists every person with nothing.
  ok(doc().execute_batch("INSERT INTO fact_type(tag, name, class) VALUES('_WALK', 'Walk', 'person')"));
  EXPECT_EQ(listed("_WALK"), empty);
}

TEST_F(IndividualCandidates, APropertyTheFinderDoesNotOfferIsRefused) {
  // Tags must match in letter case, unlike "name", so "marr" is refused although MARR works.
  for (std::string_view property : {"NAMES", "marr", "", "nonsense"})
    EXPECT_EQ(error_text(individual_candidate_rows(doc(), property)),
              "Property must be \"name\" or the tag of a fact type of this tree.")
        << property;
}

TEST_F(IndividualCandidates, Record) {
  auto found = individual_candidate_rows(doc(), "BIRT");
  ASSERT_TRUE(found.has_value()) << error_text(found);
  json::Writer writer;
  // Searching by BIRT leaves names empty, while display_name and birth are filled in whatever the
  // property.
  writer.value(found->front());
  EXPECT_EQ(writer.text(),
            "{\"id\":" + std::to_string(john) +
                ",\"display_name\":\"Dr John  \\t Henry Smith Jr\",\"birth\":\"1 JAN 1900\",\"death\":null,"
                "\"names\":[],\"dates\":[\"1 JAN 1900\"],\"texts\":[\"Leeds\"]}");
}

}  // namespace
}  // namespace qvl::store::tools
