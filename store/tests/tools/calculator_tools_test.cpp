// The tree reads of the Soundex and relationship calculators: which persons
// share a key and in what order, the kinship graph read from couples and
// child links, and the relationship answer with the persons it names.
#include "qvl/store/tools/calculator_tools.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "history/workspace_fixture.hpp"
#include "qvl/core/kinship_finder.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using core::Sex;
using store::test_support::error_of;
using store::test_support::ok;
using store::test_support::PersonTree;

// Small trees are built with the inherited fixture helpers, then the calculator functions are
// called on the same doc(). Soundex checks go from a typed name to its key and from the key to the
// persons who share it. Relationship checks go through the kinship graph: core::find_relationships
// runs on a graph built in the test, and its ids are the yardstick for the persons that
// relationship_tool_result names. Raw SQL comes after the helpers have made their rows, to set
// partner sides or to plant a value that makes a read fail.
class CalculatorTools : public PersonTree {
 protected:
  std::vector<std::string> names(const std::vector<PersonSummary>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.display_name);
    return out;
  }

  // ASSERT_TRUE returns from the function it stands in, so this helper must stay void, and a
  // failing statement ends only the helper, not the calling test.
  void exec(const std::string& sql) { ASSERT_TRUE(doc().execute_batch(sql).has_value()) << sql; }
};

TEST_F(CalculatorTools, SoundexKeyAndMatches) {
  person("Carl", "Smith");
  const std::int64_t bob = person("Bob", "Smyth");
  person("anna", "Smith");
  person("Dan", "Jones");
  struct Case {
    bool with_tree;
    std::string name;
    std::string code;
    std::vector<std::string> matches;
  };
  // Schmidt gives S530: c shares the S code and drops out, m is 5, d is 3, and t repeats the 3.
  // Smith and Smyth reach the same key. The expected order ignores case, since a byte order would
  // put "anna" after "Carl". A name without letters has an empty key and matches nobody, even with
  // a tree.
  const std::vector<Case> cases = {
      {true, "Schmidt", "S530", {"anna Smith", "Bob Smyth", "Carl Smith"}},
      {false, "Schmidt", "S530", {}},
      {true, "1234", "", {}},
      {true, "Jonas", "J520", {"Dan Jones"}},
  };
  for (const Case& c : cases) {
    // A null tree is a valid argument: the key is still worked out and the match list stays empty.
    SoundexResult result = tools_soundex(c.with_tree ? &doc() : nullptr, c.name);
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_EQ(names(result.matches), c.matches) << c.name;
  }
  json::Writer writer;
  writer.value(tools_soundex(&doc(), "Smythe"));
  // The first search pins the start of the record but leaves the id open, because anna leads the
  // list. The second looks for Bob's complete entry, with null for the birth and death he lacks.
  EXPECT_NE(writer.text().find("{\"code\":\"S530\",\"matches\":[{\"id\":"), std::string::npos) << writer.text();
  EXPECT_NE(writer.text().find("{\"id\":" + std::to_string(bob) +
                               ",\"display_name\":\"Bob Smyth\",\"sex\":\"Unknown\",\"birth\":null,\"death\":null}"),
            std::string::npos);
}

TEST_F(CalculatorTools, SoundexListsAtMostTwoHundred) {
  // Five persons over the cap, created in descending name order from P204 to P000. P000 in front
  // and P199 at the back therefore show that sorting by name comes before the cut. Cutting first
  // in creation order would have lost P000 to P004.
  for (int i = 0; i < 205; ++i) {
    char given[8];
    std::snprintf(given, sizeof given, "P%03d", 204 - i);
    person(given, "Lee");
  }
  SoundexResult result = tools_soundex(&doc(), "Lee");
  ASSERT_EQ(result.matches.size(), 200u);
  EXPECT_EQ(result.matches.front().display_name, "P000 Lee");
  EXPECT_EQ(result.matches.back().display_name, "P199 Lee");
  // A failing read loses the matches, never the key.
  exec("UPDATE person SET sex=X'00' WHERE display_name='P000 Lee'");
  // The direct read reports the error, while tools_soundex below swallows it. One unreadable row
  // out of 205 empties the whole list, not just its own entry.
  EXPECT_EQ(error_of(persons_with_soundex(doc(), "L000", 200)),
            "database: Invalid column type Blob at index: 2, name: sex");
  result = tools_soundex(&doc(), "Lee");
  EXPECT_EQ(result.code, "L000");
  EXPECT_TRUE(result.matches.empty());
}

