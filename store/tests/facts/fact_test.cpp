// Facts: derived date and place columns, the preferred fact of a tag, and
// the fact list of a record.
#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/facts/facts_of_kind.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/places/place.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::ok;

// The fixture adds one query to the shared person tree. Tests insert facts through its helpers or
// the row functions, then compare what the fact list returns with what the columns hold.
class FactTest : public test_support::PersonTree {
 protected:
  // The ids of all preferred facts of one person and tag are joined, so a second preferred fact
  // would appear as "3,5" instead of passing unnoticed. With none the text is "NULL".
  std::string preferred_of(std::int64_t person_id, const std::string& tag) {
    return scalar("SELECT group_concat(id) FROM fact WHERE target_id=" + std::to_string(person_id) + " AND tag='" +
                  tag + "' AND preferred=1");
  }
};

TEST_F(FactTest, ListOrdersDatedFactsByKeyThenUndatedById) {
  std::int64_t id = person("Anna", "Lund");
  // The blank-dated fact is inserted first, so a list in plain id order would begin with it and
  // fail the check below.
  std::int64_t blank = fact(id, "RESI", "   ", false);
  std::int64_t late = fact(id, "DEAT", "1900");
  std::int64_t early = fact(id, "BIRT", "4.Dec.1850");
  std::int64_t tie = fact(id, "OCCU", "1900", false);
  std::int64_t undated = fact(id, "_MILT", std::nullopt, false);

  auto facts = ok(facts_of_target(doc(), {core::TargetKind::Person, id}));
  std::vector<std::int64_t> order;
  for (const FactView& f : facts) order.push_back(f.id);
  // Both 1900 facts share a sort key, so the lower id, late, comes before tie. The blank date
  // counts as undated and goes after every dated fact, ahead of undated because its id is lower.
  EXPECT_EQ(order, (std::vector<std::int64_t>{early, late, tie, blank, undated}));

  const FactView& birth = facts[0];
  EXPECT_EQ(birth.name, "Birth");
  EXPECT_EQ(birth.date_raw, "4.Dec.1850");
  ASSERT_TRUE(birth.date.has_value());
  EXPECT_EQ(core::format_date(*birth.date, core::display_months), "4 Dec 1850");
  // The key is the year padded with zeros, then month and day: 1850, 12 and 04 give 0000018501204.
  // Fixed width lets text order match date order. Both keys are equal because the date is a single
  // day.
  EXPECT_EQ(scalar("SELECT date_sort1 || '/' || date_sort2 FROM fact WHERE id=" + std::to_string(early)),
            "0000018501204/0000018501204");
  // Spaces alone are stored as NULL, not as blank text, and so leave no sort key either.
  EXPECT_EQ(scalar("SELECT COALESCE(date_text,'NULL') || COALESCE(date_sort1,'NULL') FROM fact WHERE id=" +
                   std::to_string(blank)),
            "NULLNULL");
  EXPECT_FALSE(facts[3].date.has_value());
  // No fact_type row: the built-in name of the tag, else the tag itself.
  ok(execute_sql(doc(), "DELETE FROM fact_type WHERE tag IN ('OCCU','_MILT')"));
  facts = ok(facts_of_target(doc(), {core::TargetKind::Person, id}));
  // Index 2 is the OCCU fact. Its type row is gone, so the name comes from the built-in list.
  EXPECT_EQ(facts[2].name, "Occupation");
  // The tag is changed directly in the table to one with neither a type row nor a built-in name,
  // which leaves the tag itself as the name.
  ok(execute_sql(doc(), "UPDATE fact SET tag='_ZZZ' WHERE id=?1", {undated}));
  facts = ok(facts_of_target(doc(), {core::TargetKind::Person, id}));
  EXPECT_EQ(facts[4].name, "_ZZZ");
}

