// The place commands through their bodies: the list and its limit, the
// edits and their announcements, authority, usage and merges, and the
// place-field helpers that need no tree.
#include "qvl/app/commands/places/place_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "commands/command_test.hpp"
#include "qvl/app/commands/places/place_merge_commands.hpp"
#include "qvl/app/commands/places/place_resolution_commands.hpp"
#include "qvl/app/commands/places/place_search_commands.hpp"

namespace qvl::app::commands {
namespace {

// Calls the place commands on a small seeded tree and checks four things: the returned value or
// error, its JSON text, the events sent and the labels in the history. Taking the events also
// clears them, so each comparison covers what was sent since the one before, and the order of the
// checks matters. Successful edits announce a change even when nothing was written, while refused
// ones send nothing. The checks on typed places and the gazetteer search run as plain tests
// without a tree.
class PlaceCommands : public testing::CommandTest {
 protected:
  // Seeding with SQL leaves the history empty, so the tests can compare whole history texts. Both
  // facts use place 2, which makes it the one that can't be deleted; places 1 and 3 are free.
  // Couple 5 has one known partner, person 2.
  void SetUp() override {
    exec(
        "INSERT INTO place(id, name, standardized_name, locality_verified) VALUES"
        " (1, 'bergen', NULL, 0), (2, 'Oslo', 'Oslo, Norway', 1), (3, 'Alta', NULL, 0);"
        "INSERT INTO person(id, guid, display_name) VALUES(1, 'g1', 'Ann Berg'), (2, 'g2', 'Bo Dahl');"
        "INSERT INTO relationship(id, person1_id, person2_id) VALUES(5, NULL, 2);"
        "INSERT INTO fact(id, target_kind, target_id, tag, date_text, place_id) VALUES"
        " (10, 'person', 1, 'BIRT', '1900', 2), (11, 'relationship', 5, 'MARR', '1920', 2)");
  }
  std::string names(std::optional<std::int64_t> limit) {
    auto places = list_places(limit, state);
    // The streamed text is evaluated when the check fails, which is what allows error() to be
    // called here.
    EXPECT_TRUE(places) << places.error();
    std::string out;
    for (const store::Place& place : places.value_or(std::vector<store::Place>{})) out += place.name + ";";
    return out;
  }
};

TEST_F(PlaceCommands, ListInNameByteOrderWithItsLimit) {
  // Byte order puts capitals before small letters, so "bergen" follows "Oslo".
  EXPECT_EQ(names(std::nullopt), "Alta;Oslo;bergen;");
  EXPECT_EQ(names(2), "Alta;Oslo;");
  EXPECT_EQ(names(0), "");
  // A negative limit lists all three places, as no limit does, while 0 lists none.
  EXPECT_EQ(names(-1), "Alta;Oslo;bergen;");
  EXPECT_EQ(testing::wire(list_places(1, state).value()),
            R"([{"id":3,"name":"Alta","display_name":null,"latitude":null,"longitude":null,"hierarchy":[],)"
            R"("country_code":null,"alternate_names":[]}])");
}

TEST_F(PlaceCommands, EditsAnnounceAndAnswerAsTheFrontEndReads) {
  auto found = create_place("Oslo", state, app);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, 2);  // an existing place: no step, still announced
  EXPECT_EQ(events(), changed());
  auto added = create_place("Tromsø,  Norway", state, app);
  ASSERT_TRUE(added) << added.error();
  // Limit 1 returns Alta, the first by name. The whole row is edited and handed back, so the
  // fields not touched here keep their values.
  store::Place alta = list_places(1, state).value().front();
  alta.latitude = 69.97;
  alta.longitude = 23.27;
  ASSERT_TRUE(save_place(alta, state, app));
  ASSERT_TRUE(delete_place(*added, state, app));
  // Three steps for four successful calls: creating the existing Oslo left none.
  EXPECT_EQ(history(), "Add place;Save place;Delete place");
  // The first event was already taken above, so three remain, one for each edit.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>(3, changed()[0])));
}

TEST_F(PlaceCommands, RefusedEditsChangeNothingAndSendNothing) {
  // The id is that of an existing place, so the refusal is due to the empty name and not to a
  // missing row.
  store::Place nameless;
  nameless.id = 3;
  struct Case {
    const char* name;
    std::expected<void, std::string> refused;
    const char* error;
  };
  // Has to be taken before the table below, because the commands run while its initialisers are
  // evaluated; the loop afterwards just inspects their results.
  const std::string before = rows("SELECT * FROM place") + history();
  const Case cases[] = {
      {"save without a name", save_place(nameless, state, app), "Place name is required"},
      {"delete a used place", delete_place(2, state, app),
       "This place is in use. Move its facts to another place before deleting it."},
      {"delete a missing place", delete_place(99, state, app), "Place no longer exists"},
      {"merge a place into itself", merge_places(1, 1, state, app), "Select two different places"},
      {"merge a missing place", merge_places(1, 99, state, app), "Both places must exist"},
      {"unmerge a step that is no merge", unmerge_places(12345, state, app), "database: Query returned no rows"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.refused) << c.name;
    EXPECT_EQ(c.refused.error(), c.error) << c.name;
  }
  // A name of blanks alone is refused as well; this check does not fix the wording.
  auto blank = create_place("  ", state, app);
  ASSERT_FALSE(blank);
  // Rows and history are compared as one text, so a change to either by any of the seven calls
  // would show.
  EXPECT_EQ(rows("SELECT * FROM place") + history(), before);
  EXPECT_TRUE(events().empty());
}

TEST_F(PlaceCommands, AuthorityAndUsage) {
  EXPECT_EQ(testing::wire(place_authority(2, state).value()),
            R"({"standardized_name":"Oslo, Norway","locality_verified":true})");
  auto missing = place_authority(99, state);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Query returned no rows");  // SQLite's words, no "database: "

  auto usage = place_usage(2, state);
  ASSERT_TRUE(usage) << usage.error();
  // The couple's fact is listed once, under its only partner.
  EXPECT_EQ(testing::wire(*usage),
            R"([{"kind":"fact","id":10,"person_id":1,"person_name":"Ann Berg","fact_name":"Birth",)"
            R"("certainty":null,"fact_date":"1900","fact_place":"Oslo","person_sort_name":null},)"
            R"({"kind":"fact","id":11,"person_id":2,"person_name":"Bo Dahl","fact_name":"Marriage",)"
            R"("certainty":null,"fact_date":"1920","fact_place":"Oslo","person_sort_name":null}])");
  // An unknown place has an empty usage list, whereas asking for its authority is an error.
  EXPECT_EQ(testing::wire(place_usage(99, state).value()), "[]");
  // An empty scope means no places, not all places.
  EXPECT_EQ(testing::wire(place_usage_scope({}, state).value()), "[]");
}

TEST_F(PlaceCommands, MergeListsAndUnmerges) {
  ASSERT_TRUE(merge_places(2, 3, state, app));
  auto merges = place_merges(state);
  ASSERT_TRUE(merges) << merges.error();
  ASSERT_EQ(merges->size(), 1u);
  // The label names the two places in argument order. The sequence number is read from the answer
  // because the test can't know it beforehand.
  EXPECT_EQ(testing::wire(*merges),
            R"([{"seq":)" + std::to_string(merges->front().seq) + R"(,"label":"Oslo / Alta","blocked":null}])");
  ASSERT_TRUE(unmerge_places(merges->front().seq, state, app));
  // Undoing the merge is recorded as a step of its own; the merge step stays in the history.
  EXPECT_EQ(history(), "Merge places;Unmerge places");
  // Place 3 stands under its old id and name after the unmerge.
  EXPECT_EQ(rows("SELECT name FROM place WHERE id=3"), "Alta");
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>(2, changed()[0])));
}

