/*
 * Checks how one misspelled word in a stored text is replaced. A request names the field, the row,
 * a range in UTF-16 units and the word seen there; the stored text is compared with that word
 * first, and a mismatch is answered as stale without a write. A successful change is one undo step
 * and returns the new text in the form used for checking, with markup masked by spaces. The tests
 * run on a real workspace tree and compare dumps of it to show what changed and what did not.
 */
#include "qvl/store/tools/spelling_correction.hpp"

#include <gtest/gtest.h>

#include "history/history_fixture.hpp"
#include "history/workspace_fixture.hpp"
#include "qvl/core/utf16.hpp"

namespace qvl::store::tools {
namespace {

using test_support::dump_tree;
using test_support::error_of;
using test_support::expect_undo_redo;
using test_support::WorkspaceTree;

class SpellingCorrection : public WorkspaceTree {
 protected:
  void SetUp() override {
    exec(R"sql(
      INSERT INTO person(id, guid, display_name) VALUES (1, 'g1', 'Ann Lee');
      INSERT INTO note(id, target_kind, target_id, text, format) VALUES
        (1, 'person', 1, 'See teh will', 'plain'),
        (2, 'person', 1, '**Teh** will', 'markup');
      INSERT INTO master_source(id, title) VALUES (1, 'Census');
      INSERT INTO citation(id, master_source_id, page_number, comment, updated_at) VALUES
        (1, 1, 'p. 12 teh', NULL, '2000-01-01 00:00:00');
      INSERT INTO task(id, text) VALUES (1, 'Find teh will');
    )sql");
    // Kept out of the raw string above because the emoji is written as byte escapes, which a raw
    // string would not translate.
    exec(
        "INSERT INTO fact(id, target_kind, target_id, tag, description) VALUES (1, 'person', 1, 'OCCU', "
        "'\xF0\x9F\x98\x80 teh')");
  }

