// Persons, names and the person summary columns.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/row_snapshot.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::name_of;
using test_support::ok;

class PersonTest : public test_support::PersonTree {
 protected:
  std::string summary_columns(std::int64_t id) {
    return scalar(
        "SELECT display_name || '|' || soundex || '|' || given_initial || '|' || "
        "COALESCE(birth_display,'NULL') || '|' || COALESCE(birth_sort,'NULL') || '|' || "
        "COALESCE(birth_year,'NULL') || '|' || COALESCE(death_display,'NULL') || '|' || "
        "COALESCE(death_sort,'NULL') || '|' || COALESCE(death_year,'NULL') FROM person WHERE id=" +
        std::to_string(id));
  }
  std::string fts_match(const std::string& word) {
    return scalar("SELECT group_concat(rowid) FROM person_fts WHERE person_fts MATCH '" + word + "'");
  }
};

TEST_F(PersonTest, SummaryColumnsFollowEveryChange) {
  std::int64_t anna = person("Anna", "Lund");
  EXPECT_EQ(summary_columns(anna), "Anna Lund|L530|a|NULL|NULL|NULL|NULL|NULL|NULL");

  std::int64_t birth = fact(anna, "BIRT", "ABT 1850");
  EXPECT_EQ(summary_columns(anna), "Anna Lund|L530|a|ABT 1850|0000018500101|1850|NULL|NULL|NULL");

  fact(anna, "DEAT", "  4 Dec 1920 ");
  EXPECT_EQ(summary_columns(anna), "Anna Lund|L530|a|ABT 1850|0000018500101|1850|4 Dec 1920|0000019201204|1920");

  // A rewritten birth date reaches the summary through the fact edit's refresh.
  FactInput edit;
  edit.owner = {core::TargetKind::Person, anna};
  edit.tag = "BIRT";
  edit.date_text = "44 BC";
  ok(update_fact_row(doc(), birth, edit));
  ok(reassert_preferred_fact(doc(), edit.owner, birth));
  EXPECT_EQ(summary_columns(anna), "Anna Lund|L530|a|44 BC|1000000440101|44|4 Dec 1920|0000019201204|1920");

  // Saving the person with a new name and sex refreshes name, key and initial.
  PersonInput renamed;
  renamed.names.push_back(name_of("Berit", "Strauß"));
  renamed.sex = core::Sex::Female;
  ok(update_person_flags(doc(), anna, renamed));
  EXPECT_EQ(summary_columns(anna), "Berit Strauß|S362|b|44 BC|1000000440101|44|4 Dec 1920|0000019201204|1920");
  EXPECT_EQ(ok(get_person_summary(doc(), anna)).sex, core::Sex::Female);
}

TEST_F(PersonTest, FullTextIndexFollowsRenames) {
  std::int64_t anna = person("Anna", "Lund");
  person("Joan", "Berg");
  EXPECT_EQ(fts_match("Anna"), std::to_string(anna));

  PersonInput renamed;
  renamed.names.push_back(name_of("Berit", "Lund"));
  ok(update_person_flags(doc(), anna, renamed));
  EXPECT_EQ(fts_match("Anna"), "NULL");
  EXPECT_EQ(fts_match("Berit"), std::to_string(anna));
  EXPECT_EQ(fts_match("Lund"), std::to_string(anna));
}

TEST_F(PersonTest, OnlyPreferredBirthAndDeathCount) {
  std::int64_t id = person("Per", "Holm");
  fact(id, "CHR", "1 Jan 1800");
  fact(id, "BIRT", "1801", /*preferred=*/false);
  EXPECT_EQ(summary_columns(id), "Per Holm|H450|p|NULL|NULL|NULL|NULL|NULL|NULL");

  // Two preferred births written past the fact writer: the lower id wins.
  std::int64_t first = fact(id, "BIRT", "1802");
  ok(execute_sql(doc(),
                 "INSERT INTO fact(target_kind, target_id, tag, date_text, date_sort1, preferred) "
                 "VALUES('person', ?1, 'BIRT', '1803', '0000018030101', 1)",
                 {id}));
  ok(refresh_person_summary(doc(), id));
  EXPECT_EQ(scalar("SELECT birth_display FROM person WHERE id=" + std::to_string(id)), "1802");

  // A preferred birth without a date clears the birth columns.
  ok(execute_sql(doc(), "UPDATE fact SET date_text=NULL, date_sort1=NULL WHERE id=?1", {first}));
  ok(refresh_person_summary(doc(), id));
  EXPECT_EQ(summary_columns(id), "Per Holm|H450|p|NULL|NULL|NULL|NULL|NULL|NULL");
}

