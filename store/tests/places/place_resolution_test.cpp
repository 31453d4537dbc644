// Place resolution on a fixture gazetteer (the seed places and one Natural
// Earth row): each proposal case with its note, row versions, the apply
// with its location rule and exact undo and redo, and the refusal of stale
// or altered rows.
#include "qvl/store/places/place_resolution.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "history/workspace_fixture.hpp"
#include "qvl/core/gazetteer_index.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/places/place_resolution_json.hpp"

namespace qvl::store::places {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

// Built on the first call and then shared, so that preview() and apply() of the fixture judge a
// row against the same gazetteer. A local row is accepted only while it equals the proposal made
// from this index; two differing indexes would turn good rows into stale ones.
const core::GazetteerIndex& fixture_index() {
  // "Paris, France" is exact for this row and compatible with the seed in
  // Île-de-France; "Paris" alone fits three records.
  static const core::GazetteerIndex index = core::build_gazetteer_index("Paris, France\t48.8566\t2.3522\tFR\t\n", "");
  return index;
}

// The one text expected for each refusal below, whether the place changed or the row was altered,
// and compared in full. A new wording in the store has to be repeated here.
const std::string stale = "Place proposals changed. Preview again before applying.";

// Six places, each standing for one situation, with the steps the tests share: preview the
// proposals, pick one by place id, apply some, and read back what was stored.
class PlaceResolution : public WorkspaceTree {
 protected:
  void SetUp() override {
    // Place 1 has coordinates unlike the gazetteer's and no country code, 2 a latitude without a
    // longitude, 3 a code other than the proposed one, 4 a standardized name and a set mark, 5 a
    // name with several matches and 6 one with none. Plain SQL records no undo step, which the
    // depth checks of 0 and 1 rely on.
    exec(
        "INSERT INTO place(id, name, latitude, longitude, country_code, standardized_name, locality_verified) VALUES"
        " (1, 'Paris, France', 1.5, 2.5, NULL, NULL, 0),"
        " (2, 'Springfield, IL', 40.0, NULL, NULL, NULL, 0),"
        " (3, 'France', NULL, NULL, 'XX', NULL, 0),"
        " (4, 'Smallville, France', NULL, NULL, NULL, 'Old name', 1),"
        " (5, 'Paris', NULL, NULL, NULL, NULL, 0),"
        " (6, 'atlantis', NULL, NULL, NULL, NULL, 0)");
  }

  // A failed preview is reported and then yields an empty list, so callers can go on without
  // touching an error as if it held rows.
  std::vector<Resolution> preview() {
    auto rows = place_resolution_rows(doc(), fixture_index());
    EXPECT_TRUE(rows.has_value()) << error_of(rows);
    return rows ? *rows : std::vector<Resolution>{};
  }

  //! The preview's row of a place.
  Resolution row_of(std::int64_t id) {
    // Each call makes a new preview, so the version in the returned row belongs to the moment of
    // the call. Tests that change a place afterwards depend on this to get a stale row.
    for (const Resolution& row : preview())
      if (row.id == id) return row;
    ADD_FAILURE() << "no row " << id;
    return {};
  }

  // On success the value is the number of rows handed in, also when they change nothing.
  std::expected<std::int64_t, StoreError> apply(const std::vector<Resolution>& rows) {
    return apply_place_resolution(doc(), rows, fixture_index());
  }

