// Place record edits: find-or-add by normalised name, the rules a save
// applies to the standardised name and the verified mark, the coordinate
// checks, and delete with its attachments.
#include "qvl/store/places/place_edits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

// Runs the place edits on a seeded workspace and judges them by the returned value or error text,
// the rows left behind and the undo history. Seeding and changes made with exec add no undo step,
// so undo_depth and last_step speak of the edits alone. A refusal, or an edit with nothing to
// write, has to leave the depth where it was. Several tests then undo and compare again, which
// shows that the step holds enough to restore the rows.
class PlaceEdits : public WorkspaceTree {
 protected:
  //! A verified, standardised place "Leeds, Yorkshire, England" (id 1).
  void SetUp() override {
    exec(
        "INSERT INTO place(id, name, display_name, latitude, longitude, hierarchy_json, country_code, "
        "alternate_names_json, standardized_name, locality_verified) VALUES(1, 'Leeds, Yorkshire, England', 'Leeds', "
        "53.8, -1.55, '[\"Leeds\",\"Yorkshire, England\"]', 'GB', '[]', 'Leeds, West Yorkshire, England', 1)");
  }

  // The hierarchy has three parts where the seeded row has two, so saving this record already
  // carries a difference in shape. Place has no members for the standardised name or the verified
  // mark, which is why marks() reads them by SQL.
  Place stored() {
    Place p;
    p.id = 1;
    p.name = "Leeds, Yorkshire, England";
    p.display_name = "Leeds";
    p.latitude = 53.8;
    p.longitude = -1.55;
    p.hierarchy = {"Leeds", "Yorkshire", "England"};
    p.country_code = "GB";
    return p;
  }

  std::string marks() {
    return text("SELECT COALESCE(standardized_name, 'NULL') || '|' || locality_verified FROM place WHERE id=1");
  }
};

