// Record descriptions, one-text reads and the shared row mappers.
#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/db/row_mapper.hpp"
#include "qvl/store/db/single_row.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::ok;
using K = core::TargetKind;

// Adds nothing to the person tree; it gives these tests their own suite name.
class SingleRowTest : public test_support::PersonTree {};

TEST_F(SingleRowTest, RecordsAreDescribed) {
  // The second person has no name at all, which gives the label for unnamed persons below.
  std::int64_t anna = person("Anna", "Lund"), blank = person("", "");
  // Three shapes of relationship are needed: one partner, none, and both, the last with one
  // partner unnamed.
  std::int64_t couple = family(blank, std::nullopt);
  std::int64_t empty = ok(insert_empty_relationship(doc()));
  std::int64_t pair = family(anna, blank);
  std::int64_t birth = fact(anna, "BIRT", "1850");
  // The birth above belongs to a person; this fact belongs to a relationship, so its owner is set
  // by hand.
  FactInput marriage;
  marriage.owner = {K::Relationship, pair};
  marriage.tag = "MARR";
  std::int64_t marr = ok(insert_fact(doc(), marriage));
  // The ids are fixed so that the cases can name them. Each row has a gap to fill: a blank title,
  // a citation without a page, a blank caption, a blank place name beside a display name, and a
  // fact whose owner, person 12345, does not exist.
  ok(
      doc().execute_batch("INSERT INTO master_source(id, title) VALUES(1, 'Parish register'), (2, '  ');"
                          "INSERT INTO citation(id, master_source_id, page_number) VALUES(1, 1, 'p. 4'), (2, 2, NULL);"
                          "INSERT INTO repository(id, name) VALUES(1, 'Archive');"
                          "INSERT INTO media_item(id, file_name, guid, caption) VALUES(1, 'media/a.jpg', 'g', '  ');"
                          "INSERT INTO place(id, name, display_name) VALUES(1, ' ', 'Oslo');"
                          "INSERT INTO fact(id, target_kind, target_id, tag) VALUES(99, 'person', 12345, 'XYZ');"));

  // The fields are the expected parts of a ResolvedTarget, in the order the loop passes them to
  // it.
  struct Case {
    LinkTarget target;
    std::string label;
    std::optional<std::int64_t> person_id, source_id;
    std::string workspace;
    bool exists;
  };
  // A missing record still gets a label and a workspace, with exists false. Fact 99 does exist, so
  // only its label shows that the owner is unknown. The marriage joins both partners' names but
  // gives the first one as its person. A citation carries the id of its source, while a source
  // leaves that field empty. Citation 2 has neither title nor page, so its label has no comma.
  const Case cases[] = {
      {{K::Person, anna}, "Anna Lund", anna, std::nullopt, "people", true},
      {{K::Person, 12}, "Person #12 (deleted)", std::nullopt, std::nullopt, "people", false},
      {{K::Relationship, couple}, "Unnamed person", blank, std::nullopt, "people", true},
      {{K::Relationship, empty}, "Relationship", std::nullopt, std::nullopt, "people", true},
      {{K::Fact, birth}, "Birth: Anna Lund", anna, std::nullopt, "people", true},
      {{K::Fact, marr}, "Marriage: Anna Lund & Unnamed person", anna, std::nullopt, "people", true},
      {{K::Fact, 99}, "XYZ: an unknown record", std::nullopt, std::nullopt, "people", true},
      {{K::MasterSource, 2}, "Untitled source", std::nullopt, std::nullopt, "sources", true},
      {{K::Citation, 1}, "Parish register, p. 4", std::nullopt, 1, "sources", true},
      {{K::Citation, 2}, "Untitled source", std::nullopt, 2, "sources", true},
      {{K::Repository, 1}, "Archive", std::nullopt, std::nullopt, "sources", true},
      {{K::MediaItem, 1}, "media/a.jpg", std::nullopt, std::nullopt, "media", true},
      {{K::Place, 1}, "Oslo", std::nullopt, std::nullopt, "places", true},
      {{K::Place, 2}, "Place #2 (deleted)", std::nullopt, std::nullopt, "places", false},
  };
  std::vector<LinkTarget> targets;
  for (const Case& c : cases) {
    ResolvedTarget got = ok(describe_record(doc(), c.target.id, c.target.kind));
    EXPECT_EQ(got, (ResolvedTarget{c.target, c.label, c.person_id, c.source_id, c.workspace, c.exists})) << c.label;
    targets.push_back(c.target);
  }
  // Records that are gone are described too, so there are as many descriptions as targets, all of
  // which differ.
  EXPECT_EQ(ok(target_descriptions(doc(), targets)).size(), std::size(cases));
  // A partner who is absent is left out, unlike one who is there without a name.
  EXPECT_EQ(ok(partner_display_names(doc(), std::nullopt, anna)), std::vector<std::string>{"Anna Lund"});
}