TEST_F(PersonTest, DisplayNameAndInitialFromTheBestName) {
  struct Case {
    core::PersonName name;
    std::string display, soundex, initial;
  };
  core::PersonName bud;
  bud.nickname = "Bud";
  core::PersonName titled = name_of("John", "");
  titled.prefix = "Mr";
  titled.suffix = "Jr";
  const Case cases[] = {
      {bud, "Bud", "", ""},
      {titled, "Mr John Jr", "", "j"},
      {name_of("Émile", "Ashcraft"), "Émile Ashcraft", "A261", "é"},
      {name_of(" Eva", "Pfister"), " Eva Pfister", "P236", " "},
  };
  for (const Case& c : cases) {
    PersonInput input;
    input.names.push_back(c.name);
    std::int64_t id = ok(insert_person(doc(), input));
    ok(refresh_person_summary(doc(), id));
    EXPECT_EQ(scalar("SELECT display_name || '|' || soundex || '|' || given_initial FROM person WHERE id=" +
                     std::to_string(id)),
              c.display + "|" + c.soundex + "|" + c.initial);
  }

  // A preferred primary name beats an earlier alternate one; no names at all
  // leave every name column empty.
  PersonInput input;
  core::PersonName alternate = name_of("Alt", "Other", false);
  alternate.kind = core::NameKind::Alternate;
  input.names = {alternate, name_of("Main", "Name")};
  std::int64_t id = ok(insert_person(doc(), input));
  ok(refresh_person_summary(doc(), id));
  EXPECT_EQ(ok(get_person_summary(doc(), id)).display_name, "Main Name");

  std::int64_t nameless = ok(insert_person(doc(), PersonInput{}));
  ok(refresh_person_summary(doc(), nameless));
  EXPECT_EQ(scalar("SELECT display_name || '|' || soundex || '|' || given_initial || '|' || "
                   "(SELECT COUNT(*) FROM person_name WHERE person_id=" +
                   std::to_string(nameless) + ") FROM person WHERE id=" + std::to_string(nameless)),
            "|||0");
}

TEST_F(PersonTest, WritingNamesKeepsLimitsIdsAndOnePreferred) {
  std::int64_t id = person("First", "Name");
  std::string ids_sql =
      "SELECT group_concat(id || ':' || COALESCE(given,'') || ':' || preferred, ' ') FROM "
      "(SELECT * FROM person_name WHERE person_id=" +
      std::to_string(id) + " ORDER BY id)";

  // 40 names: the first 32 places count, the blank one among them uses one up.
  std::vector<core::PersonName> many;
  for (int i = 0; i < 40; ++i) many.push_back(name_of(i == 3 ? "" : "N" + std::to_string(i), "", false));
  ok(write_person_names(doc(), id, many));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person_name WHERE person_id=" + std::to_string(id)), "31");
  EXPECT_EQ(scalar("SELECT given FROM person_name WHERE person_id=" + std::to_string(id) + " ORDER BY id DESC"), "N31");

  // None preferred: the lowest-id primary name is made preferred; with only
  // alternate names, the lowest-id one.
  core::PersonName alt1 = name_of("A1", "", false), alt2 = name_of("A2", "", false);
  alt1.kind = alt2.kind = core::NameKind::Alternate;
  ok(write_person_names(doc(), id, {alt1, name_of("P1", "", false), name_of("P2", "", false)}));
  EXPECT_EQ(scalar("SELECT given FROM person_name WHERE person_id=" + std::to_string(id) + " AND preferred=1"), "P1");
  ok(write_person_names(doc(), id, {alt1, alt2}));
  EXPECT_EQ(scalar("SELECT given FROM person_name WHERE person_id=" + std::to_string(id) + " AND preferred=1"), "A1");

  // An id of this person is kept once; a repeat and a foreign id get new ids.
  std::int64_t kept = std::stoll(scalar("SELECT MIN(id) FROM person_name WHERE person_id=" + std::to_string(id)));
  std::int64_t other = person("Other", "Person");
  std::int64_t foreign = std::stoll(scalar("SELECT id FROM person_name WHERE person_id=" + std::to_string(other)));
  core::PersonName a = name_of("Kept", ""), b = name_of("Repeat", "", false), c = name_of("Foreign", "", false);
  a.id = kept;
  b.id = kept;
  c.id = foreign;
  ok(write_person_names(doc(), id, {a, b, c}));
  EXPECT_EQ(scalar("SELECT id FROM person_name WHERE given='Kept'"), std::to_string(kept));
  EXPECT_NE(scalar("SELECT id FROM person_name WHERE given='Repeat'"), std::to_string(kept));
  EXPECT_NE(scalar("SELECT id FROM person_name WHERE given='Foreign'"), std::to_string(foreign));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person_name WHERE person_id=" + std::to_string(other)), "1");
}