TEST_F(PlaceCommands, ResolutionApplyOfNoRowsAnnounces) {
  auto preview = place_resolution_preview(state);
  ASSERT_TRUE(preview) << preview.error();
  // One proposal per place, including Oslo, which is already verified.
  EXPECT_EQ(preview->size(), 3u);
  auto none = place_resolution_apply({}, state, app);
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, 0u);
  // Applying nothing succeeds with 0 and still announces. Taking the event here is also what lets
  // the last check expect an empty list.
  EXPECT_EQ(events(), changed());
  store::places::Resolution stale = preview->front();
  // A version that no longer matches the proposal makes the whole call fail, so that a stale
  // preview is not applied.
  stale.version = "other";
  auto refused = place_resolution_apply({stale}, state, app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Place proposals changed. Preview again before applying.");
  EXPECT_TRUE(events().empty());
}

TEST_F(PlaceCommands, SuggestionsTreePlacesFirstThenCountries) {
  // Written in small letters so that it differs from the country's own name by case alone.
  exec("INSERT INTO place(id, name, country_code) VALUES (7, 'norway', 'NO')");
  auto suggestions = place_suggestions(" norw ", state);
  ASSERT_TRUE(suggestions) << suggestions.error();
  ASSERT_FALSE(suggestions->empty());
  EXPECT_EQ(testing::wire(suggestions->front()), R"({"name":"norway","source":"tree","id":7,"country_code":"NO"})");
  // The query would match the country too, but the tree's "norway" takes its place despite the
  // different case.
  for (const PlaceSuggestion& s : *suggestions) EXPECT_NE(s.name, "Norway");  // listed once, as the tree's
  unload_tree();
  // Blank text is answered before a tree is needed; the same state refuses "Oslo" just below.
  EXPECT_EQ(testing::wire(place_suggestions("  ", state).value()), "[]");
  auto no_tree = place_suggestions("Oslo", state);
  ASSERT_FALSE(no_tree);
  EXPECT_EQ(no_tree.error(), "no tree is open");
}

