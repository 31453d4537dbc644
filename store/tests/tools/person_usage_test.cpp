// Person usage: each of the nine counts sees only the rows that refer to
// the person, child links of two couples count twice, a missing person
// gives zeros.
#include "qvl/store/tools/person_usage.hpp"

#include <gtest/gtest.h>

#include <string>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::exec;
using store::test_support::ok;

using PersonUsageTest = store::test_support::PersonTree;

// Gives one person a known number of references of each kind, mixed with near misses that a loose
// query would count too.
TEST_F(PersonUsageTest, CountsEveryKindOfReferenceToThePerson) {
  const std::int64_t anna = person("Anna");
  const std::int64_t other = person("Other");
  const std::int64_t first_partner = person("Bo");
  const std::int64_t second_partner = person("Cai");
  const std::int64_t child = person("Child");
  // Anna stands first in one couple and second in the other, so both partner positions have to be
  // searched. The same child in both gives two child links.
  family(anna, first_partner, {child});
  family(second_partner, anna, {child});
  // Here Anna is the child, of a relationship without partners; this link alone makes her parents
  // count 1.
  ok(add_child_link(doc(), ok(insert_empty_relationship(doc())), anna, "birth"));
  family(other, first_partner, {person("Half")});
  const std::string a = std::to_string(anna);
  // Some rows reuse Anna's id under another target kind, such as 'fact', 'place' or
  // 'relationship', and are wrongly counted if a query compares the id alone. The literal ids 1
  // and 2 for source, citation and media rely on those tables being empty before.
  const std::string o = std::to_string(other);
  // Rows of each kind on the person, and the same kind on someone else.
  exec(doc(), "INSERT INTO fact(target_kind, target_id, tag) VALUES ('person'," + a + ",'OCCU'), ('person'," + a +
                  ",'RESI'), ('person'," + o + ",'OCCU'), ('relationship'," + a +
                  ",'MARR');"
                  "INSERT INTO note(target_kind, target_id, text) VALUES ('person'," +
                  a + ",'n'), ('fact'," + a +
                  ",'n');"
                  "INSERT INTO master_source(title) VALUES ('S');"
                  "INSERT INTO citation(master_source_id) VALUES (1);"
                  "INSERT INTO citation_link(citation_id, target_kind, target_id) VALUES (1,'person'," +
                  a +
                  "), "
                  "(1,'person'," +
                  o +
                  ");"
                  "INSERT INTO media_item(file_name, guid) VALUES ('a.jpg','g1'), ('b.jpg','g2');"
                  "INSERT INTO media_link(media_item_id, target_kind, target_id) VALUES (1,'person'," +
                  a +
                  "), "
                  "(2,'person'," +
                  a + "), (1,'fact'," + a +
                  ");"
                  "INSERT INTO task(target_kind, target_id, text) VALUES ('person'," +
                  a +
                  ",'t'), (NULL,NULL,'t');"
                  "INSERT INTO web_link(target_kind, target_id, url) VALUES ('person'," +
                  a + ",'u'), ('place'," + a + ",'u'), ('person'," + a + ",'v');");
  // Media is 2 because the third link points to a fact, and tasks is 1 because a task without a
  // target belongs to nobody.
  const PersonUsage expected{.facts = 2,
                             .notes = 1,
                             .citations = 1,
                             .media = 2,
                             .parents = 1,
                             .spouse_links = 2,
                             .children = 2,
                             .tasks = 1,
                             .web_links = 2};
  EXPECT_EQ(ok(person_usage_counts(doc(), anna)), expected);
  // The counts not named here stay at zero, so this also shows that none of Anna's rows leak into
  // the child's result.
  EXPECT_EQ(ok(person_usage_counts(doc(), child)), (PersonUsage{.parents = 2}));
  // No person has this id; the call still succeeds, so zeros alone do not prove that a person
  // exists.
  EXPECT_EQ(ok(person_usage_counts(doc(), 9999)), PersonUsage{});
}

}  // namespace
}  // namespace qvl::store::tools
