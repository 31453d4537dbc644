// Persons, names and the person summary columns.
#include <gtest/gtest.h>

#include "person_tree_fixture.hpp"
#include "qvl/store/person.hpp"

namespace qvl::store {
namespace {

using testing::error_text;
using testing::name_of;
using testing::ok;

// Creates persons, names and facts through the store's functions and reads the rows they leave as
// plain SQL text. A refresh derives the name, birth and death columns of the person row from
// person_name and fact, and the helpers turn that row or the full-text index into one string to
// compare. update_person_flags brings the summary up to date itself; raw SQL changes and a bare
// insert_person are followed by refresh_person_summary before the columns are read.
class PersonTest : public testing::PersonTree {
 protected:
  // One NULL operand makes a whole SQL || chain NULL, so the birth and death columns are turned
  // into the word NULL first. The three name columns go in bare because without names they are
  // empty text.
  std::string summary_columns(std::int64_t id) {
    return scalar("SELECT display_name || '|' || soundex || '|' || given_initial || '|' || "
                  "COALESCE(birth_display,'NULL') || '|' || COALESCE(birth_sort,'NULL') || '|' || "
                  "COALESCE(birth_year,'NULL') || '|' || COALESCE(death_display,'NULL') || '|' || "
                  "COALESCE(death_sort,'NULL') || '|' || COALESCE(death_year,'NULL') FROM person WHERE id=" +
                  std::to_string(id));
  }
  // MATCH is given the table, so a hit in any indexed column counts. The rowids are person ids;
  // with no hit group_concat yields NULL, which callers see as the text "NULL".
  std::string fts_match(const std::string& word) {
    return scalar("SELECT group_concat(rowid) FROM person_fts WHERE person_fts MATCH '" + word + "'");
  }
};

TEST_F(PersonTest, SummaryColumnsFollowEveryChange) {
  std::int64_t anna = person("Anna", "Lund");
  EXPECT_EQ(summary_columns(anna), "Anna Lund|L530|a|NULL|NULL|NULL|NULL|NULL|NULL");

  std::int64_t birth = fact(anna, "BIRT", "ABT 1850");
  // A date without month and day sorts as 1 January, hence the closing 0101; the display text
  // keeps the qualifier ABT.
  EXPECT_EQ(summary_columns(anna), "Anna Lund|L530|a|ABT 1850|0000018500101|1850|NULL|NULL|NULL");

  fact(anna, "DEAT", "  4 Dec 1920 ");
  EXPECT_EQ(summary_columns(anna),
            "Anna Lund|L530|a|ABT 1850|0000018500101|1850|4 Dec 1920|0000019201204|1920");

  // A rewritten birth date reaches the summary through the fact edit's refresh.
  FactInput edit;
  edit.owner = {core::TargetKind::Person, anna};
  edit.tag = "BIRT";
  edit.date_text = "44 BC";
  ok(update_fact_row(doc(), birth, edit));
  ok(reassert_preferred_fact(doc(), edit.owner, birth));
  // The key of a BC year starts with 1 instead of 0. That digit is not part of the year, so
  // birth_year is a plain 44 without a sign.
  EXPECT_EQ(summary_columns(anna),
            "Anna Lund|L530|a|44 BC|1000000440101|44|4 Dec 1920|0000019201204|1920");

  // Saving the person with a new name and sex refreshes name, key and initial.
  PersonInput renamed;
  renamed.names.push_back(name_of("Berit", "Strauß"));
  renamed.sex = core::Sex::Female;
  ok(update_person_flags(doc(), anna, renamed));
  // In Strauß t is 3, r is 6 and ß counts like s, 2, which gives S362; dropping ß would give S360.
  EXPECT_EQ(summary_columns(anna),
            "Berit Strauß|S362|b|44 BC|1000000440101|44|4 Dec 1920|0000019201204|1920");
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
  // A christening does not stand in for a birth, nor does a BIRT fact that is not preferred, so
  // two dated facts leave these columns NULL.
  EXPECT_EQ(summary_columns(id), "Per Holm|H450|p|NULL|NULL|NULL|NULL|NULL|NULL");

  // Two preferred births written past the fact writer: the lower id wins.
  std::int64_t first = fact(id, "BIRT", "1802");
  ok(execute_sql(doc(), "INSERT INTO fact(target_kind, target_id, tag, date_text, date_sort1, preferred) "
                        "VALUES('person', ?1, 'BIRT', '1803', '0000018030101', 1)", {id}));
  ok(refresh_person_summary(doc(), id));
  EXPECT_EQ(scalar("SELECT birth_display FROM person WHERE id=" + std::to_string(id)), "1802");

  // A preferred birth without a date clears the birth columns.
  ok(execute_sql(doc(), "UPDATE fact SET date_text=NULL, date_sort1=NULL WHERE id=?1", {first}));
  // The 1803 birth is still preferred and dated, yet it does not step in: the preferred fact with
  // the lowest id is chosen first and its date is read afterwards. The UPDATE bypasses the fact
  // functions, so the refresh is called by hand.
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
  // Empty parts are skipped when a name is joined, and the sound key needs a surname. Ashcraft is
  // A261 because s and c, both 2, count once across the h; in Pfister the f shares the code of P
  // and is dropped, giving P236. The initial is the first whole character in lower case, é and not
  // one byte of it, and a leading space is kept.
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
                   "(SELECT COUNT(*) FROM person_name WHERE person_id=" + std::to_string(nameless) +
                   ") FROM person WHERE id=" + std::to_string(nameless)),
            "|||0");
}