TEST_F(FactTest, CountsAttachmentsOfEachFact) {
  std::int64_t id = person("Anna");
  std::int64_t birth = fact(id, "BIRT", "1850");
  const std::string f = std::to_string(birth);
  // The statements below refer to the source and the citation as 1, which holds because each is
  // the first row of its table.
  ok(execute_sql(doc(), "INSERT INTO master_source(title) VALUES('Register')"));
  ok(execute_sql(doc(), "INSERT INTO citation(master_source_id) VALUES(1)"));
  // One note is aimed at a person whose id is the same number as the fact's. Only a count that
  // also matches target_kind leaves it out.
  ok(doc().execute_batch("INSERT INTO citation_link(citation_id, target_kind, target_id) VALUES(1,'fact'," + f +
                         ");"
                         "INSERT INTO note(target_kind, target_id, text) VALUES('fact'," +
                         f + ",'a'),('fact'," + f +
                         ",'b');"
                         "INSERT INTO note(target_kind, target_id, text) VALUES('person'," +
                         f +
                         ",'not the fact');"
                         "INSERT INTO task(target_kind, target_id, text) VALUES('fact'," +
                         f + ",'check');"));
  auto facts = ok(facts_of_target(doc(), {core::TargetKind::Person, id}));
  ASSERT_EQ(facts.size(), 1u);
  EXPECT_EQ(facts[0].citation_count, 1);
  // The two notes on the fact count; the third, with the same number but kind person, does not.
  EXPECT_EQ(facts[0].note_count, 2);
  EXPECT_EQ(facts[0].media_count, 0);
  EXPECT_EQ(facts[0].web_link_count, 0);
  EXPECT_EQ(facts[0].task_count, 1);
}

// The whole-tree read takes the type names from one read of the type
// table; each owner's list must still be the one its own read gives.
TEST_F(FactTest, EveryFactOfAKindAsItsOwnersOwnList) {
  std::int64_t anna = person("Anna", "Lund");
  std::int64_t nils = person("Nils", "Lund");
  // A person without facts covers the owner for whom the whole-tree read may hold no entry at all.
  std::int64_t silent = person("Silent");
  fact(anna, "BIRT", "4.Dec.1850", true, "Lund");
  fact(anna, "OCCU", "1880", false);
  fact(anna, "_MILT", std::nullopt, false);
  std::int64_t odd = fact(nils, "RESI", "1890", false);
  std::int64_t death = fact(nils, "DEAT", "1900");
  // Anna gets another fact after Nils has had his, so the facts of the two owners are interleaved
  // by id and the read cannot rely on each owner's rows being adjacent.
  fact(anna, "RESI", "1700", false);
  std::int64_t schooling = fact(nils, "EDUC", "1950", false);
  const std::int64_t couple = family(anna, nils);
  FactInput marriage;
  marriage.owner = {core::TargetKind::Relationship, couple};
  marriage.tag = "MARR";
  marriage.date_text = "1875";
  marriage.place = "Lund";
  ok(insert_fact(doc(), marriage));
  // A renamed type, a type named by an empty text, a tag with no type row
  // but a built-in name, and a tag known nowhere.
  ok(
      doc().execute_batch("UPDATE fact_type SET name='Trade' WHERE tag='OCCU';"
                          "UPDATE fact_type SET name='' WHERE tag='DEAT';"
                          "DELETE FROM fact_type WHERE tag IN ('_MILT','BIRT');"
                          "UPDATE fact SET tag='_ZZZ' WHERE id=" +
                          std::to_string(odd) +
                          ";"
                          // A key stored as bytes sorts after every text.
                          "UPDATE fact SET date_sort1=x'00' WHERE id=" +
                          std::to_string(odd) + ";"));

  // Each kind is read on its own. A person and a couple can carry the same id number, so facts of
  // the other kind must not leak into a list.
  for (core::TargetKind kind : {core::TargetKind::Person, core::TargetKind::Relationship}) {
    auto all = ok(facts_of_kind(doc(), kind));
    const std::vector<std::int64_t> owners =
        kind == core::TargetKind::Person ? std::vector<std::int64_t>{anna, nils, silent} : std::vector{couple};
    for (std::int64_t owner : owners) {
      SCOPED_TRACE(owner);
      auto own = ok(facts_of_target(doc(), {kind, owner}));
      // Comparing the written JSON covers every member the writer puts out and the order of the
      // facts, without needing an equality operator on FactView.
      json::Writer expected, listed;
      expected.value(own);
      // An owner missing from the map is treated as having an empty list, and at() is called only
      // after contains() has found the entry.
      listed.value(all.contains(owner) ? all.at(owner) : std::vector<FactView>{});
      EXPECT_EQ(listed.take(), expected.take());
    }
  }
  auto anna_facts = ok(facts_of_target(doc(), {core::TargetKind::Person, anna}));
  ASSERT_EQ(anna_facts.size(), 4u);
  // The order is 1700, 1850, 1880, then undated. Birth and Military Service keep their names
  // although their type rows were deleted, while Trade comes from the renamed row.
  EXPECT_EQ(anna_facts[0].name, "Residence");
  EXPECT_EQ(anna_facts[1].name, "Birth");
  EXPECT_EQ(anna_facts[2].name, "Trade");
  EXPECT_EQ(anna_facts[3].name, "Military Service");
  auto nils_facts = ok(facts_of_target(doc(), {core::TargetKind::Person, nils}));
  ASSERT_EQ(nils_facts.size(), 3u);
  EXPECT_EQ(nils_facts[0].id, death);
  // A type row with an empty name is still used as it is; only a missing row falls back to the
  // built-in name.
  EXPECT_EQ(nils_facts[0].name, "");
  EXPECT_EQ(nils_facts[1].id, schooling);
  // By its 1890 date this fact would come first, ahead of 1900 and 1950. The byte value in its
  // sort key moves it to the end.
  EXPECT_EQ(nils_facts[2].name, "_ZZZ");
}