  //! "standardized|lat|lon|code|verified" of a place as stored.
  std::string geography(std::int64_t id) {
    // In SQL a NULL operand makes the whole concatenation NULL, hence the '-' for each column that
    // may be empty. Place 2 as set up reads "-|40.0|-|-|0".
    return text(
        "SELECT COALESCE(standardized_name,'-')||'|'||COALESCE(latitude,'-')||'|'||COALESCE(longitude,'-')"
        "||'|'||COALESCE(country_code,'-')||'|'||locality_verified FROM place WHERE id=" +
        std::to_string(id));
  }
};

TEST_F(PlaceResolution, ProposesEachCaseWithItsNote) {
  struct Case {
    std::int64_t id;
    std::optional<std::string> standardized;
    // Tells only whether both coordinates are proposed; the values themselves are compared for
    // Paris after the loop.
    bool located;
    std::optional<std::string> country_code;
    bool verified;
    std::string note;
  };
  // In NOCASE name order.
  const Case cases[] = {
      {6, std::nullopt, false, std::nullopt, false, "Unresolved: no local authority match"},
      {3, "France", false, "FR", false, "Country recognized; no locality to verify"},
      {5, std::nullopt, false, std::nullopt, false,
       "Several localities share this name; choose one with Find other candidates"},
      {1, "Paris, France", true, "FR", true, "Modern locality in bundled gazetteer; historical label retained"},
      {4, std::nullopt, false, "FR", false,
       "Country recognized only; accepting records the country code, and the locality remains unverified"},
      {2, "Springfield, Sangamon, Illinois, United States", true, "US", false,
       "Modern candidate only; entered historical locality and jurisdictions remain unverified"},
  };
  const std::vector<Resolution> rows = preview();
  // Fatal, because the loop takes the expected case by the index of the row and would run past the
  // end of the array if there were more rows.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Resolution& row = rows[i];
    const Case& c = cases[i];
    SCOPED_TRACE(row.original);
    EXPECT_EQ(row.id, c.id);
    EXPECT_EQ(row.standardized, c.standardized);
    EXPECT_EQ(row.latitude.has_value(), c.located);
    EXPECT_EQ(row.longitude.has_value(), c.located);
    EXPECT_EQ(row.country_code, c.country_code);
    EXPECT_EQ(row.verified, c.verified);
    EXPECT_EQ(row.note, c.note);
    // A local proposal leaves both flags unset. It is the caller who sets them on a row before
    // applying it, as the replacement test below does.
    EXPECT_FALSE(row.online);
    EXPECT_FALSE(row.replace_location);
    EXPECT_EQ(row.version.size(), 16u);
  }
  // Index 3 is place 1. The proposal carries the gazetteer's coordinates although the place has
  // 1.5 and 2.5 stored; which pair survives is decided at the apply.
  EXPECT_EQ(rows[3].latitude, 48.8566);
  EXPECT_EQ(rows[3].longitude, 2.3522);
  // Index 4 is place 4. What is stored travels beside the proposal, so the old name and the set
  // mark can be shown although neither is proposed.
  EXPECT_EQ(rows[4].current, (CurrentGeography{"Old name", std::nullopt, std::nullopt, std::nullopt, true}));
}