TEST_F(PersonTest, MissingPersonsAreReported) {
  std::int64_t id = person("Gone", "Away");
  ok(execute_sql(doc(), "DELETE FROM person WHERE id=?1", {id}));
  PersonInput input;
  input.names.push_back(name_of("New", "Name"));
  EXPECT_EQ(error_text(update_person_flags(doc(), id, input)), "person not found");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person_name WHERE person_id=" + std::to_string(id)), "0");
  EXPECT_EQ(error_text(get_person_summary(doc(), id)), "person not found");
  EXPECT_FALSE(ok(person_exists(doc(), id)));
  ok(refresh_person_summary(doc(), id));  // no row: nothing to do, no error
}

TEST(SortKeyYear, ReadsTheYearField) {
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"0000018500101", 1850},         {"1000000440101", 44},   {"000001850", 1850},
      {"00001850", std::nullopt},      {"0+00018500101", 1850}, {"0-0001850", -1850},
      {"0000x18500101", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [key, year] : cases) EXPECT_EQ(sort_key_year(key), year) << key;
}

TEST_F(PersonTest, NewPersonsGetDistinctVersionFourGuids) {
  std::int64_t a = person("A");
  std::int64_t b = person("B");
  std::string guid_a = scalar("SELECT guid FROM person WHERE id=" + std::to_string(a));
  EXPECT_NE(guid_a, scalar("SELECT guid FROM person WHERE id=" + std::to_string(b)));
  ASSERT_EQ(guid_a.size(), 36u);
  EXPECT_EQ(guid_a[14], '4');
  EXPECT_EQ(scalar("SELECT detail FROM change_log WHERE entity='person' AND entity_id=" + std::to_string(a)), guid_a);
}

