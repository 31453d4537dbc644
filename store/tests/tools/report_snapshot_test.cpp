/*
 * Checks that a report snapshot, which gathers people, couples, fact citations and preferred
 * parents in one go, holds the same records as the single reads of the store. Most tests call
 * build_family first, which fills the store and the id fields, and then take a snapshot and
 * compare it field by field or as JSON text. Settings such as privatizing or reference numbers are
 * stored in the document before the snapshot, since the builder receives nothing else. The masking
 * test works on the table of person details directly, with a set of living persons chosen by hand.
 */
#include "qvl/store/tools/report_snapshot.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/sources/templates/reference_numbers.hpp"

namespace qvl::store::tools {
namespace {

using test_support::name_of;
using test_support::ok;
using test_support::PersonTree;

// Comparing the written JSON covers each field the writer puts out without needing operator== on
// the type, and a mismatch prints as readable text.
std::string json_of(const auto& value) {
  json::Writer writer;
  writer.value(value);
  return writer.take();
}

class ReportSnapshotTest : public PersonTree {
 protected:
  // A failed build is reported here and an empty snapshot is returned, so callers assert the list
  // sizes before they index into the lists.
  ReportSnapshot snapshot() {
    auto built = build_report_snapshot(doc());
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
    return built ? std::move(*built) : ReportSnapshot{};
  }

  // ASSERT_TRUE leaves only this function, not the test that called it. It also needs a void
  // return type, which is why nothing is handed back.
  void exec(const std::string& sql) {
    auto done = doc().execute_batch(sql);
    ASSERT_TRUE(done.has_value()) << done.error().text() << " in: " << sql;
  }

  // Ann and Bob with their son Cy, Bob's second couple without a partner,
  // a marriage fact with two citations (one of a source that is gone) and
  // Cy preferred in both couples.
  void build_family() {
    // The people are inserted in this order into an empty tree and get the ids 1, 2 and 3. The
    // literal person 1 in the SQL below and the i + 1 in the comparison loop rely on that.
    ann = person("Ann", "Lee", core::Sex::Female);
    bob = person("Bob", "Lee", core::Sex::Male);
    cy = person("Cy", "Lee", core::Sex::Male);
    fact(ann, "BIRT", "1990");
    couple = family(bob, ann, {cy});
    single = family(bob, std::nullopt);
    FactInput marriage;
    marriage.owner = {core::TargetKind::Relationship, couple};
    marriage.tag = "MARR";
    marriage.date_text = "2015";
    marriage_fact = ok(insert_fact(doc(), marriage));
    exec(
        "PRAGMA foreign_keys = OFF;"
        "INSERT INTO master_source(id, title) VALUES (1, 'Parish book');"
        "INSERT INTO citation(id, master_source_id, page_number) VALUES (1, 1, 'f. 3'), (2, 99, NULL);"
        "INSERT INTO citation_link(citation_id, target_kind, target_id, certainty) VALUES "
        "(2, 'fact', " +
        std::to_string(marriage_fact) + ", 3), (1, 'fact', " + std::to_string(marriage_fact) +
        ", 1), (1, 'person', 1, 0);"
        "PRAGMA foreign_keys = ON;"
        "INSERT INTO child_link(child_id, relationship_id, preferred) VALUES (" +
        std::to_string(cy) + ", " + std::to_string(single) +
        ", 1);"
        "UPDATE child_link SET preferred = 1;");
  }