TEST_F(FactTest, PreferredStaysUniquePerOwnerAndTag) {
  std::int64_t id = person("Anna");
  std::int64_t other = person("Other");
  std::int64_t first = fact(id, "BIRT", "1850");
  std::int64_t foreign = fact(other, "BIRT", "1849");
  std::int64_t second = fact(id, "BIRT", "1851");
  // Inserting a preferred fact clears the flag on the earlier one of the same owner and tag, so
  // first has lost it by now.
  EXPECT_EQ(preferred_of(id, "BIRT"), std::to_string(second));
  fact(id, "BIRT", "1852", /*preferred=*/false);
  // A fact inserted without the flag leaves the current preference alone.
  EXPECT_EQ(preferred_of(id, "BIRT"), std::to_string(second));
  // The other person's birth keeps its flag through all of this: the rule is per owner, not per
  // tag across the tree.
  EXPECT_EQ(preferred_of(other, "BIRT"), std::to_string(foreign));

  ok(set_preferred_fact_row(doc(), first));
  EXPECT_EQ(preferred_of(id, "BIRT"), std::to_string(first));
  // Setting the preference also refreshes the person's derived birth text, from 1851 back to 1850.
  EXPECT_EQ(scalar("SELECT birth_display FROM person WHERE id=" + std::to_string(id)), "1850");

  // An update keeps the stored flag whatever the input says; a preferred
  // fact moved to another tag becomes that tag's only preferred fact.
  std::int64_t christening = fact(id, "CHR", "1850");
  FactInput edit;
  edit.owner = {core::TargetKind::Person, id};
  edit.tag = "CHR";
  edit.date_text = "1850";
  edit.preferred = false;
  // After this call two CHR facts are flagged, because the moved fact keeps its stored flag and
  // christening still has its own. The row update alone does not settle that.
  ok(update_fact_row(doc(), first, edit));
  EXPECT_EQ(scalar("SELECT preferred FROM fact WHERE id=" + std::to_string(first)), "1");
  // This second call restores the rule: the named fact stays preferred and christening loses its
  // flag. An update that may change the tag has to be followed by it.
  ok(reassert_preferred_fact(doc(), edit.owner, first));
  EXPECT_EQ(preferred_of(id, "CHR"), std::to_string(first));
  EXPECT_EQ(preferred_of(id, "BIRT"), "NULL");
  // Two births remain, but neither is preferred, so the person shows no birth at all.
  EXPECT_EQ(scalar("SELECT COALESCE(birth_display,'NULL') FROM person WHERE id=" + std::to_string(id)), "NULL");
  (void)christening;
}

