// The note command bodies: the defaults of a new note, edits that keep what
// they are not given, the record notes of sources and citations, and the
// announcements, including the ones sent when nothing changed.
#include "qvl/app/commands/attachments/note_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"

namespace qvl::app::commands {
namespace {

using store::LinkTarget;
using testing::wire;

// Runs the note commands against a small test tree and compares the stored rows, the JSON answers
// and the newest history step with fixed expectations. The fixture supplies one person, one source
// and one citation, and the tests address them by the ids read back. Notes on the person go
// through add_note, update_note and delete_note, while the note of a source or citation goes
// through get_record_note and set_record_note, which take the record kind as a string. Expected
// refusals are passed to expect_refused together with their exact text.
class NoteCommands : public testing::CommandTest {
 protected:
  // The base class is complete before this initializer runs, so add_person already has a tree to
  // write to. The source has to be inserted before the citation, because the citation row refers
  // to its id.
  NoteCommands() : ann_{core::TargetKind::Person, add_person("Ann", "Lee")} {
    exec("INSERT INTO master_source(title) VALUES('Census 1850')");
    // The source just inserted is taken to have the highest id, which holds because no other
    // source is added in between.
    source_ = std::stoll(text("SELECT MAX(id) FROM master_source"));
    exec("INSERT INTO citation(master_source_id) VALUES(" + std::to_string(source_) + ")");
    citation_ = std::stoll(text("SELECT MAX(id) FROM citation"));
  }

  // "category|text|private|format" of a note as stored.
  std::string stored(std::int64_t id) {
    // In SQL one NULL operand makes a whole concatenation NULL, so a match also shows that
    // category and text are stored as empty strings and not as NULL.
    return text("SELECT category || '|' || text || '|' || private || '|' || format FROM note WHERE id=" +
                std::to_string(id));
  }

