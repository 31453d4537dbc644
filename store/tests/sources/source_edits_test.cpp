// Source and repository edits: refusals before the frame, the step each
// edit records, and undo/redo bringing back everything a delete or replace
// took with it (cascades and triggers included).
#include "qvl/store/sources/source_edits.hpp"

#include <gtest/gtest.h>

#include "qvl/store/sources/repository_edits.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

// Drives source and repository edits on a workspace tree and checks them through the database.
// Most tests take a text snapshot of the tables an edit can reach, run the edit, and compare
// snapshots after a refusal, an undo or a redo. The undo depth tells whether a step was recorded,
// and the last step's label tells which one. The repository tests reuse the same fixture, so both
// kinds of edit are measured against one set of tables.
class SourceEdits : public WorkspaceTree {
 protected:
  // Equal snapshots prove equality for these ten tables only. A table that an edit starts to touch
  // has to be added here, or a faulty undo of it would go unseen.
  std::string everything() {
    return state({"master_source", "citation", "record_note", "media_link", "media_item", "task", "web_link",
                  "source_template_link", "setting", "repository"});
  }

  //! A source with a note, a media link, a task, a web link, a template
  //! link and GEDCOM extras.
  void source_with_everything(int id) {
    // The id also goes into the media item's id, file name and guid, so calls with different ids
    // do not collide. Template 1 is shared between them, hence its INSERT OR IGNORE. Notes, media
    // links, tasks and web links refer to the source by kind and id, the setting only by its name.
    // No citation is added, since one would make a delete refuse.
    std::string s = std::to_string(id);
    exec("INSERT INTO master_source(id, title) VALUES(" + s + ", 'Register " + s +
         "');"
         "INSERT INTO record_note(target_kind, target_id, text) VALUES('master_source', " +
         s + ", 'note " + s +
         "');"
         "INSERT INTO media_item(id, file_name, guid) VALUES(" +
         s + ", 'media/p" + s + ".jpg', 'g" + s +
         "');"
         "INSERT INTO media_link(media_item_id, target_kind, target_id) VALUES(" +
         s + ", 'master_source', " + s +
         ");"
         "INSERT INTO task(target_kind, target_id, text) VALUES('master_source', " +
         s +
         ", 'find the book');"
         "INSERT INTO web_link(target_kind, target_id, url) VALUES('master_source', " +
         s +
         ", 'https://example.org/');"
         "INSERT OR IGNORE INTO source_template(id, template_id, name, bibliography_format) VALUES(1, 't', 'T', "
         "'{title}');"
         "INSERT INTO source_template_link(master_source_id, template_id) VALUES(" +
         s +
         ", 1);"
         "INSERT INTO setting(name, value) VALUES('gedcom-extra:master_source:" +
         s + "', '[]');");
  }
};

TEST_F(SourceEdits, RefusalsComeBeforeTheFrameAndChangeNothing) {
  // Source 1 carries two citations, the number that the delete refusal must quote; source 2 has
  // none and serves for the replace refusals.
  exec(
      "INSERT INTO master_source(id, title) VALUES(1, 'A'), (2, 'B');"
      "INSERT INTO citation(master_source_id) VALUES(1), (1)");
  MasterSourceInput blank;
  // The ideographic space U+3000 counts as blank as well, so the title check goes beyond ASCII
  // whitespace.
  blank.title = " \t\u3000";
  const std::string before = everything();
  EXPECT_EQ(error_of(save_source_edit(doc(), 1, blank)), "Source title is required");
  EXPECT_EQ(error_of(delete_source_edit(doc(), 1)), "Source has 2 citations. Remove those citations first.");
  EXPECT_EQ(error_of(replace_source_edit(doc(), 2, 2)), "Choose a different source");
  EXPECT_EQ(error_of(replace_source_edit(doc(), 9, 1)), "Source no longer exists");
  EXPECT_EQ(error_of(replace_source_edit(doc(), 2, 9)), "Replacement source no longer exists");
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(undo_depth(), 0);
}

