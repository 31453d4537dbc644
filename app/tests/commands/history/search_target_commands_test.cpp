// The global search and the description of record references through their
// bodies, the record reference reader, and the search answer's written form.
#include "qvl/app/commands/history/search_commands.hpp"
#include "qvl/app/commands/history/target_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/app/commands/settings/tree_commands.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/link_target_json.hpp"
#include "qvl/store/db/row_list.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using Events = std::vector<host::RecordedEvent>;

// Runs the search and target-description bodies on a scratch tree with three persons, two places
// and one source. The people helper reduces a search to person ids for the query, limit and
// privatized-tree tests, while others read the full answer. A separate group needs no tree and
// checks how a record reference is read from JSON.
class SearchCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_scratch_tree("main", "Smith");
    anna = add_person("Anna", "Smith", "U", std::nullopt, "main");
    add_person("Bert", "Smith-Jones", "U", std::nullopt, "main");
    add_person("Carl", "Jones", "U", std::nullopt, "main");
    WindowScope scope("main");
    // The rows are written straight into the document, which needs the tree's lock; held keeps it
    // until SetUp returns.
    auto held = lock_open_tree(state);
    ASSERT_TRUE(held);
    // "Smithfield" is found by the query "Smith" as a word beginning, while "York 100" must stay
    // out of that answer and serves as place 2 when targets are described.
    ASSERT_TRUE(store::execute_sql(held->document(),
                                   "INSERT INTO place(id, name) VALUES(1, 'Smithfield'), (2, 'York 100')", {}));
    ASSERT_TRUE(store::execute_sql(
        held->document(), "INSERT INTO master_source(id, title, author) VALUES(1, 'Smith letters', NULL)", {}));
  }
  // Searches from "main" and returns the ids in the order found. A failed search is recorded as a
  // test failure and gives an empty list, so a test expecting no ids still fails.
  std::vector<std::int64_t> people(std::string query, std::optional<std::int64_t> limit = std::nullopt) {
    WindowScope scope("main");
    auto found = search(std::move(query), limit, state);
    EXPECT_TRUE(found) << (found ? "" : found.error());
    std::vector<std::int64_t> ids;
    if (found)
      for (const auto& p : found->people) ids.push_back(p.id);
    return ids;
  }
  std::int64_t anna = 0;
};

TEST_F(SearchCommands, FindsPersonsPlacesAndSources) {
  WindowScope scope("main");
  auto found = search("Smith", std::nullopt, state);
  QVL_ASSERT_OK(found);
  EXPECT_EQ(found->people.size(), 2u);
  ASSERT_EQ(found->places.size(), 1u);
  EXPECT_EQ(found->places[0].name, "Smithfield");
  ASSERT_EQ(found->sources.size(), 1u);
  EXPECT_EQ(found->sources[0].title, "Smith letters");
  EXPECT_EQ(events(), Events{});

  auto none = search("Nobody", std::nullopt, state);
  QVL_ASSERT_OK(none);
  EXPECT_EQ(json::encode_compact(*none), "{\"people\":[],\"places\":[],\"sources\":[]}");
}