// Division numbers count the '=' rows from 0: Ipswich has 0 and lies in Suffolk, England, while
// the town of England has 2 and lies in Lonoke, Arkansas.
TEST_F(PlaceResolution, ANameAloneThatIsAnAreaIsNeverProposedAsATownAbroad) {
  // England, Russia, Suffolk and Bohemia are also towns in the United States
  // (a locality row's fourth field numbers its division row); the tree
  // writes Bohemia above Prague.
  static const core::GazetteerIndex areas =
      core::build_gazetteer_index("",
                                  "=GB\tEngland\tSuffolk\nIpswich\t52.0592\t1.1555\t0\t\n"
                                  "=RU\tMoscow\t\nMoskva\t55.7522\t37.6156\t1\t\n"
                                  "=US\tArkansas\tLonoke\nEngland\t34.5443\t-91.969\t2\t\n"
                                  "=US\tOhio\tPreble\nRussia\t40.2345\t-84.4094\t3\t\n"
                                  "=US\tVirginia\tSuffolk\nSuffolk\t36.7284\t-76.585\t4\t\n"
                                  "=US\tNew York\tSuffolk\nBohemia\t40.7693\t-73.1151\t5\t\n");
  // The fixture's places make way for names that fit the index above. "England, Arkansas" checks
  // that a town is still proposed once its state is written out.
  exec(
      "DELETE FROM place;"
      "INSERT INTO place(id, name) VALUES (1, 'England'), (2, 'Russia'), (3, 'Suffolk'), (4, 'England, Arkansas'),"
      " (5, 'Bohemia'), (6, 'Prague, Bohemia')");
  // Called directly, since preview() would use the fixture's own gazetteer.
  auto rows = place_resolution_rows(doc(), areas);
  ASSERT_TRUE(rows) << error_of(rows);
  std::vector<std::string> seen;
  for (const Resolution& row : *rows) {
    seen.push_back(row.original + "|" + row.standardized.value_or("-") + "|" + row.country_code.value_or("-") + "|" +
                   (row.latitude ? "located" : "-") + "|" + row.note);
  }
  const std::string larger = "This name also stands for a larger area; choose one with Find other candidates";
  // England and Russia resolve to the area itself. Suffolk is a division in several places as well
  // as a town, so nothing is proposed. Bohemia is in this index merely as a town in New York; that
  // "Prague, Bohemia" is among the places is what marks it as an area.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Bohemia|-|-|-|" + larger,
                      "England|England, United Kingdom|GB|located|Division recognized; no locality to verify",
                      "England, Arkansas|England, Lonoke, Arkansas, United States|US|located|Modern candidate only; "
                      "entered historical locality and jurisdictions remain unverified",
                      "Prague, Bohemia|-|-|-|Unresolved: no local authority match",
                      "Russia|Russia|RU|-|Country recognized; no locality to verify",
                      "Suffolk|-|-|-|" + larger,
                  }));
}

TEST_F(PlaceResolution, TheVersionFingerprintsTheWholeRow) {
  // The stored row is read as JSON apart from the preview, to show that the version is computed
  // from the complete row and not from the fields a Resolution carries.
  auto stored = snapshot_rows(doc(), "place", "id=1", {});
  ASSERT_TRUE(stored.has_value());
  const std::string version = row_of(1).version;
  EXPECT_EQ(version, place_row_version((*stored)["place"][0]));
  // The display name is neither proposed nor listed among the current values, yet changing it must
  // give a new version.
  exec("UPDATE place SET display_name='Paris' WHERE id=1");
  EXPECT_NE(row_of(1).version, version);
  // A fixed input with a fixed result. The comparisons above would still pass if the fingerprint
  // were computed in another way on both sides; this one would not.
  EXPECT_EQ(place_row_version(nlohmann::json::parse(R"({"id":1,"name":"Leeds"})")), "cd27918c25f7ab9d");
}

TEST_F(PlaceResolution, ApplyWritesUnderTheLocationRuleAsOneUndoableStep) {
  const std::string before = state({"place"});
  std::vector<Resolution> accepted;
  // Nothing is written between these previews, so all four versions are still valid when the batch
  // is applied.
  for (std::int64_t id : {1, 2, 3, 4}) accepted.push_back(row_of(id));

  auto applied = apply(accepted);
  ASSERT_TRUE(applied.has_value()) << error_of(applied);
  EXPECT_EQ(*applied, 4);
  // Four places changed, but one step, so a single undo takes the batch back.
  EXPECT_EQ(undo_depth(), 1);
  EXPECT_EQ(last_step(), "workspace|Resolve All Place Names");
  // Stored coordinates stay; a missing country code is filled in.
  EXPECT_EQ(geography(1), "Paris, France|1.5|2.5|FR|1");
  // A stored latitude alone also keeps the pair as stored.
  EXPECT_EQ(geography(2), "Springfield, Sangamon, Illinois, United States|40.0|-|US|0");
  // A stored code stays; the country's name becomes the standardized name.
  EXPECT_EQ(geography(3), "France|-|-|XX|0");
  // Only the code: the standardized name is kept, the mark cleared.
  EXPECT_EQ(geography(4), "Old name|-|-|FR|0");
  // The name as entered is not touched by the apply; only the geography beside it is.
  EXPECT_EQ(text("SELECT name FROM place WHERE id=4"), "Smallville, France");
  const std::string after = state({"place"});

  // The same rows after a new preview change nothing and record nothing.
  accepted.clear();
  // The first apply changed the rows and with them their versions, so the old list would be
  // refused as stale. New previews are needed to get as far as the comparison of values.
  for (std::int64_t id : {1, 2, 3, 4}) accepted.push_back(row_of(id));
  // The result is still 4: it counts accepted rows, not changed ones.
  EXPECT_EQ(apply(accepted).value_or(-1), 4);
  EXPECT_EQ(undo_depth(), 1);

  // Since the second apply recorded nothing, this undo reaches the first one and brings back all
  // four places.
  undo();
  EXPECT_EQ(state({"place"}), before);
  redo();
  EXPECT_EQ(state({"place"}), after);
}

