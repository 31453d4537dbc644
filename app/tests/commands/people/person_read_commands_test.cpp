// The person read commands on a scratch tree: their answers member by
// member, the defaults and caps of their arguments, the frame's texts, and
// that none of them sends an event.
#include "qvl/app/commands/people/person_read_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/store/facts/fact_edits.hpp"
#include "qvl/store/families/couple_edits.hpp"
#include "qvl/store/schema/setting.hpp"

namespace qvl::app::commands {
namespace {

using testing::error_of;
using testing::wire;

// Sets up small trees through the store's edits or plain SQL, calls the read commands directly on
// the shared state, and checks the returned value, its JSON text or the exact error text. List
// answers pass through listed(), which reduces rows to ids in answer order; nested tree answers
// are parsed and measured by generations(). The commands take no window argument: they work on the
// current window, which a WindowScope can change for one test. Expected values sit just past each
// default or cap, so a changed limit shows up as a different count.
class PersonReadTest : public testing::CommandTest {
 protected:
  // `count` persons "Bulk n" written in one statement, for the list caps.
  void bulk_persons(int count) {
    // The condition tests the row already made, so 600 yields i = 1 to 600. The seed row comes
    // regardless, so a count of 0 would still insert one person.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") INSERT INTO person (guid, display_name) SELECT 'bulk-' || i, 'Bulk ' || i FROM n");
  }
  // An absent `ids` means no restriction, while an empty vector is a restriction that admits
  // nobody, so the two must be passed on as they are.
  std::vector<std::int64_t> listed(const std::string& query, std::optional<std::int64_t> limit = std::nullopt,
                                   std::optional<std::string> sort = std::nullopt,
                                   std::optional<std::vector<std::int64_t>> ids = std::nullopt) {
    auto rows = list_persons(query, limit, std::nullopt, std::move(sort), std::move(ids), state);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // A failed call is recorded here and then answers an empty list.
    EXPECT_TRUE(rows.has_value()) << error_of(rows);
    std::vector<std::int64_t> out;
    if (rows)
      for (const auto& row : *rows) out.push_back(row.id);
    return out;
  }
};

// Depth of a nested tree answer: 1 for the person alone.
int generations(const nlohmann::json& node, const char* next) {
  // A node without inner nodes skips the loop and counts 1. `node` is const, so the member named
  // by `next` has to exist at every level, even when its list is empty.
  int deepest = 0;
  for (const auto& inner : node[next]) deepest = std::max(deepest, generations(inner, next));
  return deepest + 1;
}

TEST_F(PersonReadTest, PersonDetailIsWrittenMemberByMemberWithItsDatedFacts) {
  const std::int64_t anna = add_person("Anna", "Berg", "F");
  // The date goes in as typed, with an upper-case month; the checks below read back its parsed
  // form.
  store::FactInput birth{
      {core::TargetKind::Person, anna}, "BIRT", "12 MAR 1900", std::nullopt, std::nullopt, std::nullopt, true, false};
  ASSERT_TRUE(store::add_fact_edit(doc(), birth).has_value());
  auto detail = get_person(anna, state);
  ASSERT_TRUE(detail.has_value()) << detail.error();
  const nlohmann::json written = nlohmann::json::parse(wire(*detail));
  // The parsed form sorts its keys; the written order is checked on the text.
  EXPECT_EQ(wire(*detail).substr(0, wire(*detail).find("\"sex\"")),
            "{\"id\":" + std::to_string(anna) + ",\"guid\":\"" + detail->guid + "\",");
  // Compared as text, so member order and the written nulls for unset parts are fixed too. The
  // name's id comes from the answer itself, since add_person returns just the person's id.
  EXPECT_EQ(wire(detail->names),
            "[{\"id\":" + std::to_string(*detail->names[0].id) +
                ",\"kind\":\"primary\",\"given\":\"Anna\",\"surname\":\"Berg\",\"prefix\":null,\"suffix\":null,"
                "\"nickname\":null,\"preferred\":true}]");
  // ASSERT, since the next lines index the first fact and must not run on an empty array.
  ASSERT_EQ(written["facts"].size(), 1u);
  const auto& date = written["facts"][0]["date"];
  EXPECT_EQ(date["modifier"], "None");
  // The kind is an object keyed by its variant; the key is checked here, not the value under it.
  EXPECT_TRUE(date["kind"].contains("Exact"));
  EXPECT_TRUE(date["phrase"].is_null());
  EXPECT_EQ(date["display"], "12 Mar 1900");
  // A missing member or a null would fail here: readers of this JSON get an empty array for each
  // relation without entries.
  for (const char* empty : {"parents", "siblings", "spouses", "children", "notes"})
    EXPECT_EQ(written[empty], nlohmann::json::array()) << empty;
  // The "F" given to add_person is spelled out in this answer, whereas the name index below writes
  // the single letter.
  EXPECT_EQ(written["sex"], "Female");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

TEST_F(PersonReadTest, CommandsOfAMissingPersonAnswerPersonNotFound) {
  // Adding and then deleting gives an id that was once real, so the answers below rest on the
  // person's absence and not on an odd number.
  const std::int64_t gone = add_person("Gone", "Away");
  ASSERT_TRUE(store::delete_person_edit(doc(), gone).has_value());
  EXPECT_EQ(error_of(get_person(gone, state)), "person not found");
  EXPECT_EQ(error_of(person_tooltip(gone, state)), "person not found");
  EXPECT_EQ(error_of(family_group(gone, state)), "person not found");
  EXPECT_EQ(error_of(ancestor_tree(gone, std::nullopt, state)), "person not found");
  EXPECT_EQ(error_of(descendant_tree(gone, std::nullopt, state)), "person not found");
  // Usage is the exception: a missing person is no error but a default-constructed PersonUsage.
  auto usage = person_usage(gone, state);
  ASSERT_TRUE(usage.has_value());
  EXPECT_EQ(*usage, store::tools::PersonUsage{});
}

TEST_F(PersonReadTest, EveryReadNeedsAnOpenTree) {
  WindowScope scope("tree-1");  // a window that never had a tree
  // The fixture's own tree is still open in its window, so these errors also show that a command
  // does not fall back to another window's tree.
  EXPECT_EQ(error_of(get_person(1, state)), "no tree is open");
  EXPECT_EQ(error_of(list_persons("", std::nullopt, std::nullopt, std::nullopt, std::nullopt, state)),
            "no tree is open");
  EXPECT_EQ(error_of(person_usage(1, state)), "no tree is open");
  EXPECT_EQ(error_of(person_tooltip(1, state)), "no tree is open");
  // For an unknown id, commands like this one answer with an empty value, yet without a tree they
  // fail like the rest.
  EXPECT_EQ(error_of(existing_persons({1}, state)), "no tree is open");
  EXPECT_EQ(error_of(family_group(1, state)), "no tree is open");
  EXPECT_EQ(error_of(ancestor_tree(1, 2, state)), "no tree is open");
  EXPECT_EQ(error_of(descendant_tree(1, 2, state)), "no tree is open");
  EXPECT_EQ(error_of(name_index_parts({1}, state)), "no tree is open");
  EXPECT_EQ(error_of(home_person(state)), "no tree is open");
  // Poisoning comes last because it changes the answer: the slot still has no tree, but "state
  // poisoned" is now reported ahead of "no tree is open".
  app::testing::poison(state.windows.tree_slot_for_label("tree-1")->document);
  EXPECT_EQ(error_of(get_person(1, state)), "state poisoned");
}

TEST_F(PersonReadTest, ListQueryIsTrimmedLosesItsPercentSignsAndTakesUnderscoresLiterally) {
  const std::int64_t smith = add_person("John", "Smith");
  const std::int64_t lower = add_person("Ann", "smithson");
  const std::int64_t under = add_person("Sm_th", "");
  add_person("Carl", "Jones");
  // After trimming and dropping the percent sign the query is "Smith", which matches without
  // regard to case and inside longer words. Ann smithson precedes John Smith because the default
  // order goes by display name.
  EXPECT_EQ(listed("  Sm%ith  "), (std::vector<std::int64_t>{lower, smith}));
  // As a wildcard the underscore would also match the "i" of Smith and smithson, giving three ids
  // instead of one.
  EXPECT_EQ(listed("Sm_th"), std::vector<std::int64_t>{under});
  EXPECT_EQ(listed("").size(), 4u);
  // An empty id list yields no rows, although the same query without a list yields all four.
  EXPECT_EQ(listed("", std::nullopt, std::nullopt, std::vector<std::int64_t>{}), std::vector<std::int64_t>{});
  // The unknown id 999 is dropped silently.
  EXPECT_EQ(listed("", std::nullopt, std::nullopt, std::vector<std::int64_t>{lower, 999}),
            std::vector<std::int64_t>{lower});
}

TEST_F(PersonReadTest, ListLimitsDefaultCapAndNegativeValues) {
  // 600 persons exceed the default of 500, so a list cut at the default differs from a full one.
  bulk_persons(600);
  struct Case {
    std::optional<std::int64_t> limit;
    std::size_t rows;
  };
  // No limit and a negative one both mean 500, while 0 is taken literally. The 2000000 case
  // returns all 600, so 500 is a default and not a ceiling for larger requests.
  const Case cases[] = {{std::nullopt, 500}, {-1, 500}, {2, 2}, {0, 0}, {2000000, 600}};
  // -99 merely labels the case without a limit in a failure message.
  for (const auto& c : cases) EXPECT_EQ(listed("", c.limit).size(), c.rows) << c.limit.value_or(-99);
  // Skipping 598 of 600 rows leaves 2, fewer than the 3 asked for; a short last page is no error.
  auto page = list_persons("", 3, 598, std::nullopt, std::nullopt, state);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->size(), 2u);
}

TEST_F(PersonReadTest, FamilyOrderOnlyForTheExactSortText) {
  const std::int64_t zed = add_person("Adam", "Zed");
  const std::int64_t abel = add_person("Zoe", "Abel");
  const std::int64_t nameless = add_person("", "");
  // With no given name or surname to sort by, this person is placed by the display name set here.
  exec("UPDATE person SET display_name = 'Mona' WHERE id = " + std::to_string(nameless));
  // Abel, Mona, Zed: the display name takes its place among the surnames.
  EXPECT_EQ(listed("", std::nullopt, "family"), (std::vector<std::int64_t>{abel, nameless, zed}));
  // A differently cased sort text is not refused; it gives the default order by display name:
  // Adam, Mona, Zoe.
  EXPECT_EQ(listed("", std::nullopt, "Family"), (std::vector<std::int64_t>{zed, nameless, abel}));
  EXPECT_EQ(listed(""), (std::vector<std::int64_t>{zed, nameless, abel}));
}

TEST_F(PersonReadTest, AnotherTreeOpenedInTheWindowListsItsOwnFamilyOrder) {
  // Two trees written alike, with their persons in other orders.
  add_person("Anna", "Berg");
  add_person("Bo", "Ek");
  // Fixed ids are intended: a fresh tree numbers its persons from 1, so both trees here hold
  // persons 1 and 2.
  EXPECT_EQ(listed("", std::nullopt, "family"), (std::vector<std::int64_t>{1, 2}));
  const fs::path other = open_scratch_tree("tree-2", "Other");
  add_person("Cai", "Zorn", "U", std::nullopt, "tree-2");
  add_person("Dag", "Aalto", "U", std::nullopt, "tree-2");
  // The second tree is closed in its own window before its file is opened in the current one.
  unload_tree("tree-2");
  ASSERT_TRUE(open_tree(other.string(), state, app).has_value());
  // Aalto is person 2 and Zorn person 1. As both trees have the same ids and number of persons, an
  // order kept from the first tree would show as {1, 2}.
  EXPECT_EQ(listed("", std::nullopt, "family"), (std::vector<std::int64_t>{2, 1}));
}

TEST_F(PersonReadTest, ExistingPersonsKeepsFirstMentionsOfExistingIds) {
  const std::int64_t a = add_person("A", "One");
  const std::int64_t b = add_person("B", "Two");
  auto ids = existing_persons({b, a, b, 9999, a}, state);
  ASSERT_TRUE(ids.has_value());
  // b was added after a yet stands first, so the order is that of the request and not of the ids.
  // The repeats and 9999 are gone.
  EXPECT_EQ(*ids, (std::vector<std::int64_t>{b, a}));
  EXPECT_EQ(*existing_persons({}, state), std::vector<std::int64_t>{});
}

TEST_F(PersonReadTest, TreeDepthsDefaultAndCap) {
  // A line of eleven generations: each person the only child of the next.
  std::vector<std::int64_t> line{add_person("Gen", "0")};
  for (int g = 1; g <= 10; ++g) {
    // line[g] becomes the parent of line[g - 1], so line.front() is the youngest and line.back()
    // the oldest.
    line.push_back(add_person("Gen", std::to_string(g)));
    ASSERT_TRUE(store::set_parents_edit(doc(), line[g - 1], line[g], std::nullopt, "birth").has_value());
  }
  struct Case {
    std::optional<std::uint64_t> depth;
    int ancestors;    // levels of the answer below the youngest
    int descendants;  // levels of the answer above the oldest
  };
  // The counts include the person asked about, so depth 2 gives 3. The defaults are therefore 3
  // generations up and 4 down, and depth 20 is cut to 8, giving 9 of the eleven persons in the
  // line.
  const Case cases[] = {{std::nullopt, 4, 5}, {0, 1, 1}, {2, 3, 3}, {20, 9, 9}};
  for (const auto& c : cases) {
    auto up = ancestor_tree(line.front(), c.depth, state);
    ASSERT_TRUE(up.has_value()) << up.error();
    EXPECT_EQ(generations(nlohmann::json::parse(wire(*up)), "parents"), c.ancestors);
    auto down = descendant_tree(line.back(), c.depth, state);
    ASSERT_TRUE(down.has_value()) << down.error();
    EXPECT_EQ(generations(nlohmann::json::parse(wire(*down)), "children"), c.descendants);
  }
  const nlohmann::json root = nlohmann::json::parse(wire(*ancestor_tree(line.front(), 1, state)));
  // The root is nobody's parent within this answer, so it has no slot; the parent set as the first
  // of the two is the father.
  EXPECT_TRUE(root["slot"].is_null());
  EXPECT_EQ(root["parents"][0]["slot"], "father");
}

TEST_F(PersonReadTest, NameIndexLooksAtTheFirst5000IdsOnly) {
  const std::int64_t anna = add_person("Anna", "Berg");
  // Repeats and unknown ids use up places as well: 5000 of them push anna to position 5001, where
  // she is not looked at.
  std::vector<std::int64_t> late(5000, 424242);
  late.push_back(anna);
  EXPECT_EQ(name_index_parts(late, state)->size(), 0u);
  std::vector<std::int64_t> early(6000, 424242);
  // Index 4999 is the 5000th id, the last one within the limit. The longer list is cut, not
  // refused.
  early[4999] = anna;
  auto entries = name_index_parts(early, state);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].id, anna);
}

