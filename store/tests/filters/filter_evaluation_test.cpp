// Filter evaluation on a four-generation family, with the answers worked
// out by hand from the family in filter_tree_fixture.hpp; the family graph
// walks it relies on; saving and describing filters; coloured filters.
#include "qvl/store/filters/filter_evaluation.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "filters/filter_tree_fixture.hpp"
#include "qvl/store/families/family_graph.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/filters/smart_filter_save.hpp"

namespace qvl::store {
namespace {

using test_support::FamilyTree;
using test_support::FilterTree;
using Ids = std::vector<std::int64_t>;

// Runs filter conditions against the family and compares the ids with lists worked out by hand.
// Evaluation gives ids in ascending order, while the tables name people in family order, so
// expected lists pass through this function first. Conditions act one after another on a growing
// or shrinking set, which is why many cases pair an include with an exclude. The graph tests check
// the order of the walks themselves and are left unsorted, and the last tests save filters and
// read back the marks of the coloured ones.
Ids sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

class Evaluation : public FamilyTree {
 protected:
  // An evaluation that fails is reported here and gives no ids, so a case that expects nobody
  // still fails if the evaluation broke.
  Ids select(const std::vector<FilterCondition>& conditions) {
    auto result = evaluate_filter_conditions(doc(), conditions);
    EXPECT_TRUE(result) << test_support::error_text(result);
    return result ? result->ids : Ids{};
  }
  // Builds a criterion without a field and without alternate names; tests that need either of them
  // write the Criterion out in full.
  static FilterCondition criteria(bool include, std::string subject, std::string condition, std::string value,
                                  bool match_all = true) {
    return CriteriaCondition{
        include, Criterion{std::move(subject), std::nullopt, std::move(condition), std::move(value), match_all, false}};
  }
};

TEST_F(Evaluation, GraphWalksAreBreadthFirst) {
  auto graph = load_family_graph(doc());
  ASSERT_TRUE(graph);
  // Tom's parents come first, then all four grandparents' level by level: Bob and Ann, followed by
  // Adam, Eve, Carl and Dora. With a limit of 2 the walk stops after Bob and Ann.
  EXPECT_EQ(graph_ancestors(*graph, tom, all_generations, false), (Ids{sam, cat, bob, ann, adam, eve, carl, dora}));
  EXPECT_EQ(graph_ancestors(*graph, tom, 2, false), (Ids{sam, cat, bob, ann}));
  EXPECT_EQ(graph_descendants(*graph, adam, all_generations), (Ids{bob, beth, cid, cat, nia, tom}));
  EXPECT_TRUE(graph_descendants(*graph, adam, 0).empty());
  auto spouses = graph_spouses(*graph, bob);
  EXPECT_EQ(Ids(spouses.begin(), spouses.end()), (Ids{ann, zoe}));  // couple order, not row order
  // Each starting person is followed by their descendants, and nobody is listed twice. Beth brings
  // Nia; Adam then adds Bob, Cid, Cat and Tom, because Beth and Nia are already there.
  EXPECT_EQ(collect_person_set(*graph, {beth, adam}), (Ids{beth, nia, adam, bob, cid, cat, tom}));
}

// The graph read person by person answers as the whole graph does, also
// on the rows the whole load tolerates and once it has switched to the
// whole load part way.
TEST_F(Evaluation, GraphReadOnDemandAnswersAsTheWholeGraph) {
  add_couple(bob, ann, 2, 2);  // married twice: listed once
  // Ned's second couple comes first in his order; its children are read
  // in child order, not row order.
  std::int64_t foster = add_couple(ned, zoe, -1, 3);
  add_child(foster, tom, true);  // a second, preferred link
  add_child(foster, nia, false, -1);
  add_child(add_couple(cid, cid), beth);  // a couple of one person with itself
  // A couple with one known partner, which still has a child. Its row id is read by the next line,
  // so no other insert may come between the two.
  sql("INSERT INTO relationship(person1_id) VALUES(" + std::to_string(cid) + ")");
  add_child(doc().last_insert_rowid(), nia, false, 5);
  // Makes rows that point at nothing: a partner 998 and a child 997 who do not exist, and a link
  // from Tom to a missing couple 901. Foreign keys must be off for these inserts, and SQLite
  // ignores that switch inside a transaction.
  sql("PRAGMA foreign_keys = OFF;"
      "INSERT INTO relationship(id, person1_id, person2_id) VALUES(900, " +
      std::to_string(sam) +
      ", 998);"
      "INSERT INTO child_link(relationship_id, child_id) VALUES(900, 997), (901, " +
      std::to_string(tom) +
      ");"
      "PRAGMA foreign_keys = ON");
  auto whole = load_family_graph(doc());
  ASSERT_TRUE(whole) << test_support::error_text(whole);
  // The ids at the end are not persons: 997 and 998 appear in the dangling rows above, 999
  // nowhere.
  Ids asked = {adam, eve, carl, dora, bob, ann, beth, cid, cat, ned, nia, sam, tom, zoe, 997, 998, 999};
  // The number is how many reads are allowed before the graph loads everything. The default is not
  // reached by these questions, 0 switches at once, and 7 switches while the persons are being
  // asked, so answers from both ways of reading meet in one run.
  for (std::size_t reads : {reads_before_whole_graph, std::size_t{0}, std::size_t{7}}) {
    // A new graph for each limit, so that the reads of one round do not count in the next.
    FamilyGraphOnDemand graph(doc(), reads);
    for (std::int64_t person : asked) {
      auto links = graph.parent_links_of(person);
      auto expected_links = whole->parent_links_of(person);
      EXPECT_EQ(std::vector<ParentLink>(links.begin(), links.end()),
                std::vector<ParentLink>(expected_links.begin(), expected_links.end()))
          << reads << " " << person;
      auto spouses = graph.spouses_of(person);
      auto expected_spouses = whole->spouses_of(person);
      EXPECT_EQ(Ids(spouses.begin(), spouses.end()), Ids(expected_spouses.begin(), expected_spouses.end()))
          << reads << " " << person;
      auto children = graph.children_of(person);
      auto expected_children = whole->children_of(person);
      EXPECT_EQ(Ids(children.begin(), children.end()), Ids(expected_children.begin(), expected_children.end()))
          << reads << " " << person;
      EXPECT_EQ(graph_ancestors(graph, person, all_generations, true),
                graph_ancestors(*whole, person, all_generations, true));
    }
    EXPECT_TRUE(graph.status());
    // Confirms that the rounds really took different ways: the default one never loaded the whole
    // graph, the other two did.
    EXPECT_EQ(graph.whole(), reads != reads_before_whole_graph) << reads;
  }
}

// Reading a person's lists fails as the whole load fails on the same row;
// rows the walks never reach are not read.
TEST_F(Evaluation, GraphReadFailureFailsTheEvaluation) {
  // Text in a column read as a number makes Tom's link unreadable.
  sql("UPDATE child_link SET preferred = 'yes' WHERE child_id = " + std::to_string(tom));
  EXPECT_FALSE(load_family_graph(doc()));
  FamilyGraphOnDemand graph(doc());
  // A failed read gives an empty list, the same as a person without parents. Status is what tells
  // the two apart, so a caller has to check it after a walk.
  EXPECT_TRUE(graph.parent_links_of(tom).empty());
  EXPECT_FALSE(graph.status());
  // Cat does have a spouse, Sam; the list is empty because the graph has already failed.
  EXPECT_TRUE(graph.spouses_of(cat).empty());  // nothing after a failure
  EXPECT_FALSE(evaluate_filter_conditions(doc(), {DescendantsCondition{adam}}));
  // Bob's ancestors and their spouses are found without touching Tom's link, so the broken row
  // does no harm here.
  EXPECT_EQ(select({AncestorsCondition{bob, 999, false, false, std::nullopt}}), sorted({adam, eve, bob, ann, zoe}));
}

TEST_F(Evaluation, PersonAndAllConditionsActInOrder) {
  EXPECT_TRUE(select({}).empty());
  EXPECT_TRUE(select({PersonCondition{false, bob}}).empty());
  // A person who does not exist is passed over without an error.
  EXPECT_EQ(select({PersonCondition{true, bob}, PersonCondition{true, 999}}), (Ids{bob}));
  Ids everybody = {adam, eve, carl, dora, bob, ann, beth, cid, cat, ned, nia, sam, tom, zoe};
  Ids all_but_bob = everybody;
  std::erase(all_but_bob, bob);
  EXPECT_EQ(select({AllCondition{true}, PersonCondition{false, bob}}), sorted(all_but_bob));
  // The order matters: excluding Bob from an empty set does nothing, and the include that follows
  // brings him in with everybody else.
  EXPECT_EQ(select({PersonCondition{false, bob}, AllCondition{true}}), sorted(everybody));
  // Excluding all empties the set, and the next condition starts again from there.
  EXPECT_EQ(select({AllCondition{true}, AllCondition{false}, PersonCondition{true, tom}}), (Ids{tom}));
}

TEST_F(Evaluation, AncestorsWithGenerationsSpousesAndDescendants) {
  struct Case {
    const char* what;
    AncestorsCondition condition;
    Ids expected;
  };
  // The values after the person are the number of generations, preferred parents only, first
  // spouse only, and how many generations of descendants to add for the ancestors. Zoe comes in as
  // Bob's second spouse and drops out when just the first counts. With one generation of
  // descendants, Beth and Cid are added, and Ned as Beth's spouse; Nia, a grandchild of Adam,
  // stays out.
  const Case cases[] = {
      {"all generations",
       {tom, 999, false, false, std::nullopt},
       {adam, eve, carl, dora, bob, ann, cat, sam, tom, zoe}},
      {"only the first spouse",
       {tom, 999, false, true, std::nullopt},
       {adam, eve, carl, dora, bob, ann, cat, sam, tom}},
      {"one generation", {tom, 1, false, false, std::nullopt}, {cat, sam, tom}},
      {"no generation: the person and spouses", {cat, 0, false, false, std::nullopt}, {cat, sam}},
      {"ancestors' children",
       {tom, 999, false, false, 1u},
       {adam, eve, carl, dora, bob, ann, beth, cid, cat, ned, sam, tom, zoe}},
      {"nobody without a person", {999, 999, false, false, std::nullopt}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(select({c.condition}), sorted(c.expected)) << c.what;
}

TEST_F(Evaluation, AncestorsFollowOnlyThePreferredParentsWhenAsked) {
  std::int64_t foster = add_couple(ned, zoe);
  add_child(foster, tom, true);
  // The foster link is the preferred one, so Sam and Cat are not followed. Beth and Bob are there
  // as the spouses of Ned and Zoe. Without the restriction both sets of parents are taken.
  EXPECT_EQ(select({AncestorsCondition{tom, 1, true, false, std::nullopt}}), sorted({tom, ned, zoe, beth, bob}));
  EXPECT_EQ(select({AncestorsCondition{tom, 1, false, false, std::nullopt}}),
            sorted({tom, sam, cat, ned, zoe, beth, bob}));
}

TEST_F(Evaluation, DescendantsTakeEveryDepthWithSpouses) {
  // Spouses are included at every level, Adam's own Eve among them, but their families are not:
  // Carl and Dora, Ann's parents, are missing.
  EXPECT_EQ(select({DescendantsCondition{adam}}),
            sorted({adam, eve, bob, ann, zoe, beth, ned, cid, cat, sam, nia, tom}));
  EXPECT_EQ(select({DescendantsCondition{tom}}), (Ids{tom}));
}

TEST_F(Evaluation, CriteriaIncludeAndExclude) {
  add_fact(bob, "BIRT", "12 MAR 1900");
  add_fact(beth, "BIRT", "1899");
  add_fact(cid, "BIRT", "ABT 1925");
  // Not preferred, so it must not count. If it did, Cid would turn up in both "date before" and
  // "preferred fact only".
  add_fact(cid, "BIRT", "1800", false);
  struct Case {
    const char* what;
    std::vector<FilterCondition> conditions;
    Ids expected;
  };
  // "Match any word" shows that a part of a word is enough and case is ignored: Carl, Dora and Ann
  // are no Smiths and match through the letter b. A date is compared as a span, so 12 MAR 1900
  // equals 1900 because it lies within that year. An exclude by itself starts from an empty set
  // and leaves it empty.
  const Case cases[] = {
      {"sex word", {criteria(true, "sex", "equals", "female")}, {eve, dora, ann, beth, cat, nia, zoe}},
      {"match all words in one name", {criteria(true, "name", "contains", "smith B")}, {bob, beth}},
      {"match any word",
       {criteria(true, "name", "contains", "smith B", false)},
       {adam, carl, dora, bob, ann, beth, cid, cat}},
      {"date before", {criteria(true, "anyFactDate", "before", "1900")}, {beth}},
      {"preferred fact only", {criteria(true, "fact:BIRT", "before", "1850")}, {}},
      {"date overlaps", {criteria(true, "fact:BIRT", "equals", "1900")}, {bob}},
      {"spouse count", {criteria(true, "spouseCount", "greaterThan", "1")}, {bob}},
      {"exclude from all",
       {AllCondition{true}, criteria(false, "sex", "equals", "M")},
       {eve, dora, ann, beth, cat, nia, zoe}},
      {"exclude from nothing", {criteria(false, "sex", "equals", "M")}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(select(c.conditions), sorted(c.expected)) << c.what;
}

// A criterion's values are counted per person whatever order the rows come
// in: several facts per person added out of person order, a gap in the
// ids, and the fact of a person that is gone, which counts for nobody. The
// sex criterion, which lists every person itself, gives the same persons
// first or after another criterion.
TEST_F(Evaluation, CriteriaCountValuesInAnyRowOrder) {
  // Gone is added before Last and then deleted, which leaves a hole in the ids just below the
  // highest one.
  const std::int64_t gone = add_person("Gone", "Away", "M");
  const std::int64_t last = add_person("Last", "One", "F");
  sql("DELETE FROM person WHERE id = " + std::to_string(gone));
  // The facts go in out of person order on purpose, with Tom's and Adam's rows interleaved. Adam
  // and Tom each get one blank date and one real date, and Gone's fact stays behind without a
  // person.
  add_fact(last, "DEAT", "1990");
  add_fact(gone, "BIRT", "1800");
  add_fact(tom, "BIRT", "1950");
  add_fact(adam, "BIRT", "  ");
  add_fact(tom, "DEAT", "");
  add_fact(adam, "DEAT", "1850");
  const Ids everyone = {adam, eve, carl, dora, bob, ann, beth, cid, cat, ned, nia, sam, tom, zoe, last};
  // Everyone but the given persons, for the negative conditions, which must also return people who
  // have no facts at all.
  auto all_but = [&](const Ids& gone_ones) {
    Ids rest;
    for (std::int64_t id : everyone)
      if (std::find(gone_ones.begin(), gone_ones.end(), id) == gone_ones.end()) rest.push_back(id);
    return sorted(rest);
  };
  struct Case {
    const char* what;
    std::vector<FilterCondition> conditions;
    Ids expected;
  };
  // One real date is enough to make a person "not blank", so Adam and Tom are missing from "blank"
  // in spite of their empty dates. The 1800 of the deleted person shows up nowhere. Two includes
  // add up: "sex then name" gives the women and then the male Smiths Adam, Bob and Cid. An exclude
  // takes away: from Tom and Last, removing the men leaves Last.
  const Case cases[] = {
      {"date before", {criteria(true, "anyFactDate", "before", "1900")}, {adam}},
      {"date after", {criteria(true, "anyFactDate", "after", "1900")}, {tom, last}},
      {"not blank", {criteria(true, "anyFactDate", "notBlank", "")}, {adam, tom, last}},
      {"blank", {criteria(true, "anyFactDate", "blank", "")}, all_but({adam, tom, last})},
      {"exists", {criteria(true, "anyFact", "exists", "")}, {adam, tom, last}},
      {"not exists", {criteria(true, "anyFact", "notExists", "")}, all_but({adam, tom, last})},
      {"sex alone", {criteria(true, "sex", "equals", "F")}, {eve, dora, ann, beth, cat, nia, zoe, last}},
      {"sex not equal", {criteria(true, "sex", "notEquals", "F")}, {adam, carl, bob, cid, ned, sam, tom}},
      {"sex then name",
       {criteria(true, "sex", "equals", "F"), criteria(true, "name", "contains", "smith")},
       {eve, dora, ann, beth, cat, nia, zoe, last, adam, bob, cid}},
      {"date then sex excluded",
       {criteria(true, "anyFactDate", "after", "1900"), criteria(false, "sex", "equals", "M")},
       {last}},
      {"all then sex excluded",
       {AllCondition{true}, criteria(false, "fact:SEX", "equals", "M")},
       {eve, dora, ann, beth, cat, nia, zoe, last}},
  };
  for (const auto& c : cases) EXPECT_EQ(select(c.conditions), sorted(c.expected)) << c.what;
}

// A sex is compared as its trimmed text, ASCII case ignored, and white
// space alone is blank; read straight from each row rather than once per
// distinct text, it must come to the same whether the sex pass lists every
// person or sums for the persons already listed.
TEST_F(Evaluation, SexIsComparedTrimmed) {
  // The trimming has to cover more than plain spaces: Carl gets a tab and a line feed, Dora a
  // no-break space and an ideographic space. Beth, Cid and Cat get texts that contain an F but are
  // not one after trimming.
  sql("UPDATE person SET sex = ' f ' WHERE id = " + std::to_string(adam) +
      ";"
      "UPDATE person SET sex = char(9) || 'f' || char(10) WHERE id = " +
      std::to_string(carl) +
      ";"
      "UPDATE person SET sex = char(160) || 'F' || char(12288) WHERE id = " +
      std::to_string(dora) +
      ";"
      "UPDATE person SET sex = '  ' WHERE id = " +
      std::to_string(bob) +
      ";"
      "UPDATE person SET sex = '' WHERE id = " +
      std::to_string(ann) +
      ";"
      "UPDATE person SET sex = 'female' WHERE id = " +
      std::to_string(beth) +
      ";"
      "UPDATE person SET sex = 'FF' WHERE id = " +
      std::to_string(cid) +
      ";"
      "UPDATE person SET sex = 'x F' WHERE id = " +
      std::to_string(cat));
  const Ids everyone = sorted({adam, eve, carl, dora, bob, ann, beth, cid, cat, ned, nia, sam, tom, zoe});
  // Beth is missing although her row says "female": the word is understood in the filter's value,
  // not in the stored text.
  const Ids female = sorted({adam, eve, carl, dora, nia, zoe});
  struct Case {
    const char* condition;
    const char* value;
    Ids expected;
  };
  // Bob and Ann have blank texts, so they count as not equal to F and as blank, and yet "exists"
  // holds for them. These lists are compared as they stand and used in a set difference, so they
  // must be in ascending order.
  const Case cases[] = {
      {"equals", "F", female},
      {"equals", "female", female},
      {"notEquals", "F", sorted({bob, ann, beth, cid, cat, ned, sam, tom})},
      {"blank", "", sorted({bob, ann})},
      {"notBlank", "", sorted({adam, eve, carl, dora, beth, cid, cat, ned, nia, sam, tom, zoe})},
      {"exists", "", everyone},
      {"notExists", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(select({criteria(true, "sex", c.condition, c.value)}), c.expected) << c.condition << " alone";
    // The same criterion as an exclude after everyone is listed takes the other way through the
    // sex pass. What remains must be exactly the persons that the first check did not give.
    EXPECT_EQ(select({AllCondition{true}, criteria(false, "sex", c.condition, c.value)}),
              [&] {
                Ids rest;
                std::set_difference(everyone.begin(), everyone.end(), c.expected.begin(), c.expected.end(),
                                    std::back_inserter(rest));
                return rest;
              }())
        << c.condition << " after all";
  }
}

// A couple's fact belongs to both partners; a fact of a couple that is
// gone belongs to nobody.
TEST_F(Evaluation, CoupleFactsCountForBothPartners) {
  // The couple's id is looked up by its partners, with Bob first. The second insert hangs the same
  // fact on a couple 999 that does not exist.
  sql("INSERT INTO fact(target_kind, target_id, tag, date_text, preferred) SELECT 'relationship', id, 'MARR', "
      "'1925', 1 FROM relationship WHERE person1_id = " +
      std::to_string(bob) + " AND person2_id = " + std::to_string(ann) +
      ";"
      "INSERT INTO fact(target_kind, target_id, tag, date_text, preferred) VALUES('relationship', 999, 'MARR', '1925', "
      "1)");
  const std::vector<FilterCondition> married = {criteria(true, "fact:MARR", "equals", "1925")};
  EXPECT_EQ(select(married), sorted({bob, ann}));
  // Bob's other spouse Zoe is not matched: the fact belongs to one couple, not to everyone married
  // to its partners.
  EXPECT_EQ(select({criteria(true, "anyFactDate", "after", "1924")}), sorted({bob, ann}));
}

// A name is its four parts joined with white space collapsed; alternate
// names count only when the criterion asks for them, and a name without
// parts is a blank value.
TEST_F(Evaluation, NameCriterionReadsTheWholeName) {
  // Tom's parts have stray spaces, a tab and a missing surname, and must still read as "Dr Jan
  // Erik Jr". Nia gets nearly the same name, but as an alternate one.
  sql("INSERT INTO person_name(person_id, kind, prefix, given, surname, suffix) VALUES"
      "(" +
      std::to_string(tom) +
      ", 'primary', ' Dr', ' Jan \t Erik ', NULL, 'Jr  '),"
      "(" +
      std::to_string(nia) + ", 'alternate', NULL, 'Jan', 'Erik', 'Jr')");
  sql("INSERT INTO person(guid) VALUES('nameless')");
  const std::int64_t nameless = doc().last_insert_rowid();
  // A surname of spaces alone leaves nothing once white space is collapsed, so this person has a
  // name row and still a blank name.
  sql("INSERT INTO person_name(person_id, surname) VALUES(" + std::to_string(nameless) + ", '  ')");
  auto name = [](const char* condition, const char* value, bool alternate) {
    return std::vector<FilterCondition>{
        CriteriaCondition{true, Criterion{"name", std::nullopt, condition, value, true, alternate}}};
  };
  EXPECT_EQ(select(name("equals", "dr jan erik jr", false)), (Ids{tom}));
  // With alternate names asked for, Nia joins Tom. The two words need not stand side by side,
  // since Erik comes between them.
  EXPECT_EQ(select(name("contains", "jan jr", true)), sorted({tom, nia}));
  EXPECT_EQ(select(name("blank", "", false)), (Ids{nameless}));
  // A blank name contains no word at all, so the nameless person satisfies the negative condition.
  EXPECT_EQ(select(name("notContains", "smith", false)),
            sorted({eve, carl, dora, ann, zoe, ned, sam, nia, tom, nameless}));
}

TEST_F(Evaluation, CriterionFailuresFailTheEvaluation) {
  struct Case {
    FilterCondition condition;
    const char* message;
  };
  // The first case is an exclude on an empty set, which could change nothing, and its subject is
  // still checked. Subjects are case-sensitive: "Notes" is unknown while "notes" is described
  // further down.
  const Case cases[] = {
      {criteria(false, "Notes", "exists", ""), "Unknown filter subject: Notes"},
      {criteria(true, "name", "lessThan", "x"), "Unknown filter condition: lessThan"},
      {criteria(true, "spouseCount", "equals", "2.5"),
       "The value 2.5 is not a valid number. Please re-enter the value using a valid number format."},
      {criteria(true, "anyFactDate", "after", "some day"),
       "The date is incorrect. Check the format of the date and try again."},
      {criteria(true, "anyFactDate", "after", " "), "Enter a date to filter by."},
      {CriteriaCondition{true, Criterion{"fact:BIRT", std::string("when"), "exists", "", true, false}},
       "Unknown fact field: when"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test_support::error_text(evaluate_filter_conditions(doc(), {c.condition})), c.message);
}

TEST_F(Evaluation, Descriptions) {
  sql("UPDATE person SET display_name = '   ' WHERE id = " + std::to_string(zoe));
  // One description per condition, in the same order. Person 999 is described as deleted, the
  // value f as Female, and the date loses its outer spaces. The x given with "blank" is left out,
  // as that condition takes no value.
  auto result = evaluate_filter_conditions(
      doc(), {PersonCondition{true, 999}, AllCondition{false}, AncestorsCondition{bob, 999, false, false, std::nullopt},
              DescendantsCondition{zoe}, criteria(true, "sex", "equals", "f"),
              CriteriaCondition{true, Criterion{"fact:BIRT", std::nullopt, "before", " 1900 ", true, false}},
              criteria(false, "notes", "blank", "x"), criteria(true, "unionStatus", "equals", "divorced")});
  ASSERT_TRUE(result) << test_support::error_text(result);
  EXPECT_EQ(result->descriptions,
            (std::vector<std::string>{"Include (deleted person)", "Exclude all persons", "Ancestors of Bob Smith",
                                      "Descendants of (unnamed)", "In: Sex equals Female",
                                      "In: Birth date is before 1900", "Out: Any People / Fact Notes is blank",
                                      "In: Union Relationship Status equals Divorced"}));
  // A condition outside the vocabulary cannot be evaluated but is still described.
  EXPECT_EQ(describe_criterion(doc(), true, Criterion{"name", std::nullopt, "odd", " Smith ", true, false}),
            "In: Name odd Smith");
}

TEST_F(FilterTree, SaveNormalisesChecksAndIsOneStep) {
  // An id of 0 asks for a new one. New ids continue after the highest id in the list, here 7, so
  // the first two filters get 8 and 9 in list order, even though the filter with 7 stands last.
  std::vector<SmartFilter> filters = {{0, "  Smith line ", std::nullopt, {}},
                                      {0, "B", std::string("red"), {PersonCondition{true, 999}}},
                                      {7, "C", std::nullopt, {}}};
  // A label of white space alone falls back to "Edit Smart Filters", checked below.
  auto saved = save_smart_filters(doc(), filters, "   ");
  ASSERT_TRUE(saved) << test_support::error_text(saved);
  EXPECT_EQ((*saved)[0].name, "Smith line");
  EXPECT_EQ(((*saved)[0].id), 8);
  EXPECT_EQ(((*saved)[1].id), 9);
  EXPECT_EQ(((*saved)[2].id), 7);
  EXPECT_EQ(load_smart_filters(doc()).value(), *saved);
  EXPECT_EQ(scalar("SELECT label FROM op_history ORDER BY seq DESC LIMIT 1"), "Edit Smart Filters");

  // Saving the same list again records nothing.
  std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  ASSERT_TRUE(save_smart_filters(doc(), *saved, "Again"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);

  struct Case {
    std::vector<SmartFilter> list;
    const char* message;
  };
  // Names are compared trimmed and without regard to case, but colours must match exactly. The
  // last two cases are about running out of ids: after the highest 64-bit number nothing is left,
  // and one below it there is room for "last" but not for "beyond". The number in that message is
  // the highest id given in the list, not the one just handed out.
  const Case refused[] = {
      {{{0, " ", std::nullopt, {}}}, "A smart filter needs a name."},
      {{{0, " Smith line ", std::nullopt, {}}, {0, "smith LINE", std::nullopt, {}}},
       "A smart filter with the name smith LINE already exists."},
      {{{0, "x", std::string("Red"), {}}}, "Unknown filter color: Red"},
      {{{0, "ok", std::nullopt, {}},
        {0,
         "bad",
         std::nullopt,
         {CriteriaCondition{true, Criterion{"Notes", std::nullopt, "exists", "", true, false}}}}},
       "Unknown filter subject: Notes"},
      {{{std::numeric_limits<std::int64_t>::max(), "top", std::nullopt, {}}, {0, "new", std::nullopt, {}}},
       "The smart filter new cannot be saved: no filter id is left after 9223372036854775807."},
      {{{std::numeric_limits<std::int64_t>::max() - 1, "near", std::nullopt, {}},
        {0, "last", std::nullopt, {}},
        {0, "beyond", std::nullopt, {}}},
       "The smart filter beyond cannot be saved: no filter id is left after 9223372036854775806."},
  };
  // Whichever filter is at fault, the whole list is refused, so the stored one must come through
  // unchanged.
  for (const auto& c : refused) EXPECT_EQ(test_support::error_text(save_smart_filters(doc(), c.list, "x")), c.message);
  EXPECT_EQ(load_smart_filters(doc()).value(), *saved);

  // The empty list deletes the row; undo brings the list back.
  ASSERT_TRUE(save_smart_filters(doc(), {}, "Delete all"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name = 'smart_filters'"), "0");
  ASSERT_TRUE(undo_step(doc()));
  EXPECT_EQ(load_smart_filters(doc()).value(), *saved);
}

TEST_F(Evaluation, ColouredFiltersMarkInFilterOrder) {
  // Bob matches three coloured filters. He gets red from the first and blue from the second, and
  // the third adds no second red but does bring in Eve. The filter without a colour selects
  // everybody and marks nobody.
  std::vector<SmartFilter> filters = {
      {0, "Red men", std::string("red"), {criteria(true, "sex", "equals", "M")}},
      {0, "Blue Bob", std::string("blue"), {PersonCondition{true, bob}}},
      {0, "Red again", std::string("red"), {PersonCondition{true, bob}, PersonCondition{true, eve}}},
      {0, "Plain", std::nullopt, {AllCondition{true}}},
  };
  ASSERT_TRUE(save_smart_filters(doc(), filters, "Save"));
  // A filter that fails now (the row written elsewhere) marks nobody.
  auto text = scalar("SELECT value FROM setting WHERE name = 'smart_filters'");
  // Cuts the closing bracket off the stored list and appends one more filter with a new bracket.
  // The text is written straight to the row because saving would refuse the unknown subject.
  std::string broken =
      text.substr(0, text.size() - 1) +
      R"(,{"id":9,"name":"Broken","color":"pink","conditions":[{"kind":"criteria","include":true,"criterion":{"subject":"Nope","condition":"exists"}}]}])";
  sql("UPDATE setting SET value = '" + broken + "' WHERE name = 'smart_filters'");
  auto marks = smart_filter_marks(doc());
  ASSERT_TRUE(marks) << test_support::error_text(marks);
  // Persons are in id order, each with their colours in filter order. Pink is absent, and the
  // filter that fails does not stop the others from marking.
  std::vector<SmartFilterMark> expected = {{adam, {"red"}}, {eve, {"red"}}, {carl, {"red"}}, {bob, {"red", "blue"}},
                                           {cid, {"red"}},  {ned, {"red"}}, {sam, {"red"}},  {tom, {"red"}}};
  EXPECT_EQ(*marks, expected);
}

}  // namespace
}  // namespace qvl::store