  // All zero until build_family has run, so a test that uses them has to call it first.
  std::int64_t ann = 0, bob = 0, cy = 0, couple = 0, single = 0, marriage_fact = 0;
};

TEST_F(ReportSnapshotTest, AnEmptyTreeGivesFourEmptyLists) {
  EXPECT_EQ(json_of(snapshot()), R"({"people":[],"couples":[],"citations":[],"preferred_parents":[]})");
}

TEST_F(ReportSnapshotTest, PeopleCouplesCitationsAndPreferredParents) {
  build_family();
  const ReportSnapshot taken = snapshot();

  ASSERT_EQ(taken.people.size(), 3u);
  // Each row of the table must match what the single-person read gives for the same id, and the
  // rows come in id order.
  for (std::size_t i = 0; i < 3; ++i) {
    PersonDetail expected = ok(load_person_detail(doc(), static_cast<std::int64_t>(i + 1), true));
    EXPECT_EQ(json_of(taken.people.detail(i)), json_of(expected)) << i;
  }

  ASSERT_EQ(taken.couples.size(), 2u);
  // The facts are passed as an empty list, so this text is about the couple's own fields. The
  // missing partner is written as null rather than dropped.
  EXPECT_EQ(json_of(SnapshotCouple{taken.couples[1].id,
                                   taken.couples[1].person1_id,
                                   taken.couples[1].person2_id,
                                   taken.couples[1].status,
                                   taken.couples[1].nature,
                                   taken.couples[1].is_private,
                                   {},
                                   taken.couples[1].auto_reference}),
            R"({"id":)" + std::to_string(single) + R"(,"person1_id":)" + std::to_string(bob) +
                R"(,"person2_id":null,"status":"","nature":"","private":false,"facts":[],"auto_reference":null})");
  // The couple's facts must equal those of the separate read for the same target.
  EXPECT_EQ(json_of(taken.couples[0].facts),
            json_of(ok(facts_of_target(doc(), {core::TargetKind::Relationship, couple}))));
  ASSERT_EQ(taken.couples[0].facts.size(), 1u);

  // The citation of the missing source keeps its row, with a null source and page. The link to a
  // person is absent, because only citations of facts belong in this list.
  const std::vector<FactSourceRow> citations = {{marriage_fact, "Parish book", "f. 3", 1},
                                                {marriage_fact, std::nullopt, std::nullopt, 3}};
  EXPECT_EQ(taken.citations, citations);
  EXPECT_EQ(json_of(citations[1]),
            R"({"fact_id":)" + std::to_string(marriage_fact) + R"(,"source":null,"page":null,"certainty":3})");

  // Preferred is not unique per child: Cy is marked in both couples and gives two entries.
  const std::vector<SnapshotChildLink> preferred = {{cy, couple}, {cy, single}};
  EXPECT_EQ(taken.preferred_parents, preferred);
  EXPECT_EQ(json_of(preferred[0]),
            R"({"child_id":)" + std::to_string(cy) + R"(,"relationship_id":)" + std::to_string(couple) + "}");
}

TEST_F(ReportSnapshotTest, AutomaticReferenceNumbersExceptWhereAnIdFactHidesThem) {
  build_family();
  // Just the presence of the tag matters here: the fact has no date, and the couple's REFNU fact
  // below has no content either.
  fact(bob, "REFN", std::nullopt);
  FactInput refnu;
  refnu.owner = {core::TargetKind::Relationship, single};
  refnu.tag = "REFNU";
  ok(insert_fact(doc(), refnu));
  // Both kinds are switched on. The family test above leaves the options alone and gets a null
  // auto_reference.
  core::ReferenceOptions options;
  options.individual.enabled = true;
  options.relationship.enabled = true;
  ok(templates::store_reference_options(doc(), options));

  const ReportSnapshot taken = snapshot();
  ASSERT_EQ(taken.people.size(), 3u);
  // Ann gets 1 and Cy gets 2, so Bob, whose number is hidden, does not use one up.
  EXPECT_EQ(taken.people.detail(0).auto_reference, "1");
  EXPECT_EQ(taken.people.detail(1).auto_reference, std::nullopt);
  EXPECT_EQ(taken.people.detail(2).auto_reference, "2");
  ASSERT_EQ(taken.couples.size(), 2u);
  EXPECT_EQ(taken.couples[0].auto_reference, "1");
  EXPECT_EQ(taken.couples[1].auto_reference, std::nullopt);
}

TEST_F(ReportSnapshotTest, PrivatizedTreesMaskTheNamesOfLivingPersons) {
  build_family();
  ok(switch_privatized(doc(), true));
  // The result is itself optional, so it has to be present before contains can be called on it.
  const auto living = ok(living_person_ids(doc()));
  ASSERT_TRUE(living.has_value());
  ASSERT_TRUE(living->contains(ann)) << "a person born in 1990 counts as living";

  const ReportSnapshot taken = snapshot();
  const PersonDetail shown = taken.people.detail(0);
  ASSERT_EQ(shown.names.size(), 1u);
  // Only the given name is replaced; the surname stays readable.
  EXPECT_EQ(json_of(shown.names[0]),
            R"({"kind":"primary","given":"Living","surname":"Lee","prefix":null,"suffix":null,"nickname":null,)"
            R"("preferred":true})");
  const PersonDetail child = taken.people.detail(2);
  // Without this flag the loop would pass silently if Ann were missing from the parents of Cy.
  bool saw_mother = false;
  for (const RelativeLink& parent : child.parents)
    if (parent.person.id == ann) {
      saw_mother = true;
      EXPECT_EQ(parent.person.display_name, "Living Lee");
    }
  EXPECT_TRUE(saw_mother);
}

// Ann (three names, two preferred) and the nameless Bo with their
// children Cy and Di; Cy's couple with Ed. Ann, Bo and Ed count as living.
TEST_F(ReportSnapshotTest, MaskingChangesOnlyTheNamesOfLivingPersons) {
  PersonInput input;
  // The first name is not preferred and the other two are, so the surname in the result shows
  // which one was picked: Smith, the first preferred name, not Lee or Z.
  input.names = {name_of("Ann", "Lee", false), name_of("Annie", "Smith", true), name_of("A", "Z", true)};
  const std::int64_t ann = ok(insert_person(doc(), input));
  ok(refresh_person_summary(doc(), ann));
  const std::int64_t bo = ok(insert_person(doc(), PersonInput{}));
  const std::int64_t cy = person("Cy", "Lee"), di = person("Di", "Lee"), ed = person("Ed", "Fox");
  fact(ann, "BIRT", "1990");
  family(ann, bo, {cy, di});
  family(cy, ed, {});

  // Loads a fresh table on each call, so the masked one can be held against unmasked data from the
  // same store.
  auto loaded = [&] { return ok(PersonDetailTable::load(doc())); };
  PersonDetailTable people = loaded();
  const std::unordered_set<std::int64_t> living = {ann, bo, ed};
  // One placeholder for each living person, the nameless one included. This is asked before the
  // masking below changes the table in place.
  EXPECT_EQ(living_placeholder_names(people, living).size(), 3u);
  mask_living_in_report(people, living);

  core::PersonName smith;
  smith.given = "Living";
  smith.surname = "Smith";
  smith.preferred = true;
  const PersonDetail shown_ann = people.detail(0);
  // Three names shrink to a single one, so neither Lee nor Z remains in the record.
  EXPECT_EQ(shown_ann.names, std::vector<core::PersonName>{smith});
  EXPECT_EQ(shown_ann.facts.size(), 1u);
  EXPECT_EQ(shown_ann.children.at(0).person.display_name, "Cy Lee");
  const PersonDetail shown_bo = people.detail(1);
  ASSERT_EQ(shown_bo.names.size(), 1u);
  // With no surname to keep, the name is only "Living", which is also how Bo appears as a parent
  // of Cy further down.
  EXPECT_EQ(shown_bo.names[0].surname, std::nullopt);
  const PersonDetail shown_cy = people.detail(2);
  // Cy's own names are untouched, but living relatives inside Cy's record are masked: both parents
  // and the spouse, not the sibling Di. The birth year of Ann stays, since masking is about names.
  EXPECT_EQ(shown_cy.names, loaded().detail(2).names);
  ASSERT_EQ(shown_cy.parents.size(), 2u);
  EXPECT_EQ(shown_cy.parents[0].person.display_name, "Living Smith");
  EXPECT_EQ(shown_cy.parents[0].person.birth, "1990");
  EXPECT_EQ(shown_cy.parents[1].person.display_name, "Living");
  EXPECT_EQ(shown_cy.siblings.at(0).display_name, "Di Lee");
  EXPECT_EQ(shown_cy.spouses.at(0).person.display_name, "Living Fox");
  EXPECT_EQ(people.detail(3).siblings.at(0).display_name, "Cy Lee");
  // The table written as a whole shows the same masked records.
  std::string records = "[";
  for (std::size_t i = 0; i < people.size(); ++i) records += (i > 0 ? "," : "") + json_of(people.detail(i));
  EXPECT_EQ(json_of(people), records + "]");

  // With nobody living every record is the one the person read gives.
  PersonDetailTable unchanged = loaded();
  // An empty set must leave each record exactly as the single read gives it.
  mask_living_in_report(unchanged, {});
  for (std::size_t i = 0; i < unchanged.size(); ++i)
    EXPECT_EQ(json_of(unchanged.detail(i)), json_of(ok(load_person_detail(doc(), unchanged.id(i), true))));
}

TEST_F(ReportSnapshotTest, FailuresAnswerWithTheirText) {
  build_family();
  // A couple nobody's detail reads fails in this file's own statement...
  exec("INSERT INTO relationship(id, status) VALUES (50, X'00')");
  auto built = build_report_snapshot(doc());
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error(), "Invalid column type Blob at index: 3, name: status");
  // ...one a person's detail reads fails there, shown as a store error.
  exec("UPDATE relationship SET status = X'00' WHERE id = " + std::to_string(single));
  built = build_report_snapshot(doc());
  ASSERT_FALSE(built.has_value());
  EXPECT_TRUE(built.error().starts_with("database: Invalid column type Blob")) << built.error();
}

}  // namespace
}  // namespace qvl::store::tools