TEST_F(SingleRowTest, OneTextIsTrimmedOrAbsent) {
  std::int64_t id = person("  Anna ");
  EXPECT_EQ(ok(query_one_text(doc(), "SELECT display_name FROM person WHERE id=?1", id)), "Anna");
  // No row, a blank text and a NULL, in this check and the two after it, all come back as the same
  // absent value.
  EXPECT_EQ(ok(query_one_text(doc(), "SELECT display_name FROM person WHERE id=?1", 999)), std::nullopt);
  // The bound 1 makes the WHERE true, so a row does come back and only its blank text counts as
  // absent.
  EXPECT_EQ(ok(query_one_text(doc(), "SELECT '  ' WHERE ?1", 1)), std::nullopt);
  EXPECT_EQ(ok(query_one_text(doc(), "SELECT NULL WHERE ?1", 1)), std::nullopt);
  // A number is not turned into text: a column of another type is an error, not an absent value.
  EXPECT_EQ(error_text(query_one_text(doc(), "SELECT id FROM person WHERE id=?1", id)),
            "Invalid column type Integer at index: 0, name: id");
}

TEST_F(SingleRowTest, TaskAndWebLinkRows) {
  // Task 1 has a complete value of 3, task 2 has a target id without a kind, and task 3 a kind
  // without an id.
  ok(doc().execute_batch(
      "INSERT INTO task(id, target_kind, target_id, category, priority, due_date, complete, text) VALUES"
      "(1, 'person', 7, 2, 1, '2026-01-01', 3, 'look'), (2, NULL, 7, 0, 0, NULL, 0, 'free'),"
      "(3, 'place', NULL, 0, 0, NULL, 0, 'no id');"
      "INSERT INTO web_link(id, target_kind, target_id, title, url) VALUES(1, 'fact', 3, 'T', 'https://x');"));
  // The columns are selected in the order of the Task fields they fill, the kind and id together
  // making up the target.
  auto tasks = ok(collect_rows<Task>(doc(),
                                     "SELECT id, target_kind, target_id, category, priority, due_date, complete, text "
                                     "FROM task ORDER BY id",
                                     {}, task_from_row));
  ASSERT_EQ(tasks.size(), 3u);
  // A complete value other than 0 reads as true, here 3.
  EXPECT_EQ(tasks[0], (Task{1, LinkTarget{K::Person, 7}, 2, 1, "2026-01-01", true, "look"}));
  // Half a target counts as none, and the row is still read without an error.
  EXPECT_EQ(tasks[1].target, std::nullopt);
  EXPECT_EQ(tasks[2].target, std::nullopt);

  // The error text checked at the end counts columns in this list, where index 1 is target_kind.
  const char* sql = "SELECT id, target_kind, target_id, title, url FROM web_link WHERE id=?1";
  EXPECT_EQ(ok(query_row<WebLink>(doc(), sql, {1}, map_web_link_row)), (WebLink{1, {K::Fact, 3}, "T", "https://x"}));
  // Rows written past the schema's CHECK: an unknown kind, a NULL title.
  ok(doc().execute_batch(
      "PRAGMA ignore_check_constraints=ON;"
      "INSERT INTO web_link(id, target_kind, target_id, title, url) VALUES(2, 'planet', 3, 'T', 'u');"
      "PRAGMA ignore_check_constraints=OFF;"));
  // An unknown kind fails the row with a text that names it. The constraint checks were off only
  // for that one insert.
  EXPECT_EQ(error_text(query_row<WebLink>(doc(), sql, {2}, map_web_link_row)),
            "Conversion error from type Text at index: 1, unknown web link target planet");
}

}  // namespace
}  // namespace qvl::store
