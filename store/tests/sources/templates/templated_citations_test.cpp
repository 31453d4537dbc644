// Templated citations end to end: added as one step that undo takes back
// whole, edited and deleted with exact undo, refusals that leave nothing,
// and the source save with its template.
#include "qvl/store/sources/templates/templated_citations.hpp"

#include <gtest/gtest.h>

#include "history/workspace_fixture.hpp"
#include "qvl/store/sources/citation_edits.hpp"

namespace qvl::store::templates {
namespace {

using core::TemplateValues;
using test_support::error_of;

// The tree starts with one source and one link, so the updates below that have no WHERE clause
// touch just that link. Rows written through exec add no history step, which lets the tests count
// steps from zero.
class TemplatedCitations : public test_support::WorkspaceTree {
 protected:
  // Template "tc": shared "vol" (required) and "ed", per-citation "page"
  // and "detail"; full format and short format. Template "other" with a
  // shared "vol". Source 1 follows "other" with stored values.
  TemplatedCitations() {
    exec(
        "INSERT INTO source_template(id, template_id, name, category, bibliography_format, full_format, "
        "short_format) VALUES(70, 'tc', 'TC', 'c', '{title}', '{title}, v. {vol} ed. {ed}, p. {page} {detail} "
        "[{text}]', '{title} {page}'), (71, 'other', 'O', 'c', '{title}', NULL, NULL);"
        "INSERT INTO source_template_field(template_id, field_key, label, sort_order, required, citation_specific)"
        " VALUES (70, 'vol', 'Volume', 0, 1, 0), (70, 'ed', 'Edition', 1, 0, 0), (70, 'page', 'Page', 2, 0, 1),"
        "(70, 'detail', 'Detail', 3, 0, 1), (71, 'vol', 'Volume', 0, 0, 0);"
        "INSERT INTO master_source(id, title) VALUES(1, 'Register');"
        "INSERT INTO source_template_link(master_source_id, template_id, field_values) "
        "VALUES(1, 71, '{\"vol\":\"7\"}')");
  }
  // The history and log tables are not part of this text, since undo is not expected to restore
  // them; the two counters below cover them. Notes are not included either and need their own
  // count.
  std::string everything() {
    return state({"master_source", "source_template_link", "source_template_legacy", "source_template_conflict",
                  "citation", "citation_link", "setting"});
  }
  std::int64_t history_rows() { return count("SELECT COUNT(*) FROM op_history"); }
  std::int64_t edit_log_rows() { return count("SELECT COUNT(*) FROM change_log WHERE entity='edit'"); }
};

TEST_F(TemplatedCitations, AddIsOneStepAndUndoTakesItAllBack) {
  const std::string before = everything();
  const std::int64_t logs = edit_log_rows();
  // "vol" is required by "tc" but not given. The add still passes, because the link to "other"
  // already stores "7" under the same key.
  auto id = add_templated_citation(
      doc(), 1, "tc",
      {{"ed", "2nd"}, {"page", "12"}, {"text", "quoted"}, {"detail", "entry 3"}, {"blank", "  "}, {"author", "Ann"}});
  ASSERT_TRUE(id) << error_of(id);
  // Linked to "tc"; the stored "vol" survives although it was not resent;
  // the generic "author" fills the empty column.
  EXPECT_EQ(text("SELECT t.template_id || ' ' || l.field_values FROM source_template_link l JOIN source_template "
                 "t ON t.id=l.template_id"),
            R"(tc {"ed":"2nd","vol":"7"})");
  EXPECT_EQ(text("SELECT author FROM master_source WHERE id=1"), "Ann");
  auto column = [&](const std::string& name) {
    return text("SELECT " + name + " FROM citation WHERE id=" + std::to_string(*id));
  };
  // "page" and "text" go to columns of their own and are not repeated in template_values. The
  // blank value is dropped, and "vol" is absent there because this citation was not given one; the
  // footnote takes its 7 from the link.
  EXPECT_EQ(column("page_number"), "12");
  EXPECT_EQ(column("comment"), "quoted");
  EXPECT_EQ(column("template_values"), R"({"author":"Ann","detail":"entry 3","ed":"2nd"})");
  EXPECT_EQ(column("footnote"), "Register, v. 7 ed. 2nd, p. 12 entry 3 [quoted]");
  EXPECT_EQ(column("abbreviated"), "Register 12");
  // The rendered texts are stored a second time beside the template id. This copy allows a later
  // regeneration to tell a footnote that is still as rendered from one edited by hand.
  EXPECT_EQ(
      column("template_generated"),
      R"({"template_id":"tc","footnote":"Register, v. 7 ed. 2nd, p. 12 entry 3 [quoted]","abbreviated":"Register 12"})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM citation_link"), 0);
  // Relinking the source, filling its author and inserting the citation are several writes but one
  // history row, so a single undo must reverse them all.
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(last_step(), "workspace|Add templated citation");
  EXPECT_EQ(edit_log_rows(), logs + 1);
  const std::string after = everything();
  undo();
  EXPECT_EQ(everything(), before);
  redo();
  EXPECT_EQ(everything(), after);
}

TEST_F(TemplatedCitations, RefusedAddsLeaveNoTrace) {
  // With the stored "7" gone, nothing can stand in for the blank "vol" below.
  exec("UPDATE source_template_link SET field_values='{}'");
  const std::string before = everything();
  EXPECT_EQ(error_of(add_templated_citation(doc(), 1, "nope", {{"vol", "1"}})), "Template not found");
  EXPECT_EQ(error_of(add_templated_citation(doc(), 1, "tc", {{"vol", " "}})), "required field 'Volume' is empty");
  // The template exists and "vol" is filled, so the missing source 9 is the cause of this refusal.
  EXPECT_EQ(error_of(add_templated_citation(doc(), 9, "tc", {{"vol", "1"}})), "Query returned no rows");
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(history_rows(), 0);
  EXPECT_EQ(edit_log_rows(), 0);
}

TEST_F(TemplatedCitations, CitationEditedAndDeletedWithExactUndo) {
  auto id = add_templated_citation(doc(), 1, "tc", {{"vol", "3"}, {"page", "1"}, {"detail", "d"}});
  ASSERT_TRUE(id) << error_of(id);
  // The note and the setting refer to the citation by its id, in target_id and inside the
  // setting's name. The delete below has to remove both, and its undo has to bring them back.
  exec(
      "INSERT INTO person(id, guid) VALUES(40, 'g40');"
      "INSERT INTO record_note(target_kind, target_id, text) VALUES('citation', " +
      std::to_string(*id) +
      ", 'n');"
      "INSERT INTO setting(name, value) VALUES('citation-template:" +
      std::to_string(*id) + "', '{}')");
  // Taken after the extra rows are in, because the setting table is part of the comparison.
  const std::string added = everything();

  // Edit: a given shared "vol" is not stored (the stored one stays, and the
  // source's link value renders); "page" replaces, "detail" is dropped.
  CitationInput input;
  input.master_source_id = 1;
  input.page_number = "";
  // The link flag is set but the input has no target, so no link is made.
  auto saved =
      save_citation_checked(doc(), *id, input, std::nullopt, {{"vol", "9"}, {"page", "ignored"}}, std::nullopt, true);
  ASSERT_TRUE(saved) << error_of(saved);
  EXPECT_EQ(text("SELECT template_values FROM citation WHERE id=" + std::to_string(*id)),
            R"({"page":"ignored","vol":"3"})");
  // The empty page_number renders, not the "ignored" template value. The spaces left around the
  // empty page, detail and text shrink to one, giving "p. []", while the single space after "ed."
  // stays.
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=" + std::to_string(*id)), "Register, v. 3 ed. , p. []");
  EXPECT_EQ(last_step(), "workspace|Save citation");
  const std::string edited = everything();
  undo();
  EXPECT_EQ(everything(), added);
  redo();
  EXPECT_EQ(everything(), edited);

  // The given certainty 7 is stored as 3, the upper limit.
  ASSERT_TRUE(link_citation_edit(doc(), *id, {core::TargetKind::Person, 40}, 7));
  EXPECT_EQ(count("SELECT certainty FROM citation_link"), 3);
  const std::string linked = everything();
  ASSERT_TRUE(delete_citation_edit(doc(), *id));
  EXPECT_EQ(count("SELECT COUNT(*) FROM citation"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM citation_link"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM record_note"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE name LIKE 'citation-%'"), 0);
  EXPECT_EQ(last_step(), "workspace|Delete citation");
  undo();
  EXPECT_EQ(everything(), linked);
  // Notes are outside the compared text, so their return is checked separately.
  EXPECT_EQ(count("SELECT COUNT(*) FROM record_note"), 1);
}

TEST_F(TemplatedCitations, CitationSaveRefusalsComeFirst) {
  CitationInput input;
  input.master_source_id = 1;
  // Person 404 does not exist. This matters in the first case, where the link flag is set; the
  // later cases leave the flag off and reach their own refusals.
  input.target = LinkTarget{core::TargetKind::Person, 404};
  const std::string before = everything();
  struct Case {
    std::optional<std::int64_t> id;
    std::optional<std::string> template_id;
    TemplateValues values;
    bool link;
    const char* error;
  };
  // The source follows "other", so naming "tc" in the second case asks for a template change,
  // which a citation save refuses. The third case fails on the citation id 77.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, {}, true, "The selected record no longer exists in this tree"},
      {std::nullopt, "tc", {}, false, "Change the template in Edit Source first"},
      {77, std::nullopt, {}, false, "Citation no longer exists"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(save_citation_checked(doc(), c.id, input, c.template_id, c.values, std::nullopt, c.link)),
              c.error);
  // Pointing the link at "tc" gets the save past the template check, so that the required field is
  // what refuses it. The link is put back afterwards, since the final comparison is with the state
  // from before.
  exec("UPDATE source_template_link SET template_id=70, field_values='{}'");
  EXPECT_EQ(error_of(save_citation_checked(doc(), std::nullopt, input, "tc", {{"vol", ""}}, std::nullopt, false)),
            "required field 'Volume' is empty");
  exec("UPDATE source_template_link SET template_id=71, field_values='{\"vol\":\"7\"}'");
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(history_rows(), 0);
}

TEST_F(TemplatedCitations, NewCitationGetsItsFirstLinkWithClampedCertainty) {
  exec("INSERT INTO person(id, guid) VALUES(40, 'g40'), (41, 'g41'), (42, 'g42')");
  // Certainty is held between 0 and 3: 7 becomes 3, -2 becomes 0, and a missing value is stored as
  // 0.
  const std::vector<std::pair<std::optional<std::int64_t>, std::int64_t>> cases = {{7, 3}, {-2, 0}, {std::nullopt, 0}};
  // Each case links a different person, so the query by target_id finds exactly its own row.
  std::int64_t person = 40;
  for (const auto& [given, stored] : cases) {
    CitationInput input;
    input.master_source_id = 1;
    input.target = LinkTarget{core::TargetKind::Person, person};
    input.certainty = given;
    auto id = save_citation_checked(doc(), std::nullopt, input, std::nullopt, {{"x", "1"}}, std::nullopt, true);
    ASSERT_TRUE(id) << error_of(id);
    EXPECT_EQ(count("SELECT certainty FROM citation_link WHERE target_id=" + std::to_string(person)), stored);
    ++person;
  }
  // Without the link flag no link is made, even with a target.
  CitationInput input;
  input.master_source_id = 1;
  input.target = LinkTarget{core::TargetKind::Person, 40};
  auto unlinked = save_citation_checked(doc(), std::nullopt, input, std::nullopt, {}, std::nullopt, false);
  ASSERT_TRUE(unlinked);
  EXPECT_EQ(count("SELECT COUNT(*) FROM citation_link WHERE citation_id=" + std::to_string(*unlinked)), 0);
  // Citation 1 is the first one made in the loop, as the table was empty before, and it is linked
  // to person 40.
  ASSERT_TRUE(unlink_citation_edit(doc(), 1, {core::TargetKind::Person, 40}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM citation_link WHERE target_id=40"), 0);
  const std::int64_t steps = history_rows();
  // Removing a link that is already gone succeeds but changes nothing, so no step is recorded.
  ASSERT_TRUE(unlink_citation_edit(doc(), 1, {core::TargetKind::Person, 40}));
  EXPECT_EQ(history_rows(), steps);
}

TEST_F(TemplatedCitations, SourceSavedWithItsTemplateAsOneStep) {
  MasterSourceInput input;
  input.title = "New book";
  // No id means a new source. "page" is per citation and therefore does not reach the link's
  // shared values.
  auto id = save_source_with_template_checked(doc(), std::nullopt, input, "tc", {{"vol", "4"}, {"page", "p"}});
  ASSERT_TRUE(id) << error_of(id);
  EXPECT_EQ(text("SELECT l.field_values FROM source_template_link l WHERE master_source_id=" + std::to_string(*id)),
            R"({"vol":"4"})");
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(last_step(), "workspace|Save source");
  undo();
  // The undo removes the new source together with its link, leaving the one of each from the
  // fixture.
  EXPECT_EQ(count("SELECT COUNT(*) FROM master_source"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_link"), 1);
  // The redo has to restore the source under the same id, because the saves below go on using it.
  redo();
  // Saving without a template removes the link it had.
  ASSERT_TRUE(save_source_with_template_checked(doc(), *id, input, std::nullopt, {}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_link WHERE master_source_id=" + std::to_string(*id)), 0);
  EXPECT_EQ(history_rows(), 2);
  // A refused nested edit leaves nothing.
  const std::string before = everything();
  // The source has no link by now, so no stored "vol" can fill the blank one.
  EXPECT_EQ(error_of(save_source_with_template_checked(doc(), *id, input, "tc", {{"vol", ""}})),
            "required field 'Volume' is empty");
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(history_rows(), 2);
}

TEST_F(TemplatedCitations, ClipboardAndRegenerationOfOneCitation) {
  // The citation's reference note lives in a setting whose name ends in the citation id, and its
  // certainty in the links, so the clipboard is gathered from several tables.
  exec(
      "INSERT INTO person(id, guid) VALUES(40, 'g40'), (41, 'g41');"
      "INSERT INTO citation(id, master_source_id, page_number, include_comment, template_values) "
      "VALUES(5, 1, 'p', 1, '{\"a\":\"b\"}');"
      "INSERT INTO citation_link(citation_id, target_kind, target_id, certainty) VALUES(5, 'person', 40, 1),"
      "(5, 'person', 41, 2);"
      "INSERT INTO setting(name, value) VALUES('citation-extra:5', '{\"reference_note\":\"note\"}')");
  auto clipboard = read_citation_clipboard(doc(), 5);
  ASSERT_TRUE(clipboard) << error_of(clipboard);
  EXPECT_EQ(clipboard->master_source_id, 1);
  EXPECT_EQ(clipboard->page_number, std::optional<std::string>("p"));
  EXPECT_TRUE(clipboard->include_comment);
  EXPECT_EQ(clipboard->template_values, R"({"a":"b"})");
  // One certainty stands for both links: 2, from person 41. Without links it is 0, as checked
  // below.
  EXPECT_EQ(clipboard->certainty, 2);
  EXPECT_EQ(clipboard->extra.reference_note, std::optional<std::string>("note"));
  EXPECT_FALSE(clipboard->template_generated);
  exec("DELETE FROM citation_link");
  EXPECT_EQ(read_citation_clipboard(doc(), 5)->certainty, 0);
  EXPECT_EQ(error_of(read_citation_clipboard(doc(), 6)), "Query returned no rows");

  // The recorded footnote is NULL and so is the citation's own, so the citation still counts as
  // generated. Template "other" has no full format, so the bibliography format '{title}' is
  // rendered and gives "Register".
  exec("UPDATE citation SET template_generated=json_object('template_id','other','footnote',NULL,'abbreviated',NULL)");
  ASSERT_TRUE(regenerate_citation_of(doc(), 5));
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=5"), "Register");
  EXPECT_EQ(error_of(regenerate_citation_of(doc(), 6)), "Query returned no rows");
}

}  // namespace
}  // namespace qvl::store::templates