// Adding stores the title with its outer spaces, while updating the same row with the same input
// trims it. The undo must therefore bring back the spaces too.
TEST_F(SourceEdits, SaveAddsAsGivenAndUpdatesTrimmed) {
  MasterSourceInput input;
  input.title = "  Parish register  ";
  input.author = "Clerk";
  auto id = save_source_edit(doc(), std::nullopt, input);
  ASSERT_TRUE(id.has_value()) << error_of(id);
  EXPECT_EQ(last_step(), "workspace|Save source");
  // Nothing existed before the add, so the saved state is an empty list for each table. The query
  // needs no ordering because this is the only step so far.
  EXPECT_EQ(text("SELECT before_json FROM op_history"), "{\"citation\":[],\"master_source\":[]}");
  EXPECT_EQ(text("SELECT title FROM master_source"), "  Parish register  ");

  // An empty optional clears the column on update: the author becomes NULL and does not keep
  // "Clerk".
  input.author.reset();
  ASSERT_TRUE(save_source_edit(doc(), *id, input).has_value());
  EXPECT_EQ(text("SELECT title FROM master_source"), "Parish register");
  EXPECT_EQ(text("SELECT author FROM master_source"), "<null>");
  undo();
  EXPECT_EQ(text("SELECT title || '|' || author FROM master_source"), "  Parish register  |Clerk");
  redo();
  EXPECT_EQ(text("SELECT title FROM master_source"), "Parish register");
}

// The title is valid, so the save gets past the blank check and fails only when it finds no row
// 77. The autocommit check shows that the frame opened by then was closed again.
TEST_F(SourceEdits, SavingAVanishedSourceFailsInsideTheFrame) {
  MasterSourceInput input;
  input.title = "Register";
  EXPECT_EQ(error_of(save_source_edit(doc(), 77, input)), "Source no longer exists");
  EXPECT_EQ(count("SELECT COUNT(*) FROM master_source"), 0);
  EXPECT_EQ(undo_depth(), 0);
  EXPECT_TRUE(doc().is_autocommit());
}