  // Lets a test leave out the document; the arguments otherwise pass through in the same order.
  std::expected<std::string, StoreError> change(SpellField field, std::int64_t id, std::uint32_t start,
                                                std::uint32_t end, std::string_view word,
                                                std::string_view replacement) {
    return apply_spelling_change(doc(), field, id, start, end, word, replacement);
  }
};

TEST_F(SpellingCorrection, ReplacesTheWordAsOneUndoableStep) {
  const std::string before = dump_tree(doc());
  auto changed = change(SpellField::Note, 1, 4, 7, "teh", "the");
  ASSERT_TRUE(changed.has_value()) << changed.error().text();
  EXPECT_EQ(*changed, "See the will");
  EXPECT_EQ(text("SELECT text FROM note WHERE id=1"), "See the will");
  EXPECT_EQ(last_step(), "workspace|Correct spelling of \u201Cteh\u201D");
  EXPECT_EQ(undo_depth(), 1);
  // The tree is back in its changed state after this check, which the repeated request below
  // relies on: on the old text it would succeed again.
  expect_undo_redo(doc(), before, dump_tree(doc()));

  // The stored text no longer holds the checked word: nothing is written.
  EXPECT_EQ(error_of(change(SpellField::Note, 1, 4, 7, "teh", "the")), stale_spelling_text);
  EXPECT_EQ(undo_depth(), 1);
}

// Each case fails for one reason. The empty word and range would fit an empty text, so the second
// case shows that NULL does not count as one. In the two emoji cases the word equals what the cut
// range looks like once converted, so comparing words is not enough and the cut through the pair
// has to be noticed itself.
TEST_F(SpellingCorrection, StaleRequestsWriteNothing) {
  struct Case {
    SpellField field;
    std::int64_t id;
    std::uint32_t start, end;
    std::string word;
  };
  const Case cases[] = {
      {SpellField::Note, 99, 0, 3, "See"},                         // row gone
      {SpellField::CitationText, 1, 0, 0, ""},                     // NULL value
      {SpellField::Note, 1, 7, 4, "teh"},                          // end before start
      {SpellField::Note, 1, 10, 13, "ill"},                        // end beyond the text
      {SpellField::Note, 1, 4, 7, "Teh"},                          // another word
      {SpellField::FactDescription, 1, 1, 6, "\xEF\xBF\xBD teh"},  // starts inside the emoji's pair
      {SpellField::FactDescription, 1, 0, 1, "\xEF\xBF\xBD"},      // ends inside it
  };
  // One dump serves all the cases, since none of them may write anything.
  const std::string before = dump_tree(doc());
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(change(c.field, c.id, c.start, c.end, c.word, "x")), stale_spelling_text)
        << spell_field_name(c.field) << " " << c.start << ".." << c.end;
  }
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(SpellingCorrection, RangesCountUtf16UnitsAndMayBeEmpty) {
  // The emoji takes two units, so the word starts at 3.
  auto emoji = change(SpellField::FactDescription, 1, 3, 6, "teh", "the");
  ASSERT_TRUE(emoji.has_value()) << emoji.error().text();
  // The emoji fills units 0 and 1 and the space unit 2, so "teh" is 3 to 6. Counting bytes instead
  // would put it at 5 to 8.
  EXPECT_EQ(*emoji, "\xF0\x9F\x98\x80 the");

  // An empty word matches an empty range: the replacement is inserted.
  auto inserted = change(SpellField::Note, 1, 8, 8, "", "old ");
  ASSERT_TRUE(inserted.has_value()) << inserted.error().text();
  EXPECT_EQ(*inserted, "See teh old will");

  // A longer replacement lengthens the answer by exactly the difference.
  auto longer = change(SpellField::Task, 1, 5, 8, "teh", "their");
  ASSERT_TRUE(longer.has_value()) << longer.error().text();
  EXPECT_EQ(*longer, "Find their will");
  // "their" is two units longer than "teh", and nothing else in the text may shift or be trimmed.
  EXPECT_EQ(core::to_utf16(*longer).size(), core::to_utf16("Find teh will").size() + 2);
}

// The stored note keeps its asterisks while the answer shows each as a space. Both have 12
// characters, so ranges found in the masked text can be used directly on the stored one: "Teh" is
// 2 to 5 in either.
TEST_F(SpellingCorrection, MarkupNotesKeepTheirMarkupAndAnswerMasked) {
  auto changed = change(SpellField::Note, 2, 2, 5, "Teh", "The");
  ASSERT_TRUE(changed.has_value()) << changed.error().text();
  EXPECT_EQ(text("SELECT text FROM note WHERE id=2"), "**The** will");
  EXPECT_EQ(*changed, "  The   will");
  EXPECT_EQ(changed->size(), std::string("**The** will").size());
}

// The detail is stored in page_number. The row is seeded with a timestamp from the year 2000, so a
// changed updated_at can be told apart without knowing the current time. The step's label quotes
// the old word, not the replacement.
TEST_F(SpellingCorrection, CitationDetailIsStampedAndLabelledByTheWord) {
  auto changed = change(SpellField::CitationDetail, 1, 6, 9, "teh", "ten");
  ASSERT_TRUE(changed.has_value()) << changed.error().text();
  EXPECT_EQ(*changed, "p. 12 ten");
  EXPECT_EQ(text("SELECT page_number FROM citation WHERE id=1"), "p. 12 ten");
  EXPECT_NE(text("SELECT updated_at FROM citation WHERE id=1"), "2000-01-01 00:00:00");
  EXPECT_EQ(last_step(), "workspace|Correct spelling of \u201Cteh\u201D");
}

TEST_F(SpellingCorrection, AFailingWriteIsRolledBack) {
  // The trigger makes the update of the note fail inside SQLite after the request has passed its
  // own checks. Being temporary, it belongs to this connection and not to the stored schema.
  exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::string before = dump_tree(doc());
  auto changed = change(SpellField::Note, 1, 4, 7, "teh", "the");
  ASSERT_FALSE(changed.has_value());
  EXPECT_TRUE(changed.error().is_sql());
  EXPECT_NE(changed.error().text().find("refused"), std::string::npos) << changed.error().text();
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(undo_depth(), 0);
  // The failed change must also close its transaction; one left open would swallow later writes.
  EXPECT_TRUE(doc().is_autocommit());
}

}  // namespace
}  // namespace qvl::store::tools