TEST_F(SearchCommands, QueryWordsAndLimits) {
  struct Case {
    const char* query;
    std::optional<std::int64_t> limit;
    std::size_t people;
  };
  // "Smith" matches Anna Smith and Bert Smith-Jones but not Carl Jones, hence 2. Limit 0 really
  // means no rows, unlike -1, and 900 asks for more than there are.
  const Case cases[] = {
      {"Anna Smith", std::nullopt, 1},   // every word a required prefix
      {"Smith-Jones", std::nullopt, 0},  // one term SmithJones, which the index split into two words
      {"Smi", std::nullopt, 2},
      {"Smith", 1, 1},
      {"Smith", 0, 0},
      {"Smith", -1, 2},  // a negative limit takes the default, never "no limit"
      {"Smith", 900, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(people(c.query, c.limit).size(), c.people) << c.query;
  EXPECT_EQ(people("Anna Smith"), std::vector<std::int64_t>{anna});
}

TEST_F(SearchCommands, PrivatizedTreeMatchesDisplayNames) {
  WindowScope scope("main");
  // Privatizing changes how names are matched: the query is compared with the displayed name as
  // one piece of text, so the order of its words starts to matter.
  QVL_ASSERT_OK(set_privatized(true, state, app));
  EXPECT_EQ(people("Anna Smith"), std::vector<std::int64_t>{anna});
  EXPECT_EQ(people("Smith Anna"), std::vector<std::int64_t>{});  // no word index: the name text as typed
}

TEST_F(SearchCommands, ResolveTargetsDescribesEachInOrder) {
  WindowScope scope("main");
  // Person 999 does not exist and Anna is listed twice. The answer must keep one entry per target
  // in the same order, so that a caller can match them by position: neither the missing record nor
  // the duplicate may be dropped.
  const std::vector<store::LinkTarget> targets = {
      {core::TargetKind::Person, anna},
      {core::TargetKind::Place, 2},
      {core::TargetKind::Person, 999},
      {core::TargetKind::Person, anna},
  };
  auto described = resolve_targets(targets, state);
  QVL_ASSERT_OK(described);
  ASSERT_EQ(described->size(), 4u);
  EXPECT_EQ((*described)[0].workspace, "people");
  EXPECT_TRUE((*described)[0].exists);
  EXPECT_EQ((*described)[0].person_id, anna);
  EXPECT_EQ((*described)[1].workspace, "places");
  EXPECT_FALSE((*described)[2].exists);
  EXPECT_EQ((*described)[2].label, "Person #999 (deleted)");
  EXPECT_EQ((*described)[3], (*described)[0]);
  EXPECT_EQ(*resolve_targets({}, state), std::vector<store::ResolvedTarget>{});
  EXPECT_EQ(json::encode_compact((*described)[2]),
            "{\"target\":{\"kind\":\"person\",\"id\":999},\"label\":\"Person #999 (deleted)\",\"person_id\":null,"
            "\"source_id\":null,\"workspace\":\"people\",\"exists\":false}");
}

// Even an empty list of targets needs an open tree; the check for one is not skipped when there is
// nothing to describe.
TEST_F(SearchCommands, WithoutATree) {
  WindowScope scope("tree-2");
  EXPECT_EQ(search("Smith", std::nullopt, state).error(), "no tree is open");
  EXPECT_EQ(resolve_targets({}, state).error(), "no tree is open");
}

TEST(LinkTargetReader, ObjectAndArrayForms) {
  // Each case holds the JSON text, the expected error, empty when reading succeeds, and the
  // expected value. A reference may be an object, where unknown keys are ignored, or an array of
  // exactly kind and id. The reader checks form only, so an id of -3 passes, while 12.0 and a
  // number beyond the i64 range are refused.
  const testing::ReaderCase<store::LinkTarget> cases[] = {
      {"{\"kind\":\"fact\",\"id\":12,\"extra\":true}", "", {core::TargetKind::Fact, 12}},
      {"[\"media_item\",-3]", "", {core::TargetKind::MediaItem, -3}},
      {"{\"kind\":{\"place\":null},\"id\":1}", "", {core::TargetKind::Place, 1}},
      {"{}", "missing field `kind`", {}},
      {"{\"kind\":\"fact\"}", "missing field `id`", {}},
      {"{\"kind\":\"fact\",\"id\":true}", "invalid type: boolean `true`, expected i64", {}},
      {"{\"kind\":\"fact\",\"id\":12.0}", "invalid type: floating point `12.0`, expected i64", {}},
      {"{\"kind\":\"fact\",\"id\":9223372036854775808}",
       "invalid value: integer `9223372036854775808`, expected i64",
       {}},
      {"{\"kind\":\"family\",\"id\":1}",
       "unknown variant `family`, expected one of `person`, `relationship`, `fact`, "
       "`master_source`, `citation`, `repository`, `media_item`, `place`",
       {}},
      {"[\"fact\"]", "invalid length 1, expected struct LinkTarget with 2 elements", {}},
      {"null", "invalid type: null, expected struct LinkTarget", {}},
  };
  testing::expect_reads<store::LinkTarget>(cases);

  // The two forms may be mixed in one list. The valid first element does not save the list: one
  // bad element makes the whole read fail with that element's error.
  auto list = json::read_text<std::vector<store::LinkTarget>>("[[\"person\",1],{\"kind\":\"bad\",\"id\":2}]");
  ASSERT_FALSE(list);
  EXPECT_TRUE(list.error().starts_with("unknown variant `bad`")) << list.error();
}

}  // namespace
}  // namespace qvl::app::commands
