// Privatize File mode: only the setting "1" switches it on; while on, the
// person, person_name and fact views mask the living, every write but the
// front end's "ui:" settings is refused with the one instruction, and a
// failure to apply it leaves nothing behind; switching off removes it all.
#include "qvl/store/people/privatize.hpp"

#include <gtest/gtest.h>

#include "history/history_fixture.hpp"
#include "qvl/store/sources/note_and_citation_edits.hpp"
#include "qvl/store/people/person_merge.hpp"

namespace qvl::store {
namespace {

using test_support::exec;
using test_support::ok;

// The three escaped bytes are the UTF-8 form of the arrow in the menu path. The tests compare the
// whole sentence, so a change of wording in the store has to be made here too.
constexpr std::string_view refusal =
    "This tree is privatized. Turn off File \xE2\x86\x92 Privatize File to make changes.";

// Four persons in two couples, chosen so that Liv is the only one without a death fact. Each
// masking rule therefore has a living row that must change and a dead one that must stay.
class PrivatizeTest : public test_support::PersonTree {
 protected:
  // Liv (born 1950, two names, a SEX fact) married Old (1800–1870); Old's
  // parents Gran and Pop (both dead) married with a marriage fact.
  void SetUp() override {
    liv = person("Liv", "Ek", core::Sex::Female);
    old = person("Old", "Ek", core::Sex::Male);
    gran = person("Gran");
    pop = person("Pop");
    // Dated facts go through the fact helper, which also refreshes the person row. That is how
    // birth_display and death_display get the values the view checks read later.
    fact(liv, "BIRT", "1950");
    // An undated fact that is not SEX, so the masked fact view has something besides the birth to
    // hide for Liv.
    fact(liv, "OCCU", std::nullopt);
    fact(old, "BIRT", "1800");
    fact(old, "DEAT", "1870");
    fact(gran, "DEAT", "1850");
    fact(pop, "DEAT", "1851");
    std::string l = std::to_string(liv);
    // Plain SQL adds these rows without a summary refresh. The second name is not preferred, so
    // Liv stays the display name and Olivia is the one the view has to drop.
    exec(doc(), "INSERT INTO fact (target_kind, target_id, tag, description) VALUES ('person', " + l +
                    ", 'SEX', 'F');"
                    "INSERT INTO person_name (person_id, kind, given, surname, preferred) VALUES (" +
                    l + ", 'alternate', 'Olivia', 'Ek', 0)");
    std::int64_t couple = family(liv, old);
    std::int64_t elders = family(gran, pop, {old});
    // One marriage fact for each couple: the one with Liv must vanish from the view, the one of
    // Gran and Pop must stay.
    for (std::int64_t c : {couple, elders})
      exec(doc(), "INSERT INTO fact (target_kind, target_id, tag, date_text) VALUES ('relationship', " +
                      std::to_string(c) + ", 'MARR', '1830')");
  }

  // SQLite lists the connection's temporary tables, views and triggers here, so a count of 0 shows
  // that the mode has left none behind.
  std::string temp_objects() { return scalar("SELECT COUNT(*) FROM sqlite_temp_master"); }