TEST_F(SourceEdits, DeleteTakesEverythingAndOneUndoBringsItBack) {
  source_with_everything(1);
  const std::string before = everything();
  auto deleted = delete_source_edit(doc(), 1);
  ASSERT_TRUE(deleted.has_value()) << error_of(deleted);
  EXPECT_EQ(*deleted, 1);
  EXPECT_EQ(last_step(), "workspace|Delete source");
  // These rows must all go with the source although the edit is given nothing but its id. The
  // snapshots around it then show that a single undo restores them all.
  for (const char* table : {"master_source", "record_note", "media_link", "task", "web_link", "source_template_link"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:%'"), 0);
  const std::string after = everything();
  undo();
  EXPECT_EQ(everything(), before);
  redo();
  EXPECT_EQ(everything(), after);
}

// Deleting what is already gone counts as success and returns the id asked for, but must not leave
// an empty step for the user to undo.
TEST_F(SourceEdits, DeletingAnAbsentSourceAnswersItsIdWithoutAStep) {
  auto deleted = delete_source_edit(doc(), 5);
  ASSERT_TRUE(deleted.has_value()) << error_of(deleted);
  EXPECT_EQ(*deleted, 5);
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(SourceEdits, ReplaceMovesCitationsAndAttachmentsAndUndoRestores) {
  source_with_everything(1);
  // The citation has both a finished footnote and template data, because a replace treats the two
  // differently: the footnote text stays, the template data is cleared.
  exec(
      "INSERT INTO master_source(id, title) VALUES(2, 'B');"
      "INSERT INTO citation(id, master_source_id, footnote, template_generated) "
      "VALUES(10, 1, 'Register 1, p. 4', '{\"template_id\":\"t\"}')");
  const std::string before = everything();
  auto kept = replace_source_edit(doc(), 1, 2);
  ASSERT_TRUE(kept.has_value()) << error_of(kept);
  EXPECT_EQ(*kept, 2);
  EXPECT_EQ(last_step(), "workspace|Replace source");
  // COALESCE is needed because a NULL operand would turn the whole joined text into NULL.
  EXPECT_EQ(text("SELECT master_source_id || '|' || footnote || '|' || COALESCE(template_generated, 'NULL') "
                 "FROM citation WHERE id=10"),
            "2|Register 1, p. 4|NULL");
  EXPECT_EQ(count("SELECT COUNT(*) FROM master_source"), 1);
  // What hung on source 1 now hangs on source 2, one row in each table. The GEDCOM extras are the
  // exception: they are dropped with the old source.
  for (const char* table : {"record_note", "media_link", "task", "web_link"})
    EXPECT_EQ(
        count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE target_kind='master_source' AND target_id=2"), 1)
        << table;
  EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE name='gedcom-extra:master_source:1'"), 0);
  undo();
  EXPECT_EQ(everything(), before);
}

// Moving source 1's link to media item 1 over to source 2 would repeat a link that is there
// already, and the unique constraint refuses it. The replace must then undo its other moves too,
// or the attachments would be split between both sources.
TEST_F(SourceEdits, ReplaceFailsWholeWhenBothSourcesLinkTheSameMedia) {
  source_with_everything(1);
  exec(
      "INSERT INTO master_source(id, title) VALUES(2, 'B');"
      "INSERT INTO media_link(media_item_id, target_kind, target_id) VALUES(1, 'master_source', 2)");
  const std::string before = everything();
  auto failed = replace_source_edit(doc(), 1, 2);
  EXPECT_NE(error_of(failed).find("UNIQUE constraint failed"), std::string::npos) << error_of(failed);
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(undo_depth(), 0);
}

// One pairing of notes for a replace: `gone` belongs to the source that disappears, `kept` to the
// one that stays. An empty optional means that the source has no note row at all, which differs
// from a row with blank text.
struct NoteMergeCase {
  const char* name;
  std::optional<std::pair<const char*, const char*>> gone;  // text, format
  std::optional<std::pair<const char*, const char*>> kept;
  const char* expected;  // "text|format" of the one note left
};

// The kept note comes first, then an empty line, then the other: "Y" and "X" give "Y\n\nX". A
// blank side adds neither text nor separator. When the formats differ the result is plain and the
// markup is taken out, so "**bold** X" arrives as "bold X".
TEST_F(SourceEdits, ReplaceMergesRecordNotes) {
  const NoteMergeCase cases[] = {
      {"both", std::pair{"X", "plain"}, std::pair{"Y", "plain"}, "Y\n\nX|plain"},
      {"kept blank", std::pair{"X", "plain"}, std::pair{"  ", "plain"}, "X|plain"},
      {"gone blank", std::pair{"\n", "plain"}, std::pair{"Y", "plain"}, "Y|plain"},
      {"only gone", std::pair{"X", "markup"}, std::nullopt, "X|markup"},
      {"formats differ", std::pair{"**bold** X", "markup"}, std::pair{"Y", "plain"}, "Y\n\nbold X|plain"},
  };
  for (const NoteMergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reuses ids 1 and 2, so the rows left by the case before have to go first.
    exec(
        "DELETE FROM record_note; DELETE FROM master_source;"
        "INSERT INTO master_source(id, title) VALUES(1, 'A'), (2, 'B')");
    // The id serves as both note id and source id, so note 1 starts on source 1; that is how the
    // check below can tell a moved note from a newly written one. A failed ASSERT in here leaves
    // only the lambda, not the test.
    auto add = [&](int id, const std::pair<const char*, const char*>& note) {
      auto done = execute_cached(
          doc(),
          "INSERT INTO record_note(id, target_kind, target_id, text, format) VALUES(?1, 'master_source', ?1, ?2, ?3)",
          Params{id, note.first, note.second}.span());
      ASSERT_TRUE(done.has_value()) << error_of(done);
    };
    if (c.gone) add(1, *c.gone);
    if (c.kept) add(2, *c.kept);
    ASSERT_TRUE(replace_source_edit(doc(), 1, 2).has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM record_note"), 1);
    EXPECT_EQ(text("SELECT text || '|' || format FROM record_note WHERE target_id=2"), c.expected);
    if (!c.kept) {
      EXPECT_EQ(count("SELECT id FROM record_note"), 1) << "the moved note keeps its id";
    }
  }
}

// Adds nothing to the fixture; it gives the repository tests a suite name of their own while
// sharing the snapshot, which covers the repository table too.
class RepositoryEdits : public SourceEdits {};

TEST_F(RepositoryEdits, RefusalsComeBeforeTheFrame) {
  // Repository 1 is in use by a source, which blocks its delete.
  exec(
      "INSERT INTO repository(id, name) VALUES(1, 'A'), (2, 'B');"
      "INSERT INTO master_source(title, repository_id) VALUES('S', 1)");
  Repository blank;
  blank.name = "   ";
  EXPECT_EQ(error_of(save_repository_edit(doc(), std::nullopt, blank)), "Repository name is required");
  EXPECT_EQ(error_of(delete_repository_edit(doc(), 1)), "Repository is used by a source; detach it there first");
  EXPECT_EQ(error_of(replace_repository_edit(doc(), 1, 1)), "Choose a different repository");
  EXPECT_EQ(error_of(replace_repository_edit(doc(), 9, 1)), "Repository no longer exists");
  EXPECT_EQ(error_of(replace_repository_edit(doc(), 1, 9)), "Replacement repository no longer exists");
  // A valid name is needed here: a blank one would be refused for the name before the missing row
  // 9 came to light.
  Repository named;
  named.name = "Archive";
  EXPECT_EQ(error_of(save_repository_edit(doc(), 9, named)), "Repository no longer exists");
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(RepositoryEdits, SaveStoresEachValueInItsColumnAndTheNameUntrimmed) {
  // Every field gets a different value, so two columns swapped in the statement would show in the
  // joined text.
  Repository r;
  r.name = " Archive ";
  r.contact = "Ann";
  r.address = "1 High St";
  r.phone = "555";
  r.email = "a@example.org";
  auto id = save_repository_edit(doc(), std::nullopt, r);
  ASSERT_TRUE(id.has_value()) << error_of(id);
  EXPECT_EQ(last_step(), "workspace|Save repository");
  EXPECT_EQ(text("SELECT name||'|'||contact||'|'||address||'|'||phone||'|'||email FROM repository"),
            " Archive |Ann|1 High St|555|a@example.org");
  // As with sources, an empty optional writes NULL over the stored value, and undo brings "555"
  // back.
  r.phone.reset();
  ASSERT_TRUE(save_repository_edit(doc(), *id, r).has_value());
  EXPECT_EQ(text("SELECT phone FROM repository"), "<null>");
  undo();
  EXPECT_EQ(text("SELECT phone FROM repository"), "555");
}

TEST_F(RepositoryEdits, DeleteAndReplaceCarryAttachmentsAndUndoRestores) {
  // Repository 1 will be replaced by 2, and 3 deleted. Only 1 is used by a source, so the delete
  // of 3 is not refused. Notes on both 1 and 2 make the replace merge them instead of just moving
  // one.
  exec(
      "INSERT INTO repository(id, name) VALUES(1, 'A'), (2, 'B'), (3, 'C');"
      "INSERT INTO master_source(id, title, repository_id) VALUES(1, 'S', 1);"
      "INSERT INTO record_note(target_kind, target_id, text) VALUES('repository', 1, 'X'), ('repository', 2, 'Y'), "
      "('repository', 3, 'Z');"
      "INSERT INTO task(target_kind, target_id, text) VALUES('repository', 1, 'visit'), ('repository', 3, 'call');"
      "INSERT INTO web_link(target_kind, target_id, url) VALUES('repository', 1, 'https://a.example/'), ('repository', "
      "3, 'https://c.example/');"
      "INSERT INTO setting(name, value) VALUES('gedcom-extra:repository:1', '[]'), ('gedcom-extra:repository:3', "
      "'[]')");
  const std::string start = everything();

  ASSERT_TRUE(replace_repository_edit(doc(), 1, 2).has_value());
  EXPECT_EQ(last_step(), "workspace|Replace repository");
  // Here count() reads the column's value, not a number of rows: the one source now points at
  // repository 2.
  EXPECT_EQ(count("SELECT repository_id FROM master_source"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM task WHERE target_kind='repository' AND target_id=2"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM web_link WHERE target_kind='repository' AND target_id=2"), 1);
  EXPECT_EQ(text("SELECT text FROM record_note WHERE target_id=2"), "Y\n\nX");
  EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE name='gedcom-extra:repository:1'"), 0);

  ASSERT_TRUE(delete_repository_edit(doc(), 3).has_value());
  EXPECT_EQ(last_step(), "workspace|Delete repository");
  // No target_kind filter is needed, since only repository rows were given target id 3.
  EXPECT_EQ(count("SELECT COUNT(*) FROM record_note WHERE target_id=3"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM task WHERE target_id=3"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM web_link WHERE target_id=3"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE name='gedcom-extra:repository:3'"), 0);

  // Undo runs newest first: the delete of 3, then the replace of 1. The snapshot dates from before
  // both, so it matches only when the two steps are restored in full.
  undo();
  undo();
  EXPECT_EQ(everything(), start);
}

}  // namespace
}  // namespace qvl::store
