// Storing a source's template values and relinking its template: refusals
// before any write, canonical columns filled or kept aside, legacy data for
// everything a change loses, and undo giving back the exact rows.
#include "qvl/store/sources/templates/template_field_values.hpp"

#include <gtest/gtest.h>

#include "history/workspace_fixture.hpp"
#include "qvl/store/sources/source_edits.hpp"
#include "qvl/store/sources/repository_edits.hpp"

namespace qvl::store::templates {
namespace {

using core::TemplateValues;
using test_support::error_of;

class TemplateFieldValues : public test_support::WorkspaceTree {
 protected:
  // Template "ta": shared "vol" (required), "note" (default 'n.d.'),
  // "title"; per-citation "page" (required). Template "tb": shared "vol",
  // "other". Source 1 follows "ta".
  TemplateFieldValues() {
    exec(
        "INSERT INTO repository(id, name) VALUES(5, 'Archive'), (3, 'Archive'), (8, 'Library');"
        "INSERT INTO source_template(id, template_id, name, category, bibliography_format) VALUES"
        "(70, 'ta', 'TA', 'c', '{title} v{vol}'), (71, 'tb', 'TB', 'c', '{other}');"
        "INSERT INTO source_template_field(template_id, field_key, label, sort_order, required, default_value, "
        "citation_specific) VALUES (70, 'vol', 'Volume', 0, 1, NULL, 0), (70, 'note', 'Note', 1, 0, 'n.d.', 0),"
        "(70, 'title', 'Title', 2, 0, NULL, 0), (70, 'page', 'Page', 3, 1, NULL, 1),"
        "(71, 'vol', 'Volume', 0, 0, NULL, 0), (71, 'other', 'Other', 1, 0, NULL, 0);"
        "INSERT INTO master_source(id, title, author) VALUES(1, 'Register', 'Ann'), (2, 'Plain', NULL);"
        "INSERT INTO source_template_link(master_source_id, template_id, field_values) "
        "VALUES(1, 70, '{\"vol\":\"1\",\"note\":\"x\"}');"
        "INSERT INTO citation(id, master_source_id, page_number, template_generated) VALUES(10, 1, '4', "
        "json_object('template_id','ta','footnote',NULL,'abbreviated',NULL))");
  }
  std::string everything() {
    return state(
        {"master_source", "source_template_link", "source_template_legacy", "source_template_conflict", "citation"});
  }
  std::string link_values(int source = 1) {
    return text("SELECT field_values FROM source_template_link WHERE master_source_id=" + std::to_string(source));
  }
  std::string legacy() {
    return text(
        "SELECT COALESCE(group_concat(origin || ' ' || payload, ' / '), '') FROM (SELECT * FROM "
        "source_template_legacy ORDER BY id)");
  }
};

TEST_F(TemplateFieldValues, RefusalsWriteNothing) {
  const std::string before = everything();
  struct Case {
    std::int64_t source;
    TemplateValues values;
    const char* error;
  };
  const std::vector<Case> cases = {
      {2, {{"vol", "1"}}, "Choose a source template first"},
      {1, {{"vol", "  "}}, "required field 'Volume' is empty"},
      {99, {{"vol", "1"}}, "Choose a source template first"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(edit_source_template_fields(doc(), c.source, c.values)), c.error);
  EXPECT_EQ(error_of(change_source_template(doc(), 99, "ta")), "The selected record no longer exists in this tree");
  EXPECT_EQ(error_of(change_source_template(doc(), 1, "nope")), "Template not found");
  EXPECT_EQ(undo_depth(), 0);
  EXPECT_EQ(everything(), before);
}

TEST_F(TemplateFieldValues, StoresSharedValuesWholeAndFillsOrKeepsCanonicalOnes) {
  const std::string before = everything();
  // "page" is per citation and "zzz" unknown: both dropped. "note" is not
  // given, so it loses its stored value. An empty author column is filled;
  // a different title is kept aside; an equal-after-trim one is not.
  auto done = edit_source_template_fields(doc(), 1,
                                          {{"vol", " 2 "},
                                           {"page", "9"},
                                           {"zzz", "z"},
                                           {"title", "Other title"},
                                           {"publisher_location", "Leeds"},
                                           {"publisher_place", "York"},
                                           {"repository", " Archive "}});
  ASSERT_TRUE(done) << error_of(done);
  EXPECT_EQ(link_values(), R"({"vol":" 2 "})");
  EXPECT_EQ(text("SELECT title || '|' || publisher_location || '|' || repository_id FROM master_source WHERE id=1"),
            "Register|Leeds|3");
  EXPECT_EQ(
      legacy(),
      R"(canonical values that differ from the source {"field_values":{"publisher_place":"York","title":"Other title"},"template_id":"ta"})");
  // The citation was generated, so it was rendered again.
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=10"), "Register v 2");
  EXPECT_EQ(last_step(), "workspace|Edit source template fields");
  EXPECT_EQ(undo_depth(), 1);
  const std::string after = everything();
  undo();
  EXPECT_EQ(everything(), before);
  redo();
  EXPECT_EQ(everything(), after);

  // The same values again: only the disagreeing canonical values add a
  // legacy record; the same store without them records no step.
  ASSERT_TRUE(edit_source_template_fields(doc(), 1, {{"vol", " 2 "}, {"title", "Other title"}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_legacy"), 2);
  EXPECT_EQ(undo_depth(), 2);
  ASSERT_TRUE(edit_source_template_fields(doc(), 1, {{"vol", " 2 "}, {"title", " Register "}, {"page", "1"}}));
  EXPECT_EQ(undo_depth(), 2);
}

TEST_F(TemplateFieldValues, UnknownRepositoryNameStaysInTheLink) {
  ASSERT_TRUE(edit_source_template_fields(doc(), 1, {{"vol", "1"}, {"repository", "Nowhere"}}));
  EXPECT_EQ(link_values(), R"({"repository":"Nowhere","vol":"1"})");
  EXPECT_EQ(text("SELECT COALESCE(repository_id, 'none') FROM master_source WHERE id=1"), "none");
}

TEST_F(TemplateFieldValues, ChangingTheTemplateKeepsSharedKeysAndRecordsTheRest) {
  exec("INSERT INTO source_template_conflict(master_source_id, message) VALUES(1, 'warn')");
  const std::string before = everything();
  ASSERT_TRUE(change_source_template(doc(), 1, "tb"));
  EXPECT_EQ(text("SELECT t.template_id FROM source_template_link l JOIN source_template t ON t.id=l.template_id"),
            "tb");
  EXPECT_EQ(link_values(), R"({"vol":"1"})");
  EXPECT_EQ(legacy(), R"(removed source template {"field_values":{"note":"x","vol":"1"},"template_id":"ta"})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_conflict WHERE resolved=0"), 0);
  EXPECT_EQ(text("SELECT COALESCE(footnote,'<null>') FROM citation WHERE id=10"), "<null>");
  EXPECT_EQ(last_step(), "workspace|Change source template");
  const std::string after = everything();
  undo();
  EXPECT_EQ(everything(), before);
  redo();
  EXPECT_EQ(everything(), after);

  // The same template without open conflicts: nothing at all.
  ASSERT_TRUE(change_source_template(doc(), 1, "tb"));
  EXPECT_EQ(undo_depth(), 1);
  // Same template with an open conflict: relinked, values kept, resolved.
  exec("INSERT INTO source_template_conflict(master_source_id, message) VALUES(1, 'again')");
  ASSERT_TRUE(change_source_template(doc(), 1, "tb"));
  EXPECT_EQ(link_values(), R"({"vol":"1"})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_conflict WHERE resolved=0"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_legacy"), 1);

  // Removing the template keeps every value as legacy data.
  ASSERT_TRUE(change_source_template(doc(), 1, std::nullopt));
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_link"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_legacy"), 2);
  EXPECT_EQ(text("SELECT payload FROM source_template_legacy ORDER BY id DESC LIMIT 1"),
            R"({"field_values":{"vol":"1"},"template_id":"tb"})");
  // A source without values loses nothing by removal: no record.
  ASSERT_TRUE(change_source_template(doc(), 2, "tb"));
  ASSERT_TRUE(change_source_template(doc(), 2, std::nullopt));
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_legacy WHERE master_source_id=2"), 0);
}

TEST_F(TemplateFieldValues, UnrecordedFormsWriteTheSameRowsWithoutAStep) {
  // Blank required fields are named instead of refused.
  auto empty = edit_source_template_fields_unrecorded(doc(), 1, {{"vol", " "}, {"title", "Other title"}});
  ASSERT_TRUE(empty) << error_of(empty);
  EXPECT_EQ(*empty, std::vector<std::string>{"Volume"});
  EXPECT_EQ(link_values(), R"({"vol":" "})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_legacy"), 1);
  ASSERT_TRUE(change_source_template_unrecorded(doc(), 2, "tb"));
  EXPECT_EQ(link_values(2), "{}");
  EXPECT_EQ(error_of(change_source_template_unrecorded(doc(), 2, "nope")), "Template not found");
  EXPECT_EQ(error_of(edit_source_template_fields_unrecorded(doc(), 99, {})), "Choose a source template first");
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(TemplateFieldValues, SourceAndRepositorySavesRegenerateGeneratedCitations) {
  exec(
      "INSERT INTO citation(id, master_source_id, page_number, footnote, template_generated) VALUES(11, 1, '5', "
      "'mine', json_object('template_id','ta','footnote','was','abbreviated',NULL));"
      "UPDATE master_source SET repository_id=8 WHERE id=1;"
      "UPDATE source_template SET bibliography_format='{title} v{vol} ({repository})' WHERE id=70");
  const std::string before = everything();
  MasterSourceInput input;
  input.title = "New title";
  input.repository_id = 8;
  ASSERT_TRUE(save_source_edit(doc(), 1, input));
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=10"), "New title v1 (Library)");
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=11"), "mine");
  undo();
  EXPECT_EQ(everything(), before);
  redo();

  Repository renamed;
  renamed.name = "City Library";
  ASSERT_TRUE(save_repository_edit(doc(), 8, renamed));
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=10"), "New title v1 (City Library)");
  EXPECT_EQ(last_step(), "workspace|Save repository");
  undo();
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=10"), "New title v1 (Library)");

  // The citations moved by a replace lose their generated state; the
  // remaining source's own generated citations are rendered again.
  exec(
      "INSERT INTO citation(id, master_source_id, template_generated) VALUES(12, 2, "
      "json_object('template_id','ta','footnote',NULL,'abbreviated',NULL));"
      "UPDATE master_source SET title='Kept' WHERE id=1");
  ASSERT_TRUE(replace_source_edit(doc(), 2, 1));
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=10"), "Kept v1 (Library)");
  EXPECT_EQ(text("SELECT COALESCE(footnote,'<null>') FROM citation WHERE id=12"), "<null>");
}

}  // namespace
}  // namespace qvl::store::templates
