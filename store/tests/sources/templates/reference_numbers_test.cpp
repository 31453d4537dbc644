/*
 * Checks the automatic reference numbers of people and relationships: which records get one, when,
 * and how it is shown. Numbers are rows in auto_reference, handed out when the options are saved
 * and again at a read that finds records without one; the options only decide whether a kind is on
 * and how the number is dressed with its affix. The tests therefore compare two views, the text a
 * read returns and the rows read directly by SQL. Several depend on order, since a read may itself
 * write.
 */
#include "qvl/store/sources/templates/reference_numbers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/workspace_fixture.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::store::templates {
namespace {

using core::ReferenceOptions;
using core::RefFormat;
using core::RefScheme;
using core::TargetKind;
using test_support::error_of;

class ReferenceNumbers : public test_support::WorkspaceTree {
 protected:
  // The person ids have a gap on purpose: person 5 is the third person and gets number 3, so a
  // number cannot be mistaken for an id.
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid) VALUES (1,'g1'),(2,'g2'),(5,'g5');"
        "INSERT INTO relationship(id, person1_id, person2_id) VALUES (3,1,2),(4,1,5);");
  }

  // The first scheme is for people and the second for relationships; an empty one {} means that
  // the kind is off.
  void save(const ReferenceOptions& options) {
    auto done = store_reference_options(doc(), options);
    ASSERT_TRUE(done.has_value()) << done.error().text();
  }

  // No number is a valid answer and differs from a failed read. Both return an empty value here,
  // so the expectation is what tells them apart.
  std::optional<std::string> number(std::int64_t id, TargetKind kind = TargetKind::Person) {
    auto read = reference_number_of(doc(), id, kind);
    EXPECT_TRUE(read.has_value()) << error_of(read);
    return read.value_or(std::nullopt);
  }

  std::map<std::int64_t, std::string> numbers(TargetKind kind) {
    auto read = reference_numbers_of_kind(doc(), kind);
    EXPECT_TRUE(read.has_value()) << error_of(read);
    return read.value_or(std::map<std::int64_t, std::string>{});
  }

  //! "kind:id=number" of every stored row, in key order.
  std::string stored() {
    // Reads the table without going through the library, because a library read could hand out
    // missing numbers and hide that they were missing.
    return text(
        "SELECT COALESCE(group_concat(target_kind || ':' || target_id || '=' || number, ' '), '') "
        "FROM (SELECT * FROM auto_reference ORDER BY target_kind, target_id)");
  }
};

const RefScheme plain{true, RefFormat::Number, ""};
const RefScheme prefixed{true, RefFormat::Prefix, "P"};

// A REFN fact on a person, or a REFNU fact on a relationship, stands in for the automatic number.
// It keeps a record from being numbered, or hides the number it already has.
TEST_F(ReferenceNumbers, ManualIdFactsHideNumbersAndMissingOnesAreHandedOutAtTheNextRead) {
  // Person 2 has a manual ID before the first save and is passed over, so person 5 gets number 2
  // and not 3.
  exec("INSERT INTO fact(target_kind, target_id, tag) VALUES ('person', 2, 'REFN')");
  save({prefixed, {}});
  EXPECT_EQ(stored(), "person:1=1 person:5=2");
  EXPECT_EQ(number(1), "P1");
  EXPECT_EQ(number(2), std::nullopt);
  EXPECT_EQ(number(5), "P2");

  // Without its manual ID the never-numbered person gets the next number.
  exec("DELETE FROM fact WHERE target_id=2");
  // This read does the writing: the highest number given is 2, so the person gets 3, although its
  // id lies between the two already numbered.
  EXPECT_EQ(number(2), "P3");

  // A manual ID, even without a description, hides a number but keeps it.
  exec("INSERT INTO fact(target_kind, target_id, tag, description) VALUES ('person', 5, 'REFN', '')");
  EXPECT_EQ(number(5), std::nullopt);
  // The list leaves out person 5 altogether while its number is hidden.
  EXPECT_EQ((numbers(TargetKind::Person)), (std::map<std::int64_t, std::string>{{1, "P1"}, {2, "P3"}}));
  exec("DELETE FROM fact WHERE target_id=5");
  EXPECT_EQ(number(5), "P2");

  // A relationship tag hides nothing on a person and the person tag
  // nothing on a relationship.
  exec("INSERT INTO fact(target_kind, target_id, tag) VALUES ('person', 1, 'REFNU'), ('relationship', 3, 'REFN')");
  EXPECT_EQ(number(1), "P1");
  save({prefixed, plain});
  // Relationships are counted apart from people, so their first number is 1 again.
  EXPECT_EQ(number(3, TargetKind::Relationship), "1");
  exec("INSERT INTO fact(target_kind, target_id, tag) VALUES ('relationship', 3, 'REFNU')");
  EXPECT_EQ(number(3, TargetKind::Relationship), std::nullopt);
  // Relationship 4 has kept the 2 it got at the save; hiding the number of 3 does not move it up.
  EXPECT_EQ(number(4, TargetKind::Relationship), "2");
}