TEST_F(PlaceEdits, AddFindsTheSameNameAndAddsOtherCasing) {
  // Spaces around the commas are evened out before the lookup, so this text equals the stored name
  // and the existing id comes back without a step.
  auto same = add_place_edit(doc(), " Leeds ,Yorkshire,  England ");
  ASSERT_TRUE(same.has_value()) << error_of(same);
  EXPECT_EQ(*same, 1);
  EXPECT_EQ(undo_depth(), 0);

  auto other = add_place_edit(doc(), "leeds, Yorkshire, England");
  ASSERT_TRUE(other.has_value()) << error_of(other);
  EXPECT_NE(*other, 1);
  EXPECT_EQ(last_step(), "workspace|Add place");
  // The place did not exist before the step, so its earlier state is an empty list and undo
  // removes the row.
  EXPECT_EQ(text("SELECT json_extract(before_json, '$.place') FROM op_history"), "[]");
  undo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM place"), 1);

  EXPECT_FALSE(add_place_edit(doc(), "   ").has_value());
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(PlaceEdits, SaveChecksComeFirstInTheirOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string range = "Latitude must be \u221290\u202690; longitude \u2212180\u2026180";
  struct Case {
    const char* name;
    std::optional<double> latitude, longitude;
    std::string expected;
  };
  // The first case breaks the name, range and pair rules at once and must report the name. NaN has
  // its own case because it is neither below -90 nor above 90, so a plain test for values outside
  // the limits would let it pass. The last latitude is in range, which leaves the missing
  // longitude as the fault.
  const Case cases[] = {
      {"  ", 100.0, std::nullopt, "Place name is required"},
      {"X", 90.5, 0.0, range},
      {"X", nan, 0.0, range},
      {"X", 0.0, -inf, range},
      {"X", 10.0, std::nullopt, "Enter both coordinates, or leave both blank"},
  };
  for (const Case& c : cases) {
    Place p = stored();
    p.name = c.name;
    p.latitude = c.latitude;
    p.longitude = c.longitude;
    EXPECT_EQ(error_of(save_place_edit(doc(), p)), c.expected);
  }
  Place edge = stored();
  // Both limits are inclusive, so 90 and -180 must save.
  edge.latitude = 90;
  edge.longitude = -180;
  EXPECT_TRUE(save_place_edit(doc(), edge).has_value());
}

TEST_F(PlaceEdits, SaveKeepsOrClearsTheMarks) {
  // Same parts in another shape, new display name: both marks stay.
  Place reshaped = stored();
  reshaped.display_name = "City of Leeds";
  reshaped.hierarchy = {"Leeds, Yorkshire", "England"};
  ASSERT_TRUE(save_place_edit(doc(), reshaped).has_value());
  // Both groupings join to the text Leeds, Yorkshire, England, so the place still counts as the
  // one that was verified, while the new grouping is stored.
  EXPECT_EQ(marks(), "Leeds, West Yorkshire, England|1");
  EXPECT_EQ(text("SELECT hierarchy_json FROM place"), "[\"Leeds, Yorkshire\",\"England\"]");
  EXPECT_EQ(last_step(), "workspace|Save place");

  Place moved = reshaped;
  moved.country_code = "UK";
  ASSERT_TRUE(save_place_edit(doc(), moved).has_value());
  // A country change withdraws the verified mark but keeps the standardised name; the rename below
  // clears that name as well.
  EXPECT_EQ(marks(), "Leeds, West Yorkshire, England|0");

  Place renamed = moved;
  renamed.name = "  Leeds, England ";
  ASSERT_TRUE(save_place_edit(doc(), renamed).has_value());
  EXPECT_EQ(marks(), "NULL|0");
  EXPECT_EQ(text("SELECT name FROM place"), "Leeds, England");

  undo();
  undo();
  // Two undos take back the rename and the country change; the first save stays in place.
  EXPECT_EQ(marks(), "Leeds, West Yorkshire, England|1");
}

TEST_F(PlaceEdits, LocatedPlacesAreSavedAsOneStepThatOneUndoTakesBack) {
  exec("INSERT INTO place(id, name) VALUES(2, 'England'), (3, 'Russia'), (4, 'Bohemia'), (5, 'Moravia')");
  auto located = [](std::int64_t id, const char* name, double latitude, double longitude, const char* code) {
    Place p;
    p.id = id;
    p.name = name;
    p.latitude = latitude;
    p.longitude = longitude;
    p.country_code = code;
    return p;
  };
  const std::vector<Place> run = {located(2, "England", 52.5, -1.5, "GB"), located(3, "Russia", 61.5, 99.0, "RU")};
  auto saved = locate_places_edit(doc(), run);
  ASSERT_TRUE(saved.has_value()) << error_of(saved);
  EXPECT_EQ(*saved, 2);
  EXPECT_EQ(undo_depth(), 1);
  EXPECT_EQ(last_step(), "workspace|Locate 2 places");
  EXPECT_EQ(text("SELECT group_concat(name || ':' || country_code, ';') FROM place WHERE latitude IS NOT NULL "
                 "AND id > 1"),
            "England:GB;Russia:RU");
  undo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM place WHERE latitude IS NOT NULL"), 1);  // only Leeds

  // Only the location is written, and only where the place is still
  // unmapped: Leeds (located), a renamed Moravia and a deleted place keep
  // what was done to them meanwhile.
  exec("UPDATE place SET name='Morava' WHERE id=5");
  // Rows are found by id and the record's name is not written: id 5 is located and stays Morava.
  // Leeds already has coordinates and id 9 has no row, so the count is 1 and not 3.
  const std::vector<Place> stale = {located(1, "Leeds", 1.0, 1.0, "XX"), located(5, "Moravia", 49.5, 17.0, "CZ"),
                                    located(9, "Gone", 1.0, 1.0, "XX")};
  ASSERT_EQ(locate_places_edit(doc(), stale).value_or(-1), 1);
  EXPECT_EQ(last_step(), "workspace|Locate 1 place");
  EXPECT_EQ(text("SELECT name || ':' || latitude || ':' || country_code FROM place WHERE id=5"), "Morava:49.5:CZ");
  EXPECT_EQ(marks(), "Leeds, West Yorkshire, England|1");
  EXPECT_EQ(locate_places_edit(doc(), std::vector<Place>{}).value_or(-1), 0);
  // A run that locates nothing reports 0 and records no step; the depth of 1 comes from the
  // Moravia run.
  EXPECT_EQ(locate_places_edit(doc(), std::vector<Place>{located(1, "Leeds", 1.0, 1.0, "XX")}).value_or(-1), 0);
  EXPECT_EQ(undo_depth(), 1);

  // A place without a valid pair refuses the run before anything is written.
  std::vector<Place> broken = {located(2, "England", 52.5, -1.5, "GB"), located(3, "Russia", 95.0, 0.0, "RU")};
  EXPECT_EQ(error_of(locate_places_edit(doc(), broken)),
            "Latitude must be \u221290\u202690; longitude \u2212180\u2026180");
  broken[1].latitude.reset();
  EXPECT_FALSE(locate_places_edit(doc(), broken).has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM place WHERE id=2 AND latitude IS NULL"), 1);
  EXPECT_EQ(undo_depth(), 1);
}

TEST_F(PlaceEdits, SaveOfAVanishedOrClashingPlaceRollsBack) {
  exec("INSERT INTO place(id, name) VALUES(2, 'York')");
  Place gone = stored();
  gone.id = 9;
  EXPECT_EQ(error_of(save_place_edit(doc(), gone)), "Place no longer exists");
  Place clash = stored();
  clash.name = "York";
  // Names are unique in the table and the database's own message is passed on, hence the search
  // for a part of it.
  EXPECT_NE(error_of(save_place_edit(doc(), clash)).find("UNIQUE constraint failed"), std::string::npos);
  EXPECT_EQ(text("SELECT name FROM place WHERE id=1"), "Leeds, Yorkshire, England");
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(PlaceEdits, DeleteRefusesAPlaceInUseAndTakesAttachmentsOtherwise) {
  exec(
      "INSERT INTO task(target_kind, target_id, text) VALUES('place', 1, 'a'), ('place', 1, 'b');"
      "INSERT INTO web_link(target_kind, target_id, url) VALUES('place', 1, 'https://x.example/')");
  const std::string before = state({"place", "task", "web_link"});

  exec(
      "INSERT INTO person(id, guid) VALUES(1, 'p1');"
      "INSERT INTO fact(id, target_kind, target_id, tag, place_id) VALUES(1, 'person', 1, 'BIRT', 1)");
  EXPECT_EQ(error_of(delete_place_edit(doc(), "Delete place", 1)),
            "This place is in use. Move its facts to another place before deleting it.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM task"), 2);
  exec("DELETE FROM fact");

  ASSERT_TRUE(delete_place_edit(doc(), "Delete place", 1).has_value());
  EXPECT_EQ(last_step(), "workspace|Delete place");
  EXPECT_EQ(
      count("SELECT (SELECT COUNT(*) FROM place) + (SELECT COUNT(*) FROM task) + (SELECT COUNT(*) FROM web_link)"), 0);
  undo();
  // The snapshot was taken with both tasks and the link in place, so one undo has to bring them
  // back together with the place.
  EXPECT_EQ(state({"place", "task", "web_link"}), before);
  EXPECT_EQ(error_of(delete_place_edit(doc(), "Delete place", 7)), "Place no longer exists");
}

}  // namespace
}  // namespace qvl::store