TEST_F(FactTest, MissingFactsAreReported) {
  FactInput edit;
  edit.owner = {core::TargetKind::Person, 1};
  edit.tag = "BIRT";
  // The place is given so that the count below can tell whether a refused update left a new place
  // row behind.
  edit.place = "Oslo, Norway";
  EXPECT_EQ(error_text(update_fact_row(doc(), 99, edit)), "fact not found");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM place"), "0");
  EXPECT_EQ(error_text(set_preferred_fact_row(doc(), 99)), "fact not found");
  // Here the message is the database's own text for an empty result, not "fact not found" as in
  // the other two calls.
  EXPECT_EQ(error_text(reassert_preferred_fact(doc(), edit.owner, 99)), "Query returned no rows");
}

TEST_F(FactTest, RelationshipFactsRefreshNoPerson) {
  std::int64_t a = person("A"), b = person("B");
  std::int64_t couple = family(a, b);
  FactInput marriage;
  // The owner is a couple, so there is no person row whose birth or death text could be refreshed.
  // Insert and preference change must both succeed without one.
  marriage.owner = {core::TargetKind::Relationship, couple};
  marriage.tag = "MARR";
  marriage.date_text = "1870";
  std::int64_t first = ok(insert_fact(doc(), marriage));
  marriage.preferred = true;
  ok(insert_fact(doc(), marriage));
  ok(set_preferred_fact_row(doc(), first));
  // The second marriage was inserted as preferred; choosing the first must take the flag away from
  // it, just as for a person's facts.
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM fact WHERE tag='MARR' AND preferred=1"), std::to_string(first));
  EXPECT_EQ(ok(facts_of_target(doc(), marriage.owner)).size(), 2u);
}

TEST_F(FactTest, PlacesComeFromTheTrimmedText) {
  std::int64_t id = person("Anna");
  std::int64_t a = fact(id, "BIRT", "1850", true, "Copenhagen, Denmark");
  std::int64_t b = fact(id, "RESI", "1860", false, "  Copenhagen, Denmark \t");
  std::int64_t c = fact(id, "DEAT", "1900", true, "copenhagen, denmark");
  // Facts a and b differ only in the spaces and tab around the text, so they share one place.
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT place_id) FROM fact WHERE id IN (" + std::to_string(a) + "," +
                   std::to_string(b) + ")"),
            "1");
  // The display name is the first part, the hierarchy lists every part, and the country code comes
  // from the last: Denmark gives DK.
  EXPECT_EQ(scalar("SELECT name || '|' || display_name || '|' || hierarchy_json || '|' || country_code FROM place "
                   "WHERE id=(SELECT place_id FROM fact WHERE id=" +
                   std::to_string(a) + ")"),
            "Copenhagen, Denmark|Copenhagen|[\"Copenhagen\",\"Denmark\"]|DK");
  // The lower-case spelling makes a second row, because place names are matched with their case.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM place"), "2");

  // A deleted place, or a place id that points nowhere, lists as no place.
  ok(execute_sql(doc(), "DELETE FROM place WHERE id=(SELECT place_id FROM fact WHERE id=?1)", {c}));
  // Foreign keys are switched off for this one update, since the database would otherwise refuse
  // an id with no place behind it.
  ok(doc().execute_batch("PRAGMA foreign_keys=OFF; UPDATE fact SET place_id=999 WHERE id=" + std::to_string(b) +
                         "; PRAGMA foreign_keys=ON;"));
  auto facts = ok(facts_of_target(doc(), {core::TargetKind::Person, id}));
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts[0].place, "Copenhagen, Denmark");
  // A dangling id is still returned, but without a name. For the deleted place even the id is
  // gone, as deleting it cleared the reference in the fact.
  EXPECT_EQ(facts[1].place_id, 999);
  EXPECT_EQ(facts[1].place, std::nullopt);
  EXPECT_EQ(facts[2].place_id, std::nullopt);
}