TEST_F(PersonReadTest, NameIndexAnswersWhatTheIndexListsAPersonByUnderEachOption) {
  // A woman saved with a nickname and two further names, an AKA fact and a
  // husband: her label under married names and an entry for each further
  // name are built from this one answer.
  const std::int64_t karl = add_person("Karl", "Holm", "M");
  const std::int64_t eva = add_person("Eva", "Berg", "F");
  store::PersonInput input;
  input.sex = core::Sex::Female;
  input.names.push_back(core::new_person_name("Eva", "Berg"));
  input.names[0].nickname = "Evi";
  input.names.push_back(core::new_person_name("Eve", "Lind"));
  input.names.push_back(core::new_person_name("", "Strand"));
  // Starts at 1 so that names[0] stays the preferred primary name.
  for (std::size_t i = 1; i < input.names.size(); ++i) {
    input.names[i].kind = core::NameKind::Alternate;
    input.names[i].preferred = false;
  }
  ASSERT_TRUE(store::update_person_edit(doc(), eva, input).has_value());
  // The spaces around the text are deliberate: the answer below has "Evie" trimmed.
  store::FactInput aka{
      {core::TargetKind::Person, eva}, "_AKA", std::nullopt, std::nullopt, " Evie ", std::nullopt, false, false};
  ASSERT_TRUE(store::add_fact_edit(doc(), aka).has_value());
  add_couple(karl, eva);

  auto entries = name_index_parts({eva, karl}, state);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  // Entries follow the requested order, eva before karl, though karl was added first. The empty
  // given name comes out as null, and the couple gives a married surname to the wife but null to
  // the husband.
  EXPECT_EQ(wire(*entries),
            "[{\"id\":" + std::to_string(eva) +
                R"(,"sex":"F","given":"Eva","surname":"Berg","prefix":null,"suffix":null,"nickname":"Evi",)"
                R"("title":null,"aka_fact":"Evie","alternates":[{"given":"Eve","surname":"Lind"},)"
                R"({"given":null,"surname":"Strand"}],"married_surname":"Holm"},)"
                "{\"id\":" +
                std::to_string(karl) +
                R"(,"sex":"M","given":"Karl","surname":"Holm","prefix":null,"suffix":null,"nickname":null,)"
                R"("title":null,"aka_fact":null,"alternates":[],"married_surname":null}])");
}

