// Place merges and their unmerge: what a merge moves and chooses, exact
// undo and redo of both steps, which merges the list offers, the refusals
// of an unmerge, and the usage scope of places.
#include "qvl/store/places/place_merges.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/places/place_merge_edits.hpp"

namespace qvl::store::places {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

// Merges pairs of places, then takes the merge back in two ways: with undo, or with an unmerge
// that is itself a new step and can be undone. A merge writes a step to op_history, and its seq is
// the handle for unmerging. Listing and unmerging compare the rows recorded there with the present
// ones, so changes made with exec decide whether a merge is still offered. Table snapshots are
// compared as text to show that rows come back exactly. The message here is the refusal that
// several tests expect.
const std::string changed = "Merged places or facts changed; undo later edits before unmerging.";

class PlaceMerges : public WorkspaceTree {
 protected:
  //! Kept place 1 "Uppsala" without coordinates, a blank country code and
  //! the alternates b, a; duplicate place 2 "a" at (59.86, 17.64) in SE
  //! with the alternate c, used by three facts (one of a couple), a task
  //! and a web link. Fact 4 is the kept place's own.
  void SetUp() override {
    // Details of this seed decide later results: the blank country counts as missing, the
    // alternates b, a are out of order, and a is also the duplicate's name.
    exec(
        "INSERT INTO person(id, guid, display_name) VALUES(1, 'p1', 'Ann'), (2, 'p2', 'Bob');"
        "INSERT INTO relationship(id, person1_id, person2_id) VALUES(1, 1, 2);"
        "INSERT INTO place(id, name, country_code, alternate_names_json) VALUES(1, 'Uppsala', '  ', '[\"b\",\"a\"]');"
        "INSERT INTO place(id, name, latitude, longitude, country_code, alternate_names_json)"
        " VALUES(2, 'a', 59.86, 17.64, 'SE', '[\"c\"]');"
        "INSERT INTO fact(id, target_kind, target_id, tag, place_id, date_text) VALUES"
        " (1, 'person', 1, 'BIRT', 2, '1900'), (2, 'person', 2, '_ODD', 2, NULL),"
        " (3, 'relationship', 1, 'MARR', 2, '1925'), (4, 'person', 1, 'RESI', 1, NULL);"
        "INSERT INTO task(id, target_kind, target_id, text) VALUES(1, 'place', 2, 'visit');"
        "INSERT INTO web_link(id, target_kind, target_id, url) VALUES(1, 'place', 2, 'https://a.example/')");
  }

  std::string tree() { return state({"place", "fact", "task", "web_link"}); }

  // A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
  // recorded.
  void merge(std::int64_t kept = 1, std::int64_t duplicate = 2) {
    auto merged = merge_places_edit(doc(), kept, duplicate);
    ASSERT_TRUE(merged.has_value()) << error_of(merged);
  }

  std::int64_t newest_seq() { return count("SELECT MAX(seq) FROM op_history"); }