TEST_F(FactTest, PlaceTextsBecomePlaceRows) {
  struct Case {
    std::string text;
    std::string row;  // name|display_name|hierarchy_json|country_code
  };
  // The name keeps the text as given, double space included, while the parts are trimmed. In the
  // last case the seven comma-separated pieces are not split: the whole text, its double space
  // collapsed, is the display name and the only hierarchy entry.
  const Case cases[] = {
      {"Uppsala, Sverige", "Uppsala, Sverige|Uppsala|[\"Uppsala\",\"Sverige\"]|SE"},
      {"Nowhere,  Land", "Nowhere,  Land|Nowhere|[\"Nowhere\",\"Land\"]|NULL"},
      {"a,b,c,d,e,f,g  h", "a,b,c,d,e,f,g  h|a,b,c,d,e,f,g h|[\"a,b,c,d,e,f,g h\"]|NULL"},
  };
  for (const Case& c : cases) {
    auto id = ok(get_or_create_place(doc(), c.text));
    ASSERT_TRUE(id.has_value()) << c.text;
    // COALESCE is needed because joining with a NULL country code would turn the whole row text
    // into NULL.
    EXPECT_EQ(scalar("SELECT name || '|' || display_name || '|' || hierarchy_json || '|' || "
                     "COALESCE(country_code,'NULL') FROM place WHERE id=" +
                     std::to_string(*id)),
              c.row);
  }
  // Blank text succeeds with no id, which is different from an error; callers must expect an empty
  // result.
  EXPECT_EQ(ok(get_or_create_place(doc(), " \t ")), std::nullopt);

  // The hierarchy here is broken JSON, written straight to the table because the text comes from
  // no place function.
  ok(execute_sql(doc(),
                 "INSERT INTO place(name, hierarchy_json, latitude, alternate_names_json) "
                 "VALUES('Broken', '[\"x\",', 59, '[\"Old\"]')"));
  auto place =
      ok(query_row<Place>(doc(),
                          "SELECT id,name,display_name,latitude,longitude,hierarchy_json,country_code,"
                          "alternate_names_json FROM place WHERE name='Broken'",
                          {}, [](const Row& row) -> std::expected<Place, StoreError> { return place_from_row(row); }));
  // Unreadable hierarchy text gives an empty list and not a failure, and the remaining columns are
  // still read.
  EXPECT_TRUE(place.hierarchy.empty());
  EXPECT_EQ(place.latitude, 59.0);
  EXPECT_EQ(place.alternate_names, std::vector<std::string>{"Old"});
  EXPECT_EQ(ok(place_name(doc(), place.id)), "Broken");
  // An unknown id is reported as no name, not as an error.
  EXPECT_EQ(ok(place_name(doc(), 12345)), std::nullopt);
}

TEST_F(FactTest, FactTypesListByName) {
  auto types = ok(list_fact_type_rows(doc()));
  // The exact count covers the types a new tree starts with, so adding or removing one means
  // changing this number.
  ASSERT_EQ(types.size(), 65u);
  // Neighbours are compared in lower case, since ordering by raw bytes would put every capital
  // before the small letters. Equal names are allowed.
  for (std::size_t i = 1; i < types.size(); ++i)
    EXPECT_LE(core::ascii_to_lower(types[i - 1].name), core::ascii_to_lower(types[i].name));
}

}  // namespace
}  // namespace qvl::store