namespace batch {

// What a person creation writes in the person, name, fact, place and
// change-log tables and the AUTOINCREMENT counters, one line per row. What
// differs by chance or by the clock is made equal: a guid, and the
// change-log detail that repeats it, become "guid of <id>"; stamps are left
// out. The full-text index is compared by its terms (its own pages depend on
// the order of writes) after SQLite's check of the index against the rows.
std::string creation_dump(TreeDocument& doc) {
  std::string out;
  std::map<std::string, std::string> guid_of;
  for (const char* table : {"person", "person_name", "fact", "place", "change_log"}) {
    for (RowObject& row : ok(rows_as_json(doc, table, "1 ORDER BY id", {}))) {
      if (row.contains("guid")) {
        guid_of[row["guid"].get<std::string>()] = "guid of " + row["id"].dump();
        row["guid"] = guid_of[row["guid"].get<std::string>()];
      }
      if (row.contains("detail") && row["detail"].is_string() && guid_of.contains(row["detail"].get<std::string>()))
        row["detail"] = guid_of[row["detail"].get<std::string>()];
      for (const char* stamp : {"created_at", "updated_at", "ts"}) row.erase(stamp);
      out += std::string(table) + " " + row.dump() + "\n";
    }
  }
  for (RowObject& row : ok(rows_as_json(doc, "sqlite_sequence", "1 ORDER BY name", {})))
    out += "sqlite_sequence " + row.dump() + "\n";
  EXPECT_TRUE(
      doc.execute_batch("INSERT INTO person_fts(person_fts, rank) VALUES('integrity-check', 1);"
                        "CREATE VIRTUAL TABLE temp.fts_terms USING fts5vocab(main, person_fts, instance)"))
      << "full-text index";
  for (RowObject& row : ok(rows_as_json(doc, "fts_terms", "1 ORDER BY term, doc, col, offset", {})))
    out += "person_fts " + row.dump() + "\n";
  return out;
}

core::PersonName named(std::optional<std::string> given, std::optional<std::string> surname, bool preferred,
                       core::NameKind kind = core::NameKind::Primary) {
  core::PersonName name;
  name.given = std::move(given);
  name.surname = std::move(surname);
  name.preferred = preferred;
  name.kind = kind;
  return name;
}

FactInput fact_of(std::string tag, std::optional<std::string> date, bool preferred,
                  std::optional<std::string> place = std::nullopt) {
  FactInput fact;
  fact.tag = std::move(tag);
  fact.date_text = std::move(date);
  fact.preferred = preferred;
  fact.place = std::move(place);
  return fact;
}

// Persons that exercise every rule of the creation, then enough plain ones
// to fill a whole group of rows.
std::vector<NewPersonRecord> sample_records() {
  std::vector<NewPersonRecord> records(5);
  records[0].person.names = {named("Anna", "Lund", true)};
  records[0].facts = {fact_of("BIRT", "  ABT 1850 ", true, "Uppsala"), fact_of("DEAT", "4 Dec 1920", true)};
  // No preferred name: the first primary one stands in; the last preferred
  // birth wins, a later unpreferred one changes nothing.
  records[1].person.names = {named("Bo", "Ek", false, core::NameKind::Alternate), named("Carl", "Berg", false),
                             named("Cecil", "Berg", false)};
  records[1].facts = {fact_of("BIRT", "1800", true), fact_of("BIRT", "1801", true), fact_of("BIRT", "1802", false),
                      fact_of("OCCU", std::nullopt, false)};
  records[1].facts.back().description = "Smith";
  records[1].person.sex = core::Sex::Male;
  // No name at all; a blank death date; the same place again.
  records[2].facts = {fact_of("DEAT", "   ", true, "Uppsala")};
  // A blank name is not stored; a nickname alone names the person.
  core::PersonName nick;
  nick.nickname = "Lillen";
  nick.preferred = true;
  records[3].person.names = {named(std::nullopt, std::nullopt, false), nick};
  records[3].person.sex = core::Sex::Female;
  records[3].person.is_private = true;
  // More names than are kept, all alternates and none preferred.
  for (int i = 0; i < 33; ++i)
    records[4].person.names.push_back(named("Given" + std::to_string(i), "Öberg", false, core::NameKind::Alternate));
  for (int i = 0; i < 255; ++i) {
    NewPersonRecord record;
    record.person.names = {named(i % 3 ? "Eva" : "Åsa", "Holm" + std::to_string(i % 7), true)};
    record.facts = {fact_of("BIRT", std::to_string(1 + i % 28) + " Mar " + std::to_string(1700 + i), true)};
    records.push_back(std::move(record));
  }
  return records;
}

TEST(PersonBatch, WritesExactlyTheRowsOfOneByOneCreation) {
  std::vector<NewPersonRecord> records = sample_records();

  auto opened_single = open_connection(":memory:");
  auto opened_batch = open_connection(":memory:");
  ASSERT_TRUE(opened_single && opened_batch);
  TreeDocument& single = *opened_single;
  TreeDocument& batch = *opened_batch;
  std::vector<CreatedPerson> expected;
  for (const NewPersonRecord& record : records) {
    CreatedPerson created{ok(insert_person(single, record.person)), {}};
    for (FactInput fact : record.facts) {
      fact.owner = {core::TargetKind::Person, created.id};
      created.fact_ids.push_back(ok(insert_fact(single, fact)));
    }
    ok(refresh_person_summary(single, created.id));
    expected.push_back(std::move(created));
  }

  std::vector<CreatedPerson> created = ok(insert_persons_with_facts(batch, records));

  ASSERT_EQ(created.size(), expected.size());
  for (std::size_t i = 0; i < created.size(); ++i) {
    EXPECT_EQ(created[i].id, expected[i].id) << i;
    EXPECT_EQ(created[i].fact_ids, expected[i].fact_ids) << i;
  }
  std::string dump = creation_dump(batch);
  EXPECT_EQ(dump, creation_dump(single));
  EXPECT_NE(dump.find("\"display_name\":\"Carl Berg\""), std::string::npos);

  // A second call goes on from the ids the first one left, and an empty
  // one writes nothing.
  const std::vector<NewPersonRecord> more(records.begin(), records.begin() + 2);
  std::vector<CreatedPerson> next = ok(insert_persons_with_facts(batch, more));
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].id, expected.back().id + 1);
  EXPECT_EQ(next[0].fact_ids.front(), expected.back().fact_ids.back() + 1);
  EXPECT_TRUE(ok(insert_persons_with_facts(batch, {})).empty());
}

}  // namespace batch

}  // namespace
}  // namespace qvl::store