  std::int64_t liv = 0, old = 0, gran = 0, pop = 0;
};

TEST_F(PrivatizeTest, OnlyTheSettingOneSwitchesItOn) {
  for (std::string value : {"", "true", "1 ", "0"}) {
    SCOPED_TRACE(value);
    // Clears the row of the previous round, so each value is tried alone.
    exec(doc(), "DELETE FROM setting WHERE name = 'privatized'");
    // An empty value inserts no row, so that round covers a missing setting, not a blank one.
    if (!value.empty()) exec(doc(), "INSERT INTO setting (name, value) VALUES ('privatized', '" + value + "')");
    EXPECT_FALSE(ok(privatize(doc())));
    EXPECT_FALSE(is_privatized(doc()));
    EXPECT_EQ(temp_objects(), "0");
    // With the mode off the result is an empty optional, which is distinct from a set with nobody
    // in it.
    EXPECT_FALSE(ok(living_person_ids(doc())).has_value());
  }
  // The last round left a row holding 0, so an UPDATE is enough to switch the setting on.
  exec(doc(), "UPDATE setting SET value = '1' WHERE name = 'privatized'");
  EXPECT_TRUE(ok(privatized_setting(doc())));
  EXPECT_TRUE(ok(privatize(doc())));
  EXPECT_TRUE(is_privatized(doc()));
}

TEST_F(PrivatizeTest, ViewsMaskTheLivingInEveryUnqualifiedRead) {
  ok(switch_privatized(doc(), true));
  ASSERT_TRUE(is_privatized(doc()));
  EXPECT_EQ(ok(living_person_ids(doc())), (std::unordered_set<std::int64_t>{liv}));
  const std::string l = std::to_string(liv), o = std::to_string(old);
  // SQLite resolves an unqualified table name in the temp schema before main. Plain names
  // therefore read the masking views, while the main prefix reaches the stored rows, and the pairs
  // below compare the two.
  struct Check {
    std::string what, sql, value;
  } checks[] = {
      {"living birth masked",
       "SELECT birth_display IS NULL AND birth_sort IS NULL AND birth_year IS NULL "
       "FROM person WHERE id = " +
           l,
       "1"},
      {"name and sex stay", "SELECT display_name || '|' || sex FROM person WHERE id = " + l, "Liv Ek|F"},
      {"the real row keeps it", "SELECT birth_display FROM main.person WHERE id = " + l, "1950"},
      {"the dead keep their dates", "SELECT birth_display || '-' || death_display FROM person WHERE id = " + o,
       "1800-1870"},
      {"one name of the living", "SELECT group_concat(given) FROM person_name WHERE person_id = " + l, "Liv"},
      {"all names of the dead", "SELECT COUNT(*) FROM person_name WHERE person_id = " + o, "1"},
      {"only the sex fact of the living",
       "SELECT group_concat(tag) FROM fact WHERE target_kind = 'person' "
       "AND target_id = " +
           l,
       "SEX"},
      {"facts of the dead stay", "SELECT COUNT(*) FROM fact WHERE target_kind = 'person' AND target_id = " + o, "2"},
      {"only the couple without a living partner shows its facts",
       "SELECT COUNT(*) FROM fact WHERE target_kind = 'relationship'", "1"},
      {"main still has both", "SELECT COUNT(*) FROM main.fact WHERE target_kind = 'relationship'", "2"},
  };
  for (const Check& check : checks) EXPECT_EQ(scalar(check.sql), check.value) << check.what;
}

TEST_F(PrivatizeTest, EveryWriteButUiSettingsIsRefusedWithTheInstruction) {
  // Both settings must exist before the switch, because adding colour afterwards would itself be
  // refused.
  exec(doc(), "INSERT INTO setting (name, value) VALUES ('ui:zoom', '1'), ('colour', 'x')");
  // The table name contains a double quote, so it shows that the write block also covers tables
  // whose names need escaping.
  exec(doc(), "CREATE TABLE \"odd\"\"name\" (x)");
  ok(switch_privatized(doc(), true));
  const std::string l = std::to_string(liv);
  // Writes are tried through the views and through main. The two renames cross the ui: prefix in
  // both directions, so neither the old nor the new name alone may decide.
  std::string refused[] = {
      "INSERT INTO note (target_kind, target_id, text) VALUES ('person', " + l + ", 'x')",
      "UPDATE person SET sex = 'M' WHERE id = " + l,
      "UPDATE main.person SET sex = 'M' WHERE id = " + l,
      "DELETE FROM fact",
      "DELETE FROM main.fact",
      "INSERT INTO person_name (person_id, given) VALUES (" + l + ", 'x')",
      "INSERT INTO op_history (kind) VALUES ('x')",
      "INSERT INTO setting (name, value) VALUES ('colour2', 'x')",
      "UPDATE setting SET value = 'y' WHERE name = 'colour'",
      "UPDATE setting SET name = 'ui:colour' WHERE name = 'colour'",
      "UPDATE setting SET name = 'colour3' WHERE name = 'ui:zoom'",
      "DELETE FROM setting WHERE name = 'privatized'",
      "INSERT INTO \"odd\"\"name\" VALUES (1)",
  };
  for (const std::string& sql : refused) {
    auto done = doc().execute_batch(sql);
    ASSERT_FALSE(done.has_value()) << sql;
    EXPECT_EQ(format_store_error(done.error()), refusal) << sql;
  }
  // The edit functions must pass the same sentence on to the caller, not wrap it in an error of
  // their own.
  auto edit = add_note_edit(doc(), {core::TargetKind::Person, old}, "", "x", false, "plain");
  ASSERT_FALSE(edit.has_value());
  EXPECT_EQ(format_store_error(edit.error()), refusal);
  auto merged = merge_person_edit(doc(), gran, pop);
  ASSERT_FALSE(merged.has_value());
  EXPECT_EQ(format_store_error(merged.error()), refusal);
  // A merge that got part of the way could have removed Gran or Pop, so all four stored persons
  // are counted.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM main.person"), "4");
  // Insert, update and delete are each allowed for ui: names. Zoom is deleted at the end, which
  // leaves only ui:home_person for the count of 1.
  exec(doc(), "INSERT INTO setting (name, value) VALUES ('ui:home_person', '" + l +
                  "');"
                  "UPDATE setting SET value = '2' WHERE name = 'ui:zoom'; DELETE FROM setting WHERE name = 'ui:zoom'");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name LIKE 'ui:%'"), "1");
}

TEST_F(PrivatizeTest, SwitchingOffRemovesEverythingAndOnAgainRecomputes) {
  ok(switch_privatized(doc(), true));
  ok(switch_privatized(doc(), false));
  EXPECT_FALSE(is_privatized(doc()));
  EXPECT_EQ(temp_objects(), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name = 'privatized'"), "0");
  // These writes succeed only because the mode is off again. They turn Gran from dead in 1850 into
  // born in 1960 with no death.
  fact(gran, "BIRT", "1960");
  exec(doc(), "DELETE FROM fact WHERE tag = 'DEAT' AND target_id = " + std::to_string(gran));
  ok(switch_privatized(doc(), true));
  // Gran joins Liv, so the set is worked out afresh at each switch and not kept from the first
  // one.
  EXPECT_EQ(ok(living_person_ids(doc())), (std::unordered_set<std::int64_t>{liv, gran}));
}

TEST_F(PrivatizeTest, AFailedApplyLeavesNoHalfBuiltMode) {
  // A temporary table of that name keeps the fact view from being made.
  exec(doc(), "CREATE TEMP TABLE fact (x)");
  EXPECT_NE(test_support::error_text(switch_privatized(doc(), true)), "<no error>");
  EXPECT_FALSE(is_privatized(doc()));
  // The one object left is the test's own temporary table; whatever was built before the failure
  // is gone.
  EXPECT_EQ(temp_objects(), "1");
  exec(doc(), "INSERT INTO note (target_kind, target_id, text) VALUES ('person', 1, 'still writable')");
}

}  // namespace
}  // namespace qvl::store
