// Name-index parts: which name is first, the further names kept, title and
// "also known as" facts, married surnames of women, ids left out, and the
// record's members exactly.
#include "qvl/store/people/name_index_parts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "qvl/json/writer.hpp"
#include "history/workspace_fixture.hpp"
#include "people/particle_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;

class NameIndexParts : public test_support::WorkspaceTree {
 protected:
  // 1 Eva (F): a preferred alternate name wins over her primary one; one
  //   further name is blank; married first to 4 (no names), then to 2.
  // 2 Karl (M), married to 1 and 3, has a title and an AKA fact.
  // 3 Ida (F) has no names of her own. 4 Nils has no names.
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid, sex) VALUES (1, 'g1', 'F'), (2, 'g2', 'M'), (3, 'g3', 'F'), (4, 'g4', 'U');"
        "INSERT INTO person_name(id, person_id, kind, given, surname, prefix, suffix, nickname, preferred) VALUES"
        " (10, 1, 'primary', 'Eva', 'Berg', NULL, NULL, NULL, 0),"
        " (11, 1, 'alternate', ' Eve ', ' Berg ', ' Dr ', '  ', ' Evi ', 1),"
        " (12, 1, 'alternate', ' ', NULL, 'X', NULL, NULL, 0),"
        " (20, 2, 'primary', 'Karl', '  Holm  ', NULL, NULL, NULL, 1);"
        "INSERT INTO relationship(id, person1_id, person2_id, order1, order2) VALUES"
        " (1, 2, 1, 1, 2), (2, 1, 4, 1, 1), (3, 3, 2, 1, 2);"
        "INSERT INTO fact(id, target_kind, target_id, tag, description, preferred) VALUES"
        " (1, 'person', 1, 'TITL', '   ', 0), (2, 'person', 1, 'TITL', 'Countess', 0),"
        " (3, 'person', 1, 'TITL', ' Baroness ', 1), (4, 'person', 1, '_AKA', 'Evi', 0),"
        " (5, 'person', 2, 'AKA', 'Kalle', 0), (6, 'person', 2, 'TITL', 'Count', 0)");
  }
};

TEST_F(NameIndexParts, PartsOfEachPersonInTheOrderGiven) {
  const std::int64_t ids[] = {3, 99, 1, 2};
  auto rows = name_index_part_rows(doc(), ids);
  ASSERT_TRUE(rows.has_value()) << error_of(rows);
  const std::vector<NameIndexEntry> expected = {
      {3,
       "F",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       "Holm"},
      {1, "F", "Eve", "Berg", "Dr", std::nullopt, "Evi", "Baroness", "Evi", {{"Eva", "Berg"}}, "Holm"},
      {2, "M", "Karl", "Holm", std::nullopt, std::nullopt, std::nullopt, "Count", "Kalle", {}, std::nullopt},
  };
  EXPECT_EQ(*rows, expected);

  json::Writer writer;
  writer.value((*rows)[1]);
  EXPECT_EQ(writer.text(),
            R"({"id":1,"sex":"F","given":"Eve","surname":"Berg","prefix":"Dr","suffix":null,"nickname":"Evi",)"
            R"("title":"Baroness","aka_fact":"Evi","alternates":[{"given":"Eva","surname":"Berg"}],)"
            R"("married_surname":"Holm"})");
}

TEST_F(NameIndexParts, AnIdGivenTwiceGivesItsEntryTwice) {
  const std::int64_t ids[] = {2, 1, 2};
  auto rows = name_index_part_rows(doc(), ids);
  ASSERT_TRUE(rows.has_value()) << error_of(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0], (*rows)[2]);
  EXPECT_EQ((*rows)[0].title, "Count");
  EXPECT_EQ((*rows)[1].married_surname, "Holm");
}

TEST_F(NameIndexParts, MarriedSurnameFollowsTheWomansOwnCoupleOrder) {
  // Eva's marriage to Nils comes first in her order; Nils has no name, so
  // Karl's surname is taken. With Karl first, a name without surname text
  // is passed over as well.
  exec(
      "UPDATE relationship SET order1 = 5 WHERE id = 2;"
      "INSERT INTO person(id, guid, sex) VALUES (5, 'g5', 'M');"
      "INSERT INTO person_name(person_id, given, surname, preferred) VALUES (5, 'Per', ' ', 1);"
      "INSERT INTO relationship(id, person1_id, person2_id, order1, order2) VALUES (4, 5, 1, 1, 0)");
  const std::int64_t ids[] = {1};
  auto rows = name_index_part_rows(doc(), ids);
  ASSERT_TRUE(rows.has_value()) << error_of(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].married_surname, "Holm");
  exec("UPDATE person_name SET surname = 'Lund' WHERE person_id = 5");
  EXPECT_EQ((*name_index_part_rows(doc(), ids))[0].married_surname, "Lund");
}

// A particle kept from an imported SPFX line stays in the surname it starts:
// the entry has the record's members and no more, in their order.
TEST_F(NameIndexParts, AKeptParticleAddsNoMemberToTheEntry) {
  exec("UPDATE person_name SET surname = ' de  Holm ' WHERE id = 20");
  test_support::keep_particle(doc(), 2, 20, "de");
  const std::int64_t ids[] = {2};
  auto rows = name_index_part_rows(doc(), ids);
  ASSERT_TRUE(rows.has_value()) << error_of(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].surname, "de  Holm");
  json::Writer writer;
  writer.value((*rows)[0]);
  EXPECT_EQ(writer.text(),
            R"({"id":2,"sex":"M","given":"Karl","surname":"de  Holm","prefix":null,"suffix":null,"nickname":null,)"
            R"("title":"Count","aka_fact":"Kalle","alternates":[],"married_surname":null})");
}

}  // namespace
}  // namespace qvl::store