TEST_F(PersonReadTest, HomePersonFallsBackToTheLowestExistingId) {
  // A tree without persons is a successful answer holding no id, not an error.
  EXPECT_EQ(*home_person(state), std::nullopt);
  const std::int64_t first = add_person("First", "Person");
  const std::int64_t chosen = add_person("Chosen", "One");
  const std::int64_t gone = add_person("Gone", "Away");
  ASSERT_TRUE(store::delete_person_edit(doc(), gone).has_value());
  struct Case {
    std::string stored;
    std::int64_t answer;
  };
  // Surrounding blanks and one plus sign are accepted. A trailing letter, a double sign, a deleted
  // person, a number too large for 64 bits and an empty text each lead to `first`, the lowest id
  // left.
  const Case cases[] = {
      {" " + std::to_string(chosen) + "\t", chosen},
      {"+" + std::to_string(chosen), chosen},
      {std::to_string(chosen) + "x", first},
      {"+-" + std::to_string(chosen), first},
      {std::to_string(gone), first},
      {"99999999999999999999", first},
      {"", first},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same setting, so no value carries over to the next.
    ASSERT_TRUE(store::upsert_setting(doc(), "ui:home_person", c.stored).has_value());
    EXPECT_EQ(*home_person(state), c.answer) << c.stored;
  }
}

}  // namespace
}  // namespace qvl::app::commands