TEST_F(CalculatorTools, KinshipGraphFromCouplesAndChildLinks) {
  const std::int64_t wife = person("Wife", "", Sex::Female);
  const std::int64_t husband = person("Husband", "", Sex::Male);
  const std::int64_t child = person("Child");
  const std::int64_t single = person("Single", "", Sex::Male);
  const std::int64_t other = person("Other");
  const std::int64_t couple = family(wife, husband, {child});
  family(single, std::nullopt, {other});
  // The first partner takes the father side's nature, whatever the sexes.
  exec("UPDATE relationship SET person1_id=" + std::to_string(wife) + ", person2_id=" + std::to_string(husband) +
       " WHERE id=" + std::to_string(couple) +
       "; UPDATE child_link SET father_nature='adopted' WHERE child_id=" + std::to_string(child));
  // The UPDATE has set both partner columns outright, so the result does not depend on which side
  // family() gave each person.
  auto graph = build_kinship_graph(doc());
  ASSERT_TRUE(graph.has_value()) << error_of(graph);
  auto parents_of = [&](std::int64_t id) {
    std::vector<std::string> out;
    for (const auto& link : graph->parents[id]) out.push_back(std::to_string(link.parent) + ":" + link.nature);
    return out;
  };
  // The wife is person1 and so carries father_nature, "adopted". The husband is person2 and keeps
  // the "birth" of the mother side. The first partner is also listed first.
  EXPECT_EQ(parents_of(child),
            (std::vector<std::string>{std::to_string(wife) + ":adopted", std::to_string(husband) + ":birth"}));
  EXPECT_EQ(parents_of(other), (std::vector<std::string>{std::to_string(single) + ":birth"}));
  EXPECT_EQ(graph->couples[wife], (std::vector<std::int64_t>{husband}));
  EXPECT_EQ(graph->couples[husband], (std::vector<std::int64_t>{wife}));
  // A family with one partner yields a parent link but no couple entry. contains() is used because
  // operator[] on a standard map would add the key it looks up.
  EXPECT_FALSE(graph->couples.contains(single));
  EXPECT_EQ(core::kinship_sex(*graph, wife), Sex::Female);
  EXPECT_EQ(core::kinship_sex(*graph, single), Sex::Male);
  EXPECT_EQ(core::kinship_sex(*graph, other), Sex::Unknown);

  // A blob in a text column makes the graph read fail. The relationship tool must hand on the same
  // error text unchanged, although both persons asked for exist.
  exec("UPDATE child_link SET mother_nature=X'01' WHERE child_id=" + std::to_string(child));
  EXPECT_EQ(error_of(build_kinship_graph(doc())), "Invalid column type Blob at index: 4, name: mother_nature");
  EXPECT_EQ(error_of(relationship_tool_result(doc(), child, husband)),
            "Invalid column type Blob at index: 4, name: mother_nature");
}

TEST_F(CalculatorTools, RelationshipNamesThePersonsOfEachFinding) {
  const std::int64_t father = person("Father", "", Sex::Male);
  const std::int64_t mother = person("Mother", "", Sex::Female);
  const std::int64_t son = person("Son", "", Sex::Male);
  const std::int64_t daughter = person("Daughter", "", Sex::Female);
  family(father, mother, {son, daughter});
  struct Case {
    std::int64_t first;
    std::int64_t second;
  };
  // Siblings, one person twice, a couple, and a parent with a child.
  for (const Case& c : std::vector<Case>{{son, daughter}, {son, son}, {father, mother}, {father, daughter}}) {
    auto result = relationship_tool_result(doc(), c.first, c.second);
    ASSERT_TRUE(result.has_value()) << error_of(result);
    EXPECT_EQ(result->first.id, c.first);
    EXPECT_EQ(result->second.id, c.second);
    auto graph = build_kinship_graph(doc());
    ASSERT_TRUE(graph.has_value());
    // The finder runs separately on a fresh graph, so the tool must return the same findings in
    // the same order, with ids turned into persons.
    const auto found = core::find_relationships(*graph, c.first, c.second);
    // Equal sizes must be asserted before the loop indexes both lists, and an empty result would
    // let the loop pass without checking anything.
    ASSERT_EQ(result->relationships.size(), found.size());
    ASSERT_FALSE(found.empty());
    for (std::size_t i = 0; i < found.size(); ++i) {
      const RelationshipFinding& finding = result->relationships[i];
      EXPECT_EQ(finding.term, found[i].term);
      EXPECT_EQ(finding.kind, found[i].kind);
      EXPECT_EQ(finding.generations, found[i].generations);
      std::vector<std::int64_t> ancestors, path;
      for (const auto& p : finding.common_ancestors) ancestors.push_back(p.id);
      for (const auto& p : finding.path) path.push_back(p.id);
      EXPECT_EQ(ancestors, found[i].common_ancestors);
      EXPECT_EQ(path, found[i].path);
    }
  }
  // Someone compared with himself is zero generations away on both sides, has no common ancestors,
  // and appears once in the path. The {son, son} case above has already asserted that front() has
  // a finding to return.
  auto same = relationship_tool_result(doc(), son, son);
  ASSERT_TRUE(same.has_value());
  json::Writer writer;
  writer.value(same->relationships.front());
  const std::string son_json =
      "{\"id\":" + std::to_string(son) + ",\"display_name\":\"Son\",\"sex\":\"Male\",\"birth\":null,\"death\":null}";
  EXPECT_EQ(writer.text(),
            "{\"term\":\"same person\",\"kind\":\"self\",\"generations\":[0,0],\"nature\":null,"
            "\"common_ancestors\":[],\"path\":[" +
                son_json + "]}");
}

TEST_F(CalculatorTools, RelationshipRefusesMissingPersons) {
  const std::int64_t known = person("Known");
  // The unknown id is tried on either side. The message is the same, so it does not tell which
  // person was missing.
  EXPECT_EQ(error_of(relationship_tool_result(doc(), 999, known)), "person not found");
  EXPECT_EQ(error_of(relationship_tool_result(doc(), known, 999)), "person not found");
}

}  // namespace
}  // namespace qvl::store::tools
