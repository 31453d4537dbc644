// Notes, citations, master sources, repositories, media items and settings.
#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/media/media_item.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/sources/repository.hpp"
#include "qvl/store/schema/setting.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::ok;
using K = core::TargetKind;

// Each test writes through the store's insert functions on the fixture's tree and reads back
// through the matching list or query function. Where those do not show enough, scalar runs plain
// SQL and gives the result as text, so numbers are compared as strings. That is how the link rows,
// the change log and the row counts are checked. The people that notes, citations and media point
// at come from the person helper.
class NoteTest : public test_support::PersonTree {};

TEST_F(NoteTest, NotesCheckTheirFormatAndListById) {
  std::int64_t id = person("Anna");
  // Format names are case-sensitive: "Markup" is refused here, while "markup" is accepted below.
  EXPECT_EQ(error_text(insert_note(doc(), K::Person, id, "", "x", false, "Markup")),
            "Unknown note format \u201cMarkup\u201d");
  std::int64_t first = ok(insert_note(doc(), K::Person, id, "research", "**bold**", true, "markup"));
  std::int64_t second = ok(insert_note(doc(), K::Person, id, "", "plain", false, "plain"));
  // Puts a NULL text into the row by SQL, to show that the list reads it as an empty string and
  // does not fail.
  ok(execute_sql(doc(), "UPDATE note SET text=NULL WHERE id=?1", {second}));
  EXPECT_FALSE(insert_note(doc(), K::Place, id, "", "x", false, "plain").has_value());  // the schema's CHECK

  auto notes = ok(notes_of_target(doc(), K::Person, id));
  EXPECT_EQ(notes, (std::vector<Note>{{first, {K::Person, id}, "research", "**bold**", true, "markup"},
                                      {second, {K::Person, id}, "", "", false, "plain"}}));
  // The same id under another kind finds nothing, so kind and id must both match.
  EXPECT_TRUE(ok(notes_of_target(doc(), K::Fact, id)).empty());
}

TEST_F(NoteTest, CitationsClampCertaintyAndListWithTheirSource) {
  std::int64_t id = person("Anna");
  MasterSourceInput source_input;
  source_input.title = "   ";
  EXPECT_EQ(error_text(insert_master_source(doc(), source_input)), "source title required");
  // White space counts only when deciding whether there is a title. The title itself is stored
  // with its spaces.
  source_input.title = "  Parish register ";
  std::int64_t source = ok(insert_master_source(doc(), source_input));
  EXPECT_EQ(ok(list_master_source_rows(doc())).at(0).title, "  Parish register ");

  struct Case {
    std::optional<std::int64_t> certainty;
    std::string stored;
  };
  // Certainty is held within 0 to 3: 7 becomes 3, -2 becomes 0, and an unset value also becomes 0.
  // The page number repeats the stored value so that the rows can be told apart later.
  for (const Case& c : {Case{7, "3"}, Case{-2, "0"}, Case{std::nullopt, "0"}, Case{2, "2"}}) {
    CitationInput input;
    input.master_source_id = source;
    input.page_number = "p. " + c.stored;
    input.target = LinkTarget{K::Person, id};
    input.certainty = c.certainty;
    std::int64_t citation = ok(insert_citation(doc(), input));
    EXPECT_EQ(scalar("SELECT certainty FROM citation_link WHERE citation_id=" + std::to_string(citation)), c.stored);
  }
  // Without a target the citation row is still made, but no link row.
  CitationInput unlinked;
  unlinked.master_source_id = source;
  std::int64_t loose = ok(insert_citation(doc(), unlinked));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM citation_link WHERE citation_id=" + std::to_string(loose)), "0");
  // Four linked citations and the loose one make five log entries, so logging does not depend on a
  // target.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log WHERE entity='citation'"), "5");

  auto citations = ok(citations_of_target(doc(), K::Person, id));
  // The loose citation is left out. The first in the list is the one entered with certainty 7,
  // hence page "p. 3" below.
  ASSERT_EQ(citations.size(), 4u);
  EXPECT_EQ(citations[0].master_source_title, "  Parish register ");
  EXPECT_EQ(citations[0].page_number, "p. 3");
  EXPECT_FALSE(citations[0].include_comment);
}

TEST_F(NoteTest, RepositoriesMediaItemsAndSettings) {
  EXPECT_TRUE(ok(list_repository_rows(doc())).empty());
  // Alpha goes in second but must be listed first, so the list is not in order of entry. Two rows
  // have a NULL email, which the list must be able to read.
  ok(doc().execute_batch("INSERT INTO repository(name, email) VALUES('beta', NULL), ('Alpha', 'a@x'), ('Beta', NULL)"));
  auto repositories = ok(list_repository_rows(doc()));
  ASSERT_EQ(repositories.size(), 3u);
  EXPECT_EQ(repositories[0].name, "Alpha");
  EXPECT_EQ(repositories[0].email, "a@x");

  std::int64_t id = person("Anna");
  // The same path is added twice on purpose: each call makes its own row with its own guid, and
  // both are logged.
  std::int64_t plain = ok(insert_media_item(doc(), "media/scan.png", std::nullopt));
  std::int64_t linked = ok(insert_media_item(doc(), "media/scan.png", LinkTarget{K::Person, id}));
  EXPECT_NE(scalar("SELECT guid FROM media_item WHERE id=" + std::to_string(plain)),
            scalar("SELECT guid FROM media_item WHERE id=" + std::to_string(linked)));
  // Only the linked item's id comes back, so the item added without a target got no link.
  EXPECT_EQ(scalar("SELECT group_concat(media_item_id) FROM media_link"), std::to_string(linked));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM change_log WHERE entity='media_item' AND detail='media/scan.png'"), "2");

  // A name that was never stored gives an empty optional, not an error.
  EXPECT_EQ(ok(query_setting_value(doc(), "ui:home_person")), std::nullopt);
  ok(upsert_setting(doc(), "ui:home_person", "1"));
  // The second write replaces the value in the same row, as the count of 1 below confirms.
  ok(upsert_setting(doc(), "ui:home_person", "2"));
  EXPECT_EQ(ok(query_setting_value(doc(), "ui:home_person")), "2");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name='ui:home_person'"), "1");
  // A stored NULL is an error, unlike a name that is absent.
  ok(execute_sql(doc(), "INSERT INTO setting(name, value) VALUES('broken', NULL)"));
  EXPECT_EQ(error_text(query_setting_value(doc(), "broken")), "Invalid column type Null at index: 0, name: value");
}

}  // namespace
}  // namespace qvl::store