TEST_F(PlaceResolution, ReplaceLocationAndPickedCandidatesOverwriteTheStoredValues) {
  Resolution exact = row_of(1);
  // Lifts the rule that stored coordinates stay: 1.5 and 2.5 give way to the proposed pair.
  exact.replace_location = true;
  Resolution picked = row_of(5);
  // Place 5 has no proposal of its own. Marked as online, the row may carry values that differ
  // from the local proposal; its verified flag stays false, as online rows require.
  picked.online = true;
  picked.standardized = "Paris, Texas, United States";
  picked.latitude = 33.66;
  picked.longitude = -95.55;
  picked.country_code = "US";
  ASSERT_EQ(apply({exact, picked}).value_or(-1), 2);
  EXPECT_EQ(geography(1), "Paris, France|48.8566|2.3522|FR|1");
  EXPECT_EQ(geography(5), "Paris, Texas, United States|33.66|-95.55|US|0");
  EXPECT_EQ(undo_depth(), 1);
}

TEST_F(PlaceResolution, StaleOrAlteredRowsRefuseTheWholeBatch) {
  struct Case {
    const char* what;
    // Empty for the cases in which the place changes and the row stays as previewed.
    std::function<void(Resolution&)> alter;
    const char* sql;  // a change made after the preview
  };
  // The first three cases change the place after the preview, the next five alter a local row so
  // that it no longer equals its proposal or its place, and the last four are online rows that
  // break a rule of their own. Place 1 is proposed as verified, so false is the deviation there.
  const Case cases[] = {
      {"renamed place", nullptr, "UPDATE place SET name='Paris, Île-de-France' WHERE id=1"},
      {"other column changed", nullptr, "UPDATE place SET updated_at='2000-01-01' WHERE id=1"},
      {"deleted place", nullptr, "DELETE FROM place WHERE id=1"},
      {"altered proposal", [](Resolution& r) { r.standardized = "Paris"; }, ""},
      {"altered coordinates", [](Resolution& r) { r.latitude = 48.0; }, ""},
      {"claimed verification", [](Resolution& r) { r.verified = false; }, ""},
      {"altered original", [](Resolution& r) { r.original = "Paris"; }, ""},
      {"unknown id", [](Resolution& r) { r.id = 99; }, ""},
      {"online latitude 91",
       [](Resolution& r) {
         // The mark is cleared because an online row that claims verification is refused for that
         // alone, which would hide the rule meant here. The two cases after this one do the same.
         r.online = true;
         r.verified = false;
         r.latitude = 91;
       },
       ""},
      {"online lower-case code",
       [](Resolution& r) {
         r.online = true;
         r.verified = false;
         r.country_code = "fr";
       },
       ""},
      {"online verified", [](Resolution& r) { r.online = true; }, ""},
      {"online blank name",
       [](Resolution& r) {
         r.online = true;
         r.verified = false;
         r.standardized = " ";
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the change of each case, a deleted place included, so that the next one starts from
    // the fixture's rows.
    exec("SAVEPOINT arrange");
    // A valid row goes first in the batch. If rows were written one by one until the bad one,
    // place 3 would already have changed and the state comparison would fail.
    Resolution first = row_of(3);
    Resolution row = row_of(1);
    if (c.alter) c.alter(row);
    // Has to follow the previews above, otherwise the version would already include the change.
    if (*c.sql) exec(c.sql);
    const std::string arranged = state({"place"});
    EXPECT_EQ(error_of(apply({first, row})), stale);
    EXPECT_EQ(state({"place"}), arranged);
    EXPECT_EQ(undo_depth(), 0);
    // ROLLBACK TO keeps the savepoint open; RELEASE is what ends it.
    exec("ROLLBACK TO arrange; RELEASE arrange");
  }

  // The same id twice, and a row with nothing to write.
  EXPECT_EQ(error_of(apply({row_of(1), row_of(1)})), stale);
  // Places 5 and 6 have no name, coordinates or code to write. Such a row is refused, not passed
  // over in silence.
  EXPECT_EQ(error_of(apply({row_of(6)})), stale);
  EXPECT_EQ(error_of(apply({row_of(5)})), stale);
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(PlaceResolution, ATreeWithoutPlacesHasNothingToResolve) {
  exec("DELETE FROM place");
  EXPECT_TRUE(preview().empty());
  // An empty batch is a success with count 0; the -1 sets an error apart from that.
  EXPECT_EQ(apply({}).value_or(-1), 0);
  EXPECT_EQ(undo_depth(), 0);
}

TEST(PlaceResolutionJson, WritesTheMembersInOrderAndReadsThemBack) {
  Resolution row;
  row.id = 3;
  row.original = "France";
  row.standardized = "France";
  row.country_code = "FR";
  row.note = "n";
  // Unlike the proposed FR, so that a mix-up of the proposed and the current code shows in the
  // text.
  row.current.country_code = "XX";
  row.version = "0123456789abcdef";
  json::Writer writer;
  writer.value(row);
  // The complete text is compared, which fixes the order of the members and that absent values are
  // written as null instead of being left out.
  EXPECT_EQ(writer.text(),
            R"({"id":3,"original":"France","standardized":"France","latitude":null,"longitude":null,)"
            R"("country_code":"FR","verified":false,"note":"n","online":false,"current":{"standardized_name":null,)"
            R"("latitude":null,"longitude":null,"country_code":"XX","locality_verified":false},)"
            R"("version":"0123456789abcdef","replace_location":false})");
  EXPECT_EQ(json::read_text<Resolution>(writer.text()), row);

  // The proposed values and the two flags may be left out.
  auto minimal = json::read_text<Resolution>(R"({"id":3,"original":"France","verified":false,"note":"","version":"",)"
                                             R"("current":{"locality_verified":true}})");
  ASSERT_TRUE(minimal.has_value()) << minimal.error();
  EXPECT_FALSE(minimal->standardized || minimal->latitude || minimal->online || minimal->replace_location);
  EXPECT_TRUE(minimal->current.locality_verified);

  // The version is required: without it a row could not be checked against the place it was made
  // from.
  EXPECT_TRUE(json::read_text<Resolution>(R"({"id":3,"original":"F","verified":false,"note":"","current":)"
                                          R"({"locality_verified":true}})")
                  .error()
                  .starts_with("missing field `version`"));
  // A repeated member is an error; neither of the two ids wins.
  EXPECT_FALSE(json::read_text<Resolution>(R"({"id":3,"id":4,"original":"F","verified":false,"note":"",)"
                                           R"("version":"","current":{"locality_verified":true}})")
                   .has_value());
}

}  // namespace
}  // namespace qvl::store::places
