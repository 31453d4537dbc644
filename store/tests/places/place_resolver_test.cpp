// Places of a write that names many: each distinct trimmed text is asked of
// the tree once, and the ids and rows are those of get_or_create_place
// called for every text.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/db/row_snapshot.hpp"

namespace qvl::store {
namespace {

using test_support::ok;

// Texts that are found, created, repeated with other white space, differ
// only in case (a different place) or are blank, interleaved so that the
// order of the created ids matters.
const std::vector<std::string> place_texts = {
    "Uppsala",       " Lund ",    "Uppsala ", "uppsala", "   ",  "Växjö, Småland, Sweden",
    "Lund",          "\tUppsala", "Old Town", "",        "Lund", "Växjö, Småland, Sweden ",
    "Paris, France", "Old Town"};

// Every place row and the sequence, without the time stamps.
std::string place_dump(TreeDocument& doc) {
  std::string out;
  for (RowObject& row : ok(rows_as_json(doc, "place", "1 ORDER BY id", {}))) {
    for (const char* stamp : {"created_at", "updated_at"}) row.erase(stamp);
    out += "place " + row.dump() + "\n";
  }
  for (RowObject& row : ok(rows_as_json(doc, "sqlite_sequence", "name='place'", {})))
    out += "sqlite_sequence " + row.dump() + "\n";
  return out;
}

// Two trees holding the same places already: the one asked text by text,
// the other through a PlaceResolver.
class PlaceResolverTest : public ::testing::Test {
 protected:
  PlaceResolverTest() {
    for (auto* doc : {&one_by_one_, &resolved_}) {
      auto opened = open_connection(":memory:");
      EXPECT_TRUE(opened.has_value());
      if (!opened) continue;
      doc->emplace(std::move(*opened));
      // Found ones, with a gap in the ids before the created ones.
      EXPECT_TRUE(
          doc->value().execute_batch("INSERT INTO place(id, name) VALUES(3, 'Lund');"
                                     "INSERT INTO place(id, name) VALUES(7, 'Paris, France');"));
    }
  }

  std::optional<TreeDocument> one_by_one_, resolved_;
};

TEST_F(PlaceResolverTest, GivesTheIdsAndRowsOfAskingEveryTime) {
  std::vector<std::optional<std::int64_t>> expected, got;
  for (const std::string& text : place_texts) expected.push_back(ok(get_or_create_place(*one_by_one_, text)));
  PlaceResolver places(*resolved_);
  for (const std::string& text : place_texts) got.push_back(ok(places.get_or_create(text)));

  EXPECT_EQ(got, expected);
  EXPECT_EQ(got[1], 3);
  EXPECT_EQ(got[4], std::nullopt);
  EXPECT_EQ(got[0], got[7]);
  EXPECT_NE(got[0], got[3]);
  EXPECT_EQ(place_dump(*resolved_), place_dump(*one_by_one_));
}

// Persons whose two facts each name a place of place_texts.
std::vector<NewPersonRecord> records_naming_places() {
  std::vector<NewPersonRecord> records(place_texts.size());
  for (std::size_t i = 0; i < place_texts.size(); ++i) {
    FactInput birth;
    birth.tag = "BIRT";
    birth.date_text = std::to_string(1800 + i);
    birth.place = place_texts[i];
    FactInput residence;
    residence.tag = "RESI";
    residence.place = place_texts[place_texts.size() - 1 - i];
    records[i].facts = {birth, residence};
  }
  return records;
}

void insert_one_by_one(TreeDocument& doc, const std::vector<NewPersonRecord>& records) {
  for (const NewPersonRecord& record : records) {
    std::int64_t person = ok(insert_person(doc, record.person));
    for (FactInput fact : record.facts) {
      fact.owner = {core::TargetKind::Person, person};
      ok(insert_fact(doc, fact));
    }
  }
}

// Each fact's id and place id.
std::optional<std::string> fact_places(TreeDocument& doc) {
  const std::string facts = "SELECT group_concat(id || ':' || COALESCE(place_id, '-'), ' ') FROM fact";
  return ok(query_first_row<std::string>(doc, facts, {}, [](const Row& row) { return row.get_text(0); }));
}

TEST_F(PlaceResolverTest, PersonGroupsPlaceTheirFactsAsOneByOneCreation) {
  const std::vector<NewPersonRecord> records = records_naming_places();
  insert_one_by_one(*one_by_one_, records);
  ok(insert_persons_with_facts(*resolved_, records));

  EXPECT_EQ(fact_places(*resolved_), fact_places(*one_by_one_));
  EXPECT_EQ(place_dump(*resolved_), place_dump(*one_by_one_));
}

TEST_F(PlaceResolverTest, OneResolverAcrossPersonGroupsPlacesAsOneByOneCreation) {
  const std::vector<NewPersonRecord> records = records_naming_places();
  insert_one_by_one(*one_by_one_, records);
  // Groups of five: later groups name places the first ones found or made.
  PlaceResolver places(*resolved_);
  const std::span<const NewPersonRecord> all(records);
  for (std::size_t start = 0; start < all.size(); start += 5)
    ok(insert_persons_with_facts(*resolved_, places, all.subspan(start, std::min<std::size_t>(5, all.size() - start))));

  EXPECT_EQ(fact_places(*resolved_), fact_places(*one_by_one_));
  EXPECT_EQ(place_dump(*resolved_), place_dump(*one_by_one_));
}

}  // namespace
}  // namespace qvl::store