  LinkTarget ann_;
  std::int64_t source_ = 0;
  std::int64_t citation_ = 0;
};

TEST_F(NoteCommands, AddFillsTheDefaultsAndListsInIdOrder) {
  auto plain =
      expect_announced([&] { return add_note(ann_, "", std::nullopt, std::nullopt, std::nullopt, state, app); });
  ASSERT_TRUE(plain.has_value());
  // Read as empty category, empty text, not private, format plain. An empty text is accepted for a
  // new note, whereas update_note refuses a blank one.
  EXPECT_EQ(stored(*plain), "||0|plain");
  EXPECT_EQ(last_step(), "add_note|Add note");
  auto marked =
      expect_announced([&] { return add_note(ann_, "*Born* at sea", "Research", true, "markup", state, app); });
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ(stored(*marked), "Research|*Born* at sea|1|markup");

  auto notes = notes_for(ann_, state);
  ASSERT_TRUE(notes.has_value());
  const std::string target = R"({"kind":"person","id":)" + std::to_string(ann_.id) + "}";
  // The ids are only known at run time, so the expected JSON is pieced together around them; the
  // note added first has to come first.
  EXPECT_EQ(wire(*notes),
            "["
            R"({"id":)" +
                std::to_string(*plain) + R"(,"target":)" + target +
                R"(,"category":"","text":"","private":false,"format":"plain"},)"
                R"({"id":)" +
                std::to_string(*marked) + R"(,"target":)" + target +
                R"(,"category":"Research","text":"*Born* at sea","private":true,"format":"markup"}])");
  EXPECT_EQ(wire(notes_for({core::TargetKind::Person, 999}, state).value()), "[]");
  // A place answers an empty list and no error, although the table's CHECK does not admit a place
  // as the target of a note.
  EXPECT_EQ(wire(notes_for({core::TargetKind::Place, 1}, state).value()), "[]");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

// One note goes through all the cases in turn, so each expected row builds on the row before it
// and the order of the cases matters.
TEST_F(NoteCommands, AnEditKeepsWhatItIsNotGiven) {
  auto id = add_note(ann_, "old", "Research", true, "markup", state, app);
  ASSERT_TRUE(id.has_value());
  struct Case {
    std::optional<bool> is_private;
    std::optional<std::string> format;
    std::optional<std::string> category;
    std::string stored;
  };
  // nullopt keeps a value, while an empty string is a value of its own. The second case changes
  // only private, from 1 to 0; the third keeps that 0, sets the format to plain and clears the
  // category.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "Research|new|1|markup"},
      {false, std::nullopt, std::nullopt, "Research|new|0|markup"},
      {std::nullopt, "plain", "", "|new|0|plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // update_note takes private, format and category in that order, whereas add_note takes
    // category, private and format.
    expect_announced([&] { return update_note(*id, "new", c.is_private, c.format, c.category, state, app); });
    EXPECT_EQ(stored(*id), c.stored);
  }
  expect_announced([&] { return delete_note(*id, state, app); });
  EXPECT_EQ(last_step(), "delete_note|Delete note");
  EXPECT_EQ(text("SELECT COUNT(*) FROM note"), "0");
  // An id no note has is refused, leaving no empty step behind.
  expect_refused([&] { return delete_note(*id, state, app); }, "The note no longer exists in this tree");
  EXPECT_EQ(last_step(), "delete_note|Delete note");
}

TEST_F(NoteCommands, RefusalsChangeNothingAndAnnounceNothing) {
  auto id = add_note(ann_, "kept", std::nullopt, std::nullopt, std::nullopt, state, app);
  ASSERT_TRUE(id.has_value());
  const LinkTarget source{core::TargetKind::MasterSource, source_};
  expect_refused([&] { return add_note(ann_, "x", std::nullopt, std::nullopt, "html", state, app); },
                 "Unknown note format \u201chtml\u201d");
  // This refusal comes from the table's CHECK constraint and carries the database's own wording,
  // so a change to the list of kinds in the schema changes the expected text too.
  expect_refused([&] { return add_note(source, "x", std::nullopt, std::nullopt, std::nullopt, state, app); },
                 "database: CHECK constraint failed: target_kind IN ('person','relationship','fact')");
  expect_refused([&] { return update_note(*id, " \t ", std::nullopt, std::nullopt, std::nullopt, state, app); },
                 "Note text is required");
  expect_refused([&] { return update_note(*id, "x", std::nullopt, "rtf", std::nullopt, state, app); },
                 "Unknown note format \u201crtf\u201d");
  // Only one note was added in this test, so an id 100 higher belongs to none.
  expect_refused([&] { return update_note(*id + 100, "x", std::nullopt, std::nullopt, std::nullopt, state, app); },
                 "The note no longer exists in this tree");
  // Persons take notes through add_note; set_record_note turns the kind away by name, even though
  // the person exists.
  expect_refused([&] { return set_record_note("person", ann_.id, "x", std::nullopt, std::nullopt, state, app); },
                 "Notes cannot be attached to person records");
  expect_refused(
      [&] { return set_record_note("citation", citation_ + 100, "x", std::nullopt, std::nullopt, state, app); },
      "The record no longer exists in this tree");
  expect_refused([&] { return set_record_note("citation", citation_, "x", std::nullopt, "doc", state, app); },
                 "Unknown note format \u201cdoc\u201d");
  expect_refused([&] { return get_record_note("fact", 1, state); }, "Notes cannot be attached to fact records");
  // From here to the end of the test the commands find no open tree, so a check that needs one has
  // to stand above this line.
  WindowScope no_tree("tree-1");
  expect_refused([&] { return add_note(ann_, "x", std::nullopt, std::nullopt, std::nullopt, state, app); },
                 "no tree is open");
  expect_refused([&] { return notes_for(ann_, state); }, "no tree is open");
  expect_refused([&] { return get_record_note("citation", citation_, state); }, "no tree is open");
}

// The steps follow one citation's note through its whole life, and each relies on what the
// previous one left.
TEST_F(NoteCommands, ARecordNoteIsStoredChangedAndRemoved) {
  EXPECT_EQ(wire(get_record_note("citation", citation_, state).value()), "null");
  auto id = expect_announced(
      [&] { return set_record_note("citation", citation_, "Seen in 1990", std::nullopt, std::nullopt, state, app); });
  // The result has two layers: the outer one tells whether the command was accepted, the inner one
  // holds the note's id, or nothing after a removal.
  ASSERT_TRUE(id.has_value() && id->has_value());
  EXPECT_EQ(last_step(), "workspace|Edit note");
  EXPECT_EQ(wire(get_record_note("citation", citation_, state).value()),
            R"({"id":)" + std::to_string(**id) + R"(,"target_kind":"citation","target_id":)" +
                std::to_string(citation_) + R"(,"text":"Seen in 1990","private":false,"format":"plain"})");

  auto changed = expect_announced(
      [&] { return set_record_note("citation", citation_, "Seen again", true, "markup", state, app); });
  // The same id shows that the note was changed in place and not replaced. A refused call would
  // become an empty optional here, which cannot equal the id, so the check fails without throwing.
  EXPECT_EQ(changed.value_or(std::nullopt), *id);
  auto text_only = expect_announced(
      [&] { return set_record_note("citation", citation_, "Third", std::nullopt, std::nullopt, state, app); });
  // The text-only call gave neither setting, so true and markup must still be there from the call
  // before it.
  EXPECT_EQ(get_record_note("citation", citation_, state).value()->is_private, true);
  EXPECT_EQ(get_record_note("citation", citation_, state).value()->format, "markup");

  // Blanks remove the note and answer null; a second removal finds nothing
  // to change, records no step, and is still announced.
  auto removed = expect_announced(
      [&] { return set_record_note("citation", citation_, "  ", std::nullopt, std::nullopt, state, app); });
  EXPECT_EQ(wire(removed.value()), "null");
  // Counted after the first removal, so that the comparison below covers the second one alone.
  const std::string steps = text("SELECT COUNT(*) FROM op_history");
  auto again = expect_announced(
      [&] { return set_record_note("citation", citation_, "", std::nullopt, std::nullopt, state, app); });
  EXPECT_EQ(wire(again.value()), "null");
  EXPECT_EQ(text("SELECT COUNT(*) FROM op_history"), steps);
  EXPECT_EQ(wire(get_record_note("master_source", source_, state).value()), "null");
}

}  // namespace
}  // namespace qvl::app::commands