TEST(PlaceChecks, TypedPlacesWithoutATree) {
  struct Case {
    const char* text;
    const char* wire;
  };
  // Spacing around commas is tidied in the first case. The second names no country, so its code is
  // null without being an error. In the third, France in the middle still gives FR although Texas
  // comes last.
  const Case cases[] = {
      {"Bergen ,  Norway", R"({"normalized":"Bergen, Norway","country_code":"NO","error":null})"},
      {"Springfield, Illinois", R"({"normalized":"Springfield, Illinois","country_code":null,"error":null})"},
      {"Paris, France, Texas", R"({"normalized":"Paris, France, Texas","country_code":"FR","error":null})"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::wire(place_check(c.text)), c.wire) << c.text;
  // Nothing is left once the empty parts are dropped, so the error is set and the other two
  // members stay empty.
  const PlaceCheck refused = place_check(" , ");
  EXPECT_FALSE(refused.normalized);
  EXPECT_FALSE(refused.country_code);
  EXPECT_TRUE(refused.error);
}

TEST(LocalPlaceSearch, RowsOfTheGazetteer) {
  // The gazetteer holds Oslo twice (two sources), both exact: no row is
  // then marked exact.
  const std::vector<LocalPlaceMatch> oslo = local_place_search("Oslo, Norway");
  // ASSERT, because front() below needs a row; two are required since the case depends on the name
  // being there twice.
  ASSERT_GE(oslo.size(), 2u);
  EXPECT_LE(oslo.size(), local_place_match_limit);
  for (const LocalPlaceMatch& match : oslo) {
    EXPECT_EQ(match.country_code, "NO");
    EXPECT_FALSE(match.exact);
    EXPECT_FALSE(match.approximate);
  }
  EXPECT_EQ(testing::wire(oslo.front()),
            R"({"label":"Oslo, Norway","latitude":59.9139,"longitude":10.7522,"country_code":"NO",)"
            R"("exact":false,"approximate":false})");
  // Text that matches nothing gives an empty list, not an error.
  EXPECT_TRUE(local_place_search("Qqxqzzv").empty());
}

TEST(LocalPlaceSearch, ANameAloneThatIsACountryOrDivisionIsThatArea) {
  // Each of these names is also a town in the United States.
  struct Case {
    std::string_view name;
    std::string_view first_label;  // the exact first row; empty: no row is exact
    std::string_view first_code;
  };
  const Case cases[] = {
      {"England", "England, United Kingdom", "GB"},
      {"Russia", "Russia", "RU"},
      {"Belgium", "Belgium", "BE"},
      {"Greece", "Greece", "GR"},
      {"Morocco", "Morocco", "MA"},
      {"Suffolk", "", ""},
      {"Hampshire", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const std::vector<LocalPlaceMatch> rows = local_place_search(std::string(c.name));
    // The checks below read the first row and start a range at the second, so an empty answer has
    // to end the test here.
    ASSERT_FALSE(rows.empty());
    if (c.first_label.empty()) {
      // A county of England: no town is exact, and the county is offered as
      // an area after the towns.
      EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const LocalPlaceMatch& m) { return m.exact; }));
      // The code GB tells the English county from the American towns of the same name.
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                              [](const LocalPlaceMatch& m) { return m.approximate && m.country_code == "GB"; }));
      // The remaining checks expect an exact first row, which these names do not have.
      continue;
    }
    EXPECT_EQ(rows.front().label, c.first_label);
    EXPECT_EQ(rows.front().country_code, c.first_code);
    EXPECT_TRUE(rows.front().exact);
    // Starting at the second row, this makes the area the single exact match, so the towns of the
    // same name are not marked exact.
    EXPECT_TRUE(std::none_of(rows.begin() + 1, rows.end(), [](const LocalPlaceMatch& m) { return m.exact; }));
  }
}

}  // namespace
}  // namespace qvl::app::commands