  // EXPECT is used because ASSERT cannot return from a function that has a result. A failed
  // listing gives an empty list, so the recorded failure is what tells it apart from having no
  // merges.
  std::vector<PlaceMerge> listed() {
    auto merges = list_place_merge_steps(doc());
    EXPECT_TRUE(merges.has_value()) << error_of(merges);
    return merges ? *merges : std::vector<PlaceMerge>{};
  }
};

TEST_F(PlaceMerges, MergeRefusesTheSamePlaceAndAMissingOne) {
  EXPECT_EQ(error_of(merge_places_edit(doc(), 1, 1)), "Select two different places");
  EXPECT_EQ(error_of(merge_places_edit(doc(), 1, 9)), "Both places must exist");
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(PlaceMerges, MergeMovesTheDuplicatesRecordsAsOneExactStep) {
  const std::string before = tree();
  merge();
  EXPECT_EQ(last_step(), "workspace|Merge places");
  EXPECT_EQ(count("SELECT COUNT(*) FROM place"), 1);
  // The kept place takes both coordinates and the country from the duplicate. The duplicate's name
  // a joins the alternates b, a and c; repeats are dropped and the result is sorted, giving a, b,
  // c.
  EXPECT_EQ(text("SELECT latitude||','||longitude||','||country_code||' '||alternate_names_json FROM place"),
            "59.86,17.64,SE [\"a\",\"b\",\"c\"]");
  EXPECT_EQ(count("SELECT COUNT(*) FROM fact WHERE place_id=1"), 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM task WHERE target_id=1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM web_link WHERE target_id=1"), 1);
  // The kept place's own fact is in neither snapshot.
  EXPECT_EQ(text("SELECT group_concat(value->>'id') FROM op_history, json_each(before_json, '$.fact')"), "1,2,3");
  const std::string after = tree();

  undo();
  EXPECT_EQ(tree(), before);
  redo();
  EXPECT_EQ(tree(), after);
}

TEST_F(PlaceMerges, MergeChoosesCoordinatesAndCountry) {
  struct Case {
    const char* kept;       // SET clause for place 1
    const char* duplicate;  // SET clause for place 2
    const char* expected;   // latitude,longitude,country_code of place 1
  };
  // Coordinates are chosen as a pair: 95 is no valid latitude, so the duplicate's 59.86 and 17.64
  // replace both numbers, but when the duplicate lacks a latitude the kept pair stays, even out of
  // range. The country is chosen separately, so the second case still takes SE.
  const Case cases[] = {
      {"latitude=95, longitude=10", "latitude=59.86", "59.86,17.64,SE"},
      {"latitude=95, longitude=10", "latitude=NULL", "95.0,10.0,SE"},
      {"latitude=1, longitude=2, country_code='NO'", "country_code=NULL", "1.0,2.0,NO"},
      {"latitude=NULL, longitude=NULL, country_code=NULL", "latitude=NULL, country_code=NULL", "-,-,-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    exec(std::string("UPDATE place SET ") + c.kept + " WHERE id=1; UPDATE place SET " + c.duplicate + " WHERE id=2");
    merge();
    EXPECT_EQ(text("SELECT COALESCE(latitude,'-')||','||COALESCE(longitude,'-')||','||COALESCE(country_code,'-') "
                   "FROM place WHERE id=1"),
              c.expected);
    // Undo brings place 2 back for the next case but keeps the UPDATE values, so the cases build
    // on each other: the blank country of place 1 lasts until the third case sets NO.
    undo();
  }
}

TEST_F(PlaceMerges, UnmergeRestoresTheDuplicateAndKeepsLaterFactsOfTheKeptPlace) {
  const std::string before = tree();
  merge();
  const std::int64_t seq = newest_seq();
  EXPECT_EQ(listed(), (std::vector<PlaceMerge>{{seq, "Uppsala / a", std::nullopt}}));

  // Later changes beside the merged rows do not block it. The fact is added
  // twice below, with the same stamps, so that the trees compare whatever
  // second each insert runs in.
  const std::string later_fact =
      "INSERT INTO fact(id, target_kind, target_id, tag, place_id, created_at, updated_at) "
      "VALUES(5, 'person', 2, 'RESI', 1, '2026-01-02 03:04:05', '2026-01-02 03:04:05')";
  exec(later_fact);
  const std::string merged = tree();
  // Fact 5 joined the kept place after the merge, so the unmerge moves back the recorded facts 1,
  // 2 and 3 and leaves it on place 1.
  ASSERT_TRUE(revert_place_merge(doc(), seq).has_value());
  EXPECT_EQ(last_step(), "workspace|Unmerge places");
  EXPECT_EQ(count("SELECT place_id FROM fact WHERE id=5"), 1);
  // Fact 5 is taken out so that the tree can equal the one before the merge, then put back because
  // the trees compared after undo and redo contain it.
  exec("DELETE FROM fact WHERE id=5");
  EXPECT_EQ(tree(), before);
  exec(later_fact);
  const std::string unmerged = tree();

  // The merge step stays applied but is no longer listed or revertible.
  EXPECT_EQ(count("SELECT applied FROM op_history WHERE seq=" + std::to_string(seq)), 1);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(error_of(revert_place_merge(doc(), seq)), changed);

  // Undoing the unmerge restores the merged rows, which makes the old merge step match and be
  // listed again.
  undo();
  EXPECT_EQ(tree(), merged);
  EXPECT_EQ(listed().size(), 1u);
  redo();
  EXPECT_EQ(tree(), unmerged);
}

TEST_F(PlaceMerges, OnlyUnchangedMergesAreListed) {
  EXPECT_TRUE(listed().empty());
  exec("INSERT INTO place(id, name) VALUES(3, 'Upsala'), (4, 'Sala'), (5, 'Salberg')");
  merge(1, 3);
  const std::int64_t older = newest_seq();
  merge(4, 5);
  const std::int64_t newer = newest_seq();
  EXPECT_EQ(listed().size(), 2u);

  // An edit of the older merge's kept place, and of a moved fact.
  exec("UPDATE place SET display_name='U' WHERE id=1");
  auto merges = listed();
  ASSERT_EQ(merges.size(), 1u);
  EXPECT_EQ(merges[0].seq, newer);
  EXPECT_EQ(error_of(revert_place_merge(doc(), older)), changed);
  // Putting the old value back makes the merge available again: the present content is compared,
  // not whether the row was ever touched.
  exec("UPDATE place SET display_name=NULL WHERE id=1");
  EXPECT_EQ(listed().size(), 2u);
  merge();
  exec("UPDATE fact SET date_text='1901' WHERE id=1");
  EXPECT_EQ(error_of(revert_place_merge(doc(), newest_seq())), changed);
}

TEST_F(PlaceMerges, ANewPlaceUnderTheDuplicatesNameBlocksTheUnmerge) {
  merge();
  const std::int64_t seq = newest_seq();
  // Place names are unique, so the duplicate cannot return while place 7 holds its name. The merge
  // stays listed with the reason, whereas a changed row would drop it from the list.
  exec("INSERT INTO place(id, name) VALUES(7, 'a')");
  const std::string blocked =
      "\u201ca\u201d has been entered again as a new place since the merge. Rename the new place to an unused name, "
      "then unmerge. Its facts will remain with the renamed place.";
  EXPECT_EQ(listed(), (std::vector<PlaceMerge>{{seq, "Uppsala / a", blocked}}));
  EXPECT_EQ(error_of(revert_place_merge(doc(), seq)), blocked);
  EXPECT_EQ(count("SELECT COUNT(*) FROM place"), 2);

  exec("UPDATE place SET name='a (new)' WHERE id=7");
  EXPECT_EQ(listed()[0].blocked, std::nullopt);
  EXPECT_TRUE(revert_place_merge(doc(), seq).has_value());
}

TEST_F(PlaceMerges, StepsThatAreNoAppliedMergeAreNotFound) {
  EXPECT_EQ(error_of(revert_place_merge(doc(), 42)), "Query returned no rows");
  merge();
  const std::int64_t seq = newest_seq();
  // The JSON is cut off, so the step is found but cannot be read. That is reported as a parse
  // error with its position, not as a database error, and one such step fails the whole listing.
  exec("UPDATE op_history SET after_json='{\"place\":[' WHERE seq=" + std::to_string(seq));
  auto unreadable = load_merge_step(doc(), seq);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_FALSE(unreadable.error().is_sql());
  EXPECT_NE(unreadable.error().text().find(" at line 1 column "), std::string::npos) << unreadable.error().text();
  EXPECT_FALSE(list_place_merge_steps(doc()).has_value());
  // The text is still broken, yet the step now counts as not found, so the applied mark is tested
  // before the snapshot is read.
  exec("UPDATE op_history SET applied=0 WHERE seq=" + std::to_string(seq));
  EXPECT_EQ(error_of(revert_place_merge(doc(), seq)), "Query returned no rows");
  EXPECT_TRUE(listed().empty());
}

TEST_F(PlaceMerges, UsageScopeListsEachPersonOfEachFact) {
  // Person 99 has no row; the fact must still show up, without a name or a person id.
  exec("INSERT INTO fact(id, target_kind, target_id, tag, place_id) VALUES(6, 'person', 99, 'BURI', 2)");
  const std::int64_t ids[] = {2};
  auto rows = place_usage_rows(doc(), ids);
  ASSERT_TRUE(rows.has_value()) << error_of(rows);
  std::vector<std::string> seen;
  for (const PlaceScopeRow& row : *rows)
    seen.push_back(std::to_string(row.id) + ":" + row.person_name.value_or("-") + ":" + row.fact_name.value_or("-") +
                   ":" + row.fact_date.value_or("-") + ":" + row.fact_place.value_or("-"));
  const std::string birth = text("SELECT name FROM fact_type WHERE tag='BIRT'");
  const std::string marriage = text("SELECT name FROM fact_type WHERE tag='MARR'");
  const std::string burial = text("SELECT name FROM fact_type WHERE tag='BURI'");
  // A couple's fact gives a row for both partners, so fact 3 appears under Ann and under Bob. The
  // row without a person comes first, then Ann's, then Bob's. Fact 4 is absent because it belongs
  // to place 1, and _ODD shows its tag in place of a type name.
  EXPECT_EQ(seen, (std::vector<std::string>{"6:-:" + burial + ":-:a", "1:Ann:" + birth + ":1900:a",
                                            "3:Ann:" + marriage + ":1925:a", "2:Bob:_ODD:-:a",
                                            "3:Bob:" + marriage + ":1925:a"}));
  EXPECT_EQ((*rows)[1].person_id, 1);
  EXPECT_EQ((*rows)[0].person_id, std::nullopt);

  // An empty id list and an id without facts both give an empty success, not an error.
  for (std::vector<std::int64_t> nothing : {std::vector<std::int64_t>{}, std::vector<std::int64_t>{77}}) {
    auto unused = place_usage_rows(doc(), nothing);
    ASSERT_TRUE(unused.has_value()) << error_of(unused);
    EXPECT_TRUE(unused->empty());
  }

  json::Writer writer;
  writer.value((*rows)[1]);
  EXPECT_EQ(writer.text(), R"({"kind":"fact","id":1,"person_id":1,"person_name":"Ann","fact_name":")" + birth +
                               R"(","fact_date":"1900","fact_place":"a","certainty":null,"person_sort_name":null})");
}

}  // namespace
}  // namespace qvl::store::places
