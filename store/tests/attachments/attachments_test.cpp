// Attachments: which tables may point at which kinds, the six counts of a
// record (a place and a master source count differently), move against
// retarget when a link already exists, and what belongs to a person.
#include "qvl/store/attachments/attachments.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using core::TargetKind;
using test_support::exec;
using test_support::ok;

// Checks which attachment tables take which kinds of record, and then how attachments are counted,
// moved and gathered for a person. The matrix test needs no document. The others fill the
// fixture's tree by SQL and its person, fact and family helpers, then call the library on doc()
// and compare whole results. Ids of people come from the helpers, so they are spliced into the SQL
// as text, while places, sources and citations get fixed ids.
TEST(TableAcceptsKind, FollowsTheAttachmentMatrix) {
  // No single rule fits all tables: a place is accepted by task and web_link but refused by
  // citation_link. A name that is no attachment table, such as person, and the kind NoKind must
  // both give false and not an error.
  struct Case {
    std::string_view table;
    TargetKind kind;
    bool accepts;
  } cases[] = {
      {"note", TargetKind::Fact, true},
      {"note", TargetKind::MasterSource, false},
      {"record_note", TargetKind::MediaItem, true},
      {"record_note", TargetKind::Person, false},
      {"task", TargetKind::Place, true},
      {"web_link", TargetKind::Place, true},
      {"tag_link", TargetKind::Citation, false},
      {"media_link", TargetKind::Citation, true},
      {"media_link", TargetKind::Repository, false},
      {"citation_link", TargetKind::Relationship, true},
      {"citation_link", TargetKind::Place, false},
      {"person", TargetKind::Person, false},
      {"note", TargetKind::NoKind, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(table_accepts_kind(c.table, c.kind), c.accepts) << c.table << " " << static_cast<int>(c.kind);
}

class AttachmentsTest : public test_support::PersonTree {};

TEST_F(AttachmentsTest, CountsFollowTheKindOfTheRecord) {
  std::int64_t anna = person("Anna");
  // The place gets two tasks, one of them complete. Both citations belong to source 4, but only
  // citation 1 is linked to a record, so the source and the person must arrive at different
  // citation counts.
  exec(doc(),
       "INSERT INTO place (id, name) VALUES (3, 'Ely');"
       "INSERT INTO master_source (id, title) VALUES (4, 'Book');"
       "INSERT INTO citation (id, master_source_id) VALUES (1, 4), (2, 4);"
       "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'a.jpg', 'g');"
       "INSERT INTO task (target_kind, target_id, text, complete) VALUES ('place', 3, 'a', 0), "
       "('place', 3, 'b', 1), ('person', " +
           std::to_string(anna) +
           ", 'c', 0);"
           "INSERT INTO web_link (target_kind, target_id, url) VALUES ('place', 3, 'u');"
           "INSERT INTO record_note (target_kind, target_id, text) VALUES ('master_source', 4, 'n');"
           "INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES (1, 'master_source', 4), "
           "(1, 'person', " +
           std::to_string(anna) +
           ");"
           "INSERT INTO note (target_kind, target_id, text) VALUES ('person', " +
           std::to_string(anna) +
           ", 'x');"
           "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES (1, 'person', " +
           std::to_string(anna) + ")");
  // For the source, citations is 2 because rows of citation that name it are counted. For Anna it
  // is 1, from citation_link. Notes also come from two places: record_note for the source and note
  // for the person.
  struct Case {
    TargetKind kind;
    std::int64_t id;
    AttachmentCounts counts;
  } cases[] = {
      {TargetKind::Place,
       3,
       {.notes = 0, .tasks_open = 1, .tasks_total = 2, .web_links = 1, .media = 0, .citations = 0}},
      {TargetKind::MasterSource,
       4,
       {.notes = 1, .tasks_open = 0, .tasks_total = 0, .web_links = 0, .media = 1, .citations = 2}},
      {TargetKind::Person,
       anna,
       {.notes = 1, .tasks_open = 1, .tasks_total = 1, .web_links = 0, .media = 1, .citations = 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ok(count_attachments(doc(), c.kind, c.id)), c.counts) << c.id;
}

TEST_F(AttachmentsTest, MoveLeavesACollidingLinkWhereRetargetFails) {
  std::int64_t anna = person("Anna"), bert = person("Bert");
  const std::string a = std::to_string(anna), b = std::to_string(bert);
  // Citation 1 is linked to both people and citation 2 to Bert alone. Handing Bert's links to Anna
  // therefore collides on citation 1 and goes through on citation 2.
  exec(doc(),
       "INSERT INTO master_source (id, title) VALUES (1, 'Book');"
       "INSERT INTO citation (id, master_source_id) VALUES (1, 1), (2, 1);"
       "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES (1, 'person', " +
           a + "), (1, 'person', " + b + "), (2, 'person', " + b + ")");
  const LinkTarget from{TargetKind::Person, bert}, to{TargetKind::Person, anna};
  const std::string_view tables[] = {"citation_link"};
  // Only the fact of an error is checked, not its text. It has to come before the move, while Bert
  // still holds both links.
  EXPECT_NE(test_support::error_text(retarget_attachments(doc(), from, to, tables)), "<no error>");
  ok(move_attachments(doc(), from, to, tables));
  // Citation 2 has gone to Anna, and the colliding link of citation 1 is still Bert's, neither
  // deleted nor doubled. The inner query sorts the rows so that the joined text has a fixed order.
  EXPECT_EQ(scalar("SELECT group_concat(citation_id || ':' || target_id, ',') FROM (SELECT * FROM citation_link "
                   "ORDER BY citation_id, target_id)"),
            "1:" + a + ",1:" + b + ",2:" + a);
  // A table that accepts neither kind is left alone.
  const std::string_view record_notes[] = {"record_note"};
  ok(move_attachments(doc(), from, to, record_notes));
}

TEST_F(AttachmentsTest, PersonTargetsListThePersonItsFactsAndItsCouplesWithTheirFacts) {
  std::int64_t anna = person("Anna"), bert = person("Bert");
  std::int64_t birth = fact(anna, "BIRT", "1900");
  std::int64_t couple = family(anna, bert);
  // Fact 50 hangs on the couple and not on Anna, so it can be found only by way of the
  // relationship.
  exec(doc(), "INSERT INTO fact (id, target_kind, target_id, tag) VALUES (50, 'relationship', " +
                  std::to_string(couple) + ", 'MARR')");
  // Vectors are compared, so the order counts too: the person, her own fact, the couple, then the
  // couple's fact.
  EXPECT_EQ(ok(person_targets(doc(), anna)), (std::vector<LinkTarget>{{TargetKind::Person, anna},
                                                                      {TargetKind::Fact, birth},
                                                                      {TargetKind::Relationship, couple},
                                                                      {TargetKind::Fact, 50}}));
}

}  // namespace
}  // namespace qvl::store