TEST_F(ReferenceNumbers, NewRecordsAreNumberedLazilyAboveEveryNumberGivenBefore) {
  save({plain, {}});
  // Added after the save and before a read, so the rows below do not have this person yet.
  exec("INSERT INTO person(id, guid) VALUES (7,'g7')");
  EXPECT_EQ(stored(), "person:1=1 person:2=2 person:5=3");

  // Deleted records keep their rows, so their numbers are never reused.
  exec("DELETE FROM person WHERE id=5; INSERT INTO person(id, guid) VALUES (6,'g6')");
  // One read numbers both newcomers, in order of id and not of insertion: 6 gets 4 and 7 gets 5.
  // The highest earlier number is the 3 of the deleted person, who is still listed.
  EXPECT_EQ((numbers(TargetKind::Person)),
            (std::map<std::int64_t, std::string>{{1, "1"}, {2, "2"}, {5, "3"}, {6, "4"}, {7, "5"}}));
  EXPECT_EQ(number(5), "3");
  // Relationships are off: nothing is shown and nothing written for them.
  EXPECT_EQ(number(3, TargetKind::Relationship), std::nullopt);
  EXPECT_TRUE(numbers(TargetKind::Relationship).empty());
  EXPECT_EQ(stored(), "person:1=1 person:2=2 person:5=3 person:6=4 person:7=5");
}

TEST_F(ReferenceNumbers, SwitchingAKindOffRemovesOnlyItsNumbersAndOnStartsAfresh) {
  save({plain, plain});
  // The deleted person's row stays for now; it goes when the kind is switched off below.
  exec("DELETE FROM person WHERE id=1");
  EXPECT_EQ(stored(), "person:1=1 person:2=2 person:5=3 relationship:3=1 relationship:4=2");
  save({{}, plain});
  EXPECT_EQ(stored(), "relationship:3=1 relationship:4=2");
  EXPECT_EQ(number(2), std::nullopt);
  // The old rows are gone, so counting starts again at 1 over the people left: 2 gets 1 and 5 gets
  // 2. Relationships stayed on throughout and keep their numbers.
  save({plain, plain});
  EXPECT_EQ(stored(), "person:2=1 person:5=2 relationship:3=1 relationship:4=2");
  // Saving the options is not a step of the history.
  EXPECT_EQ(undo_depth(), 0);
  EXPECT_EQ(text("SELECT value FROM setting WHERE name='references'"),
            R"({"individual":{"enabled":true,"format":"number","affix":""},)"
            R"("relationship":{"enabled":true,"format":"number","affix":""}})");
}

// A number is stored bare and its affix is added on reading, so a change of format needs no
// renumbering.
TEST_F(ReferenceNumbers, TheFormChangesTheTextsAndNoNumber) {
  save({plain, {}});
  const std::string before = stored();
  struct Case {
    RefScheme scheme;
    const char* text;
  };
  // All cases show person 5, whose stored number is 3. The Number format ignores an affix even if
  // one is set, and a space inside an affix is kept.
  const std::vector<Case> cases = {
      {{true, RefFormat::Prefix, "P"}, "P3"},
      {{true, RefFormat::Suffix, "P"}, "3P"},
      {{true, RefFormat::Number, "P"}, "3"},
      {{true, RefFormat::Suffix, " x"}, "3 x"},
  };
  for (const auto& c : cases) {
    save({c.scheme, {}});
    EXPECT_EQ(number(5), c.text);
    EXPECT_EQ(stored(), before);
  }
}