TEST_F(PersonTest, WritingNamesKeepsLimitsIdsAndOnePreferred) {
  std::int64_t id = person("First", "Name");
  std::string ids_sql = "SELECT group_concat(id || ':' || COALESCE(given,'') || ':' || preferred, ' ') FROM "
                        "(SELECT * FROM person_name WHERE person_id=" + std::to_string(id) + " ORDER BY id)";

  // 40 names: the first 32 places count, the blank one among them uses one up.
  std::vector<core::PersonName> many;
  for (int i = 0; i < 40; ++i) many.push_back(name_of(i == 3 ? "" : "N" + std::to_string(i), "", false));
  // The call replaces the whole set: N0 to N31 without the blank N3 makes 31 rows, and the earlier
  // First Name is gone.
  ok(write_person_names(doc(), id, many));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person_name WHERE person_id=" + std::to_string(id)), "31");
  EXPECT_EQ(scalar("SELECT given FROM person_name WHERE person_id=" + std::to_string(id) + " ORDER BY id DESC"),
            "N31");

  // None preferred: the lowest-id primary name is made preferred; with only
  // alternate names, the lowest-id one.
  core::PersonName alt1 = name_of("A1", "", false), alt2 = name_of("A2", "", false);
  alt1.kind = alt2.kind = core::NameKind::Alternate;
  // The alternate stands first in the list, so P1 winning shows that the kind is weighed before
  // the order.
  ok(write_person_names(doc(), id, {alt1, name_of("P1", "", false), name_of("P2", "", false)}));
  EXPECT_EQ(scalar("SELECT given FROM person_name WHERE person_id=" + std::to_string(id) + " AND preferred=1"),
            "P1");
  ok(write_person_names(doc(), id, {alt1, alt2}));
  EXPECT_EQ(scalar("SELECT given FROM person_name WHERE person_id=" + std::to_string(id) + " AND preferred=1"),
            "A1");

  // An id of this person is kept once; a repeat and a foreign id get new ids.
  std::int64_t kept = std::stoll(scalar("SELECT MIN(id) FROM person_name WHERE person_id=" + std::to_string(id)));
  std::int64_t other = person("Other", "Person");
  std::int64_t foreign = std::stoll(scalar("SELECT id FROM person_name WHERE person_id=" + std::to_string(other)));
  core::PersonName a = name_of("Kept", ""), b = name_of("Repeat", "", false), c = name_of("Foreign", "", false);
  a.id = kept;
  b.id = kept;
  c.id = foreign;
  // Kept comes first and claims the id, so Repeat has to take another. Reusing the foreign id
  // would disturb the other person's name, whose single row is counted below.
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
  // A refused update must leave no name row under an id that no longer has a person.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person_name WHERE person_id=" + std::to_string(id)), "0");
  EXPECT_EQ(error_text(get_person_summary(doc(), id)), "person not found");
  EXPECT_FALSE(ok(person_exists(doc(), id)));
  ok(refresh_person_summary(doc(), id));  // no row: nothing to do, no error
}

// The year is the eight characters after the first one, read as a signed number. In 1000000440101
// they are 00000044, so 44. The key 000001850 has just the nine characters needed, while 00001850
// is one short and gives no year. A letter inside the field also gives none.
TEST(SortKeyYear, ReadsTheYearField) {
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"0000018500101", 1850}, {"1000000440101", 44}, {"000001850", 1850}, {"00001850", std::nullopt},
      {"0+00018500101", 1850}, {"0-0001850", -1850}, {"0000x18500101", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [key, year] : cases) EXPECT_EQ(sort_key_year(key), year) << key;
}

TEST_F(PersonTest, NewPersonsGetDistinctVersionFourGuids) {
  std::int64_t a = person("A");
  std::int64_t b = person("B");
  std::string guid_a = scalar("SELECT guid FROM person WHERE id=" + std::to_string(a));
  EXPECT_NE(guid_a, scalar("SELECT guid FROM person WHERE id=" + std::to_string(b)));
  // The length is asserted first because the next line indexes into the text. The version digit
  // follows 8 + 1 + 4 + 1 characters, at index 14.
  ASSERT_EQ(guid_a.size(), 36u);
  EXPECT_EQ(guid_a[14], '4');
  EXPECT_EQ(scalar("SELECT detail FROM change_log WHERE entity='person' AND entity_id=" + std::to_string(a)),
            guid_a);
}

}  // namespace
}  // namespace qvl::store