// Options that cannot be read count as switched off, but unlike a real switch-off they must not
// delete the numbers.
TEST_F(ReferenceNumbers, UnreadableStoredOptionsShowNothingAndKeepTheNumbers) {
  save({plain, plain});
  const std::string before = stored();
  struct Case {
    const char* value;  // nullptr: the value is NULL
    bool persons_shown;
  };
  // The refused texts have a wrongly cased format, something after the closing brace, or a
  // repeated member. The last one is readable: a format may also be an object whose single key
  // names the variant with null as its content.
  const std::vector<Case> cases = {
      {"not json", false},
      {R"({"individual":{"enabled":true,"format":"Number"}})", false},
      {R"({"individual":{"enabled":true}} x)", false},
      {R"({"individual":{"enabled":true},"individual":{"enabled":true}})", false},
      {nullptr, false},
      {R"({"individual":{"enabled":true,"format":{"prefix":null},"affix":"#"}})", true},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM setting WHERE name='references'");
    // The value is bound as a parameter, which allows a NULL and spares the JSON from quoting.
    auto written = execute_sql(doc(), "INSERT INTO setting(name, value) VALUES ('references', ?1)",
                               {c.value ? SqlParam(c.value) : SqlParam()});
    ASSERT_TRUE(written.has_value()) << error_of(written);
    auto options = reference_options_of(doc());
    ASSERT_TRUE(options.has_value()) << error_of(options);
    EXPECT_EQ(options->individual.enabled, c.persons_shown) << (c.value ? c.value : "NULL");
    // Relationships are never on here: a missing scheme is the default one.
    EXPECT_EQ(number(3, TargetKind::Relationship), std::nullopt);
    EXPECT_EQ(number(1).has_value(), c.persons_shown);
    // Neither the reads nor the unreadable options may have touched the rows.
    EXPECT_EQ(stored(), before);
  }
  // The last case is still in force after the loop, so the prefix "#" is put before number 2.
  EXPECT_EQ(number(2), "#2");
  exec("DELETE FROM setting WHERE name='references'");
  // The fallback has both kinds on, so a failed read could not pass for the default options.
  EXPECT_EQ(reference_options_of(doc()).value_or(ReferenceOptions{plain, plain}), ReferenceOptions{});
}

TEST_F(ReferenceNumbers, OtherKindsHaveNoNumbersAndWriteNothing) {
  save({plain, plain});
  // With the table emptied, a single number handed out for a wrong kind would show up at the end.
  exec("DELETE FROM auto_reference");
  for (TargetKind kind : {TargetKind::Place, TargetKind::Fact, TargetKind::Citation, TargetKind::NoKind}) {
    EXPECT_EQ(number(1, kind), std::nullopt);
    EXPECT_TRUE(numbers(kind).empty());
    auto assigned = assign_reference_numbers(doc(), kind);
    // Numbering a kind that has no numbers is a success that does nothing, not an error.
    EXPECT_TRUE(assigned.has_value()) << error_of(assigned);
  }
  EXPECT_EQ(stored(), "");
}

// The save would switch people off and number the relationships. The trigger stops the numbering,
// and the people's rows and the stored options must both survive.
TEST_F(ReferenceNumbers, AFailedSaveLeavesOptionsAndNumbersAsTheyWere) {
  save({plain, {}});
  const std::string setting = text("SELECT value FROM setting WHERE name='references'");
  exec(
      "CREATE TEMP TRIGGER refuse_numbers BEFORE INSERT ON main.auto_reference "
      "BEGIN SELECT RAISE(ABORT, 'no numbers'); END;");
  auto failed = store_reference_options(doc(), {{}, plain});
  EXPECT_EQ(error_of(failed), "no numbers");
  EXPECT_EQ(text("SELECT value FROM setting WHERE name='references'"), setting);
  EXPECT_EQ(stored(), "person:1=1 person:2=2 person:5=3");
  EXPECT_TRUE(doc().is_autocommit());
  // A read that must hand out a number fails with the write's error.
  exec("INSERT INTO person(id, guid) VALUES (9,'g9')");
  // Person 1 already has a number, yet the read fails: it first numbers whoever of that kind lacks
  // one, here person 9, and that insert is refused.
  EXPECT_EQ(error_of(reference_number_of(doc(), 1, TargetKind::Person)), "no numbers");
}

// Loading a person hands out numbers as a direct read does, except in a privatized tree, where
// numbers already stored are shown and no new ones are written.
TEST_F(ReferenceNumbers, ThePersonRecordCarriesItsNumberAndAPrivatizedTreeOnlyReadsThem) {
  save({prefixed, {}});
  auto first = load_person(doc(), 1);
  ASSERT_TRUE(first.has_value()) << error_of(first);
  EXPECT_EQ(first->auto_reference, "P1");

  // A person added before the mode is switched on has no number yet; the
  // privatized tree shows none instead of failing on the refused write.
  exec("INSERT INTO person(id, guid) VALUES (7,'g7')");
  auto on = switch_privatized(doc(), true);
  ASSERT_TRUE(on.has_value()) << error_of(on);
  auto unnumbered = load_person(doc(), 7);
  ASSERT_TRUE(unnumbered.has_value()) << error_of(unnumbered);
  EXPECT_EQ(unnumbered->auto_reference, std::nullopt);
  // A number given before the mode was switched on is still shown in it.
  EXPECT_EQ(number(5), "P3");

  auto off = switch_privatized(doc(), false);
  ASSERT_TRUE(off.has_value()) << error_of(off);
  // Once writing is possible again, the next read gives person 7 the number after the highest,
  // which is 3.
  EXPECT_EQ(number(7), "P4");
  EXPECT_EQ(error_of(load_person(doc(), 99)), "person not found");
}

}  // namespace
}  // namespace qvl::store::templates
