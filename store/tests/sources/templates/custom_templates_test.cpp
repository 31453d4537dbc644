/*
 * Checks saving, replacing and deleting source templates, and what a save does to the sources and
 * citations that use the template. Invalid templates are refused before a write; a valid save
 * replaces the field list, moves values between the source's link and its citations when a field
 * changes kind, and regenerates texts, all as one step of the history. The tests compare snapshots
 * of the tables involved before and after, and again after undo and redo. The last test also
 * writes to a tree with an older schema, where neither the checks nor the history apply.
 */
#include "qvl/store/sources/templates/custom_templates.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/tree_document_fixture.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store::templates {
namespace {

using core::FieldType;
using core::SourceTemplate;
using core::TemplateField;
using test_support::error_of;

// Builds a field that passes the checks unless the caller spoils its key or label. With
// citation_specific set, its value belongs to each citation; otherwise it is shared through the
// source's link.
TemplateField field(std::string key, bool citation_specific = false, std::string label = "Label") {
  TemplateField f;
  f.key = std::move(key);
  f.label = std::move(label);
  f.citation_specific = citation_specific;
  return f;
}

// The full and short formats stay unset. The default bibliography uses {title} without declaring
// such a field, which is allowed because title is a generic key.
SourceTemplate custom(std::vector<TemplateField> fields, std::string bibliography = "{title}") {
  SourceTemplate t;
  t.id = "custom-1";
  t.name = "Parish register";
  t.category = "Custom";
  t.fields = std::move(fields);
  t.bibliography_format = std::move(bibliography);
  return t;
}

// The tables a save or delete may touch. Citations and sources are included because a change of
// field kind rewrites citation values and a change of format rewrites generated texts, and an undo
// has to restore those as well.
const std::initializer_list<const char*> template_tables = {
    "source_template",        "source_template_field",    "source_template_link",
    "source_template_legacy", "source_template_conflict", "citation",
    "master_source"};

class CustomTemplates : public test_support::WorkspaceTree {
 protected:
  // Gives the row id of the template, not its text id. On failure it reports the error and returns
  // -1, and the test carries on.
  std::int64_t save(const SourceTemplate& t) {
    auto saved = save_source_template(doc(), t);
    EXPECT_TRUE(saved.has_value()) << error_of(saved);
    return saved.value_or(-1);
  }

  //! Source 1 linked to the saved template, its link values and citations
  //! with their own values (JSON texts).
  void link_source(const std::string& link_values, const std::vector<std::string>& citation_values) {
    // A primary key of 1 is fixed here, so a test that links more than once must first delete the
    // earlier source.
    exec("INSERT INTO master_source(id, title) VALUES (1, 'Census')");
    // The link takes its template id from a SELECT, so the template must be saved first: without
    // it no link is inserted and no error is raised. The values are pasted between single quotes
    // and must not contain one.
    exec("INSERT INTO source_template_link(master_source_id, template_id, field_values) SELECT 1, id, '" + link_values +
         "' FROM source_template WHERE template_id='custom-1'");
    // Citations are numbered from 10 in the order given, which is why the expected texts speak of
    // 10 and 11.
    std::int64_t id = 10;
    for (const std::string& values : citation_values)
      exec("INSERT INTO citation(id, master_source_id, template_values) VALUES (" + std::to_string(id++) + ", 1, '" +
           values + "')");
  }

  // The inner ORDER BY fixes the order of the joined text. Without citations group_concat yields
  // NULL, so the caller has to treat that case apart.
  std::string citation_values() {
    return text("SELECT group_concat(id || '=' || template_values, ' ') FROM (SELECT * FROM citation ORDER BY id)");
  }
  std::string link_values() { return text("SELECT field_values FROM source_template_link WHERE master_source_id=1"); }
  // Joins origin and payload with a space, oldest row first, and gives an empty text when nothing
  // was kept.
  std::string legacy() {
    return text(
        "SELECT COALESCE(group_concat(origin || ' ' || payload, ' | '), '') FROM "
        "(SELECT * FROM source_template_legacy ORDER BY id)");
  }
};

// Each refused template differs from a valid one in one respect, so the message can be tied to
// that change. The accepted ones at the end mark the other side of the same rules.
TEST_F(CustomTemplates, RefusesInvalidTemplatesBeforeWritingAnything) {
  struct Case {
    SourceTemplate given;
    const char* message;
  };
  // Copies a valid template and applies the change. Its keys page and Page differ only in case, so
  // the base itself shows that case counts in keys.
  auto with = [](auto change) {
    SourceTemplate t = custom({field("page"), field("Page"), field("vol_2")}, "{title} {page} {Page}");
    change(t);
    return t;
  };
  const char* required = "Template ID, name and bibliography format are required";
  const char* keys = "Field keys must be unique letters/numbers/underscores and have labels";
  const std::vector<Case> cases = {
      {with([](SourceTemplate& t) { t.id = " \t"; }), required},
      {with([](SourceTemplate& t) { t.name = ""; }), required},
      {with([](SourceTemplate& t) { t.bibliography_format = "\u3000"; }), required},
      {with([](SourceTemplate& t) { t.fields.push_back(field("my key")); }), keys},
      {with([](SourceTemplate& t) { t.fields.push_back(field("")); }), keys},
      {with([](SourceTemplate& t) { t.fields.push_back(field("page ")); }), keys},
      {with([](SourceTemplate& t) { t.fields.push_back(field("n\u00e9")); }), keys},
      {with([](SourceTemplate& t) { t.fields.push_back(field("a-b")); }), keys},
      {with([](SourceTemplate& t) { t.fields.push_back(field("page")); }), keys},
      {with([](SourceTemplate& t) { t.fields.push_back(field("note", false, " ")); }), keys},
      {with([](SourceTemplate& t) { t.bibliography_format = "{{title}}"; }), "Unknown template field {}"},
      {with([](SourceTemplate& t) { t.bibliography_format = "{ title}"; }), "Unknown template field { title}"},
      {with([](SourceTemplate& t) { t.bibliography_format = "{title }"; }), "Unknown template field {title }"},
      {with([](SourceTemplate& t) { t.bibliography_format = "{place} {x}"; }), "Unknown template field {place}"},
      {with([](SourceTemplate& t) { t.bibliography_format = "a {titl{page}"; }), "Unknown template field {titl}"},
      {with([](SourceTemplate& t) { t.bibliography_format = "{}"; }), "Unknown template field {}"},
      {with([](SourceTemplate& t) {
         // Both formats name an unknown field, and the message must be about {a}: the full format
         // is checked before the short one.
         t.full_format = "{a}";
         t.short_format = "{b}";
       }),
       "Unknown template field {a}"},
      {with([](SourceTemplate& t) { t.short_format = "{PAGE}"; }), "Unknown template field {PAGE}"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(save_source_template(doc(), c.given)), c.message) << c.message;
  // The second id is the blank one from the first case, so a template written under it would be
  // noticed too.
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template WHERE template_id IN ('custom-1',' \t')"), 0);
  // A refusal must not leave a step in the history either.
  EXPECT_EQ(undo_depth(), 0);

  // Accepted: undeclared generic keys, a trailing opening brace, a closing
  // brace without an opening one, empty full and short formats, keys that
  // differ only in case, and an empty category.
  for (const SourceTemplate& t : {
           // With no declared fields at all, {page} is still accepted as a generic key, whereas
           // {place} was refused above even with fields present.
           with([](SourceTemplate& t) {
             t.fields.clear();
             t.bibliography_format = "{title}, p. {page}";
           }),
           with([](SourceTemplate& t) { t.bibliography_format = "x } {vol_2} {title"; }),
           with([](SourceTemplate& t) {
             // These formats are present but empty, which differs from unset; there is no name in
             // them to check. A blank bibliography, by contrast, is refused.
             t.full_format = "";
             t.short_format = "";
             t.category = "";
           }),
       })
    EXPECT_TRUE(save_source_template(doc(), t).has_value()) << t.bibliography_format;
}

// Follows one template through its first save, undo, redo, a replacement and repeated saves,
// checking the stored columns and the number of history steps.
TEST_F(CustomTemplates, SavesTheTemplateAndItsFieldsAsOneUndoableStep) {
  const std::string empty = state(template_tables);
  SourceTemplate t = custom({field("page", true), field("year")}, "{title}, {year}");
  // The second field sets type, required flag, default and hint, while the first keeps the
  // defaults, so one save shows both forms of each column.
  t.fields[1].field_type = FieldType::Date;
  t.fields[1].required = true;
  t.fields[1].default_value = "n.d.";
  t.fields[1].hint = "";
  t.short_format = "{title}";
  const std::int64_t id = save(t);
  EXPECT_EQ(last_step(), "workspace|Save source template");
  // The unset full format is stored as NULL, and the new template is not marked as built in.
  EXPECT_EQ(text("SELECT id || '|' || name || '|' || category || '|' || bibliography_format || '|' || "
                 "COALESCE(full_format, '<null>') || '|' || short_format || '|' || is_builtin FROM source_template "
                 "WHERE template_id='custom-1'"),
            std::to_string(id) + "|Parish register|Custom|{title}, {year}|<null>|{title}|0");
  // The sort order is the position in the list, counted from 0. An unset hint stays NULL, while
  // the hint set to an empty text is stored as such, hence the gap between the last two commas.
  EXPECT_EQ(
      text("SELECT group_concat(f, ' ') FROM (SELECT field_key || ',' || label || ',' || field_type || ',' || "
           "required || ',' || sort_order || ',' || COALESCE(default_value, '<null>') || ',' || "
           "COALESCE(hint, '<null>') || ',' || citation_specific AS f FROM source_template_field WHERE template_id="
           "(SELECT id FROM source_template WHERE template_id='custom-1') ORDER BY sort_order)"),
      "page,Label,text,0,0,<null>,<null>,1 year,Label,date,1,1,n.d.,,0");
  const std::string saved = state(template_tables);
  // One undo has to remove the template and its field rows together, and one redo has to bring
  // back the same rows, ids included.
  undo();
  EXPECT_EQ(state(template_tables), empty);
  redo();
  EXPECT_EQ(state(template_tables), saved);

  // Replacing it changes name, formats and the whole field list; saving a
  // template with fields again is a step, since its field rows are new.
  t.name = "Register";
  // The new list replaces the old one as a whole, so the rows for page and year must go.
  t.fields = {field("entry")};
  t.bibliography_format = "{entry}";
  t.short_format.reset();
  // The row id survives a replacement, so links that point to the template by that id stay valid.
  EXPECT_EQ(save(t), id);
  EXPECT_EQ(text("SELECT group_concat(field_key) FROM source_template_field WHERE template_id=" + std::to_string(id)),
            "entry");
  EXPECT_EQ(text("SELECT name || '|' || COALESCE(short_format, '<null>') FROM source_template "
                 "WHERE template_id='custom-1'"),
            "Register|<null>");
  // The template is unchanged since the last save, and still the depth rises by one.
  const std::int64_t depth = undo_depth();
  save(t);
  EXPECT_EQ(undo_depth(), depth + 1);
  // The first of these two saves removes the field and changes the format, so it is a step. The
  // second has no field rows to rewrite and changes nothing, so it is none: together with the save
  // above that makes depth + 2.
  t.fields.clear();
  t.bibliography_format = "{title}";
  save(t);
  save(t);
  EXPECT_EQ(undo_depth(), depth + 2);
}

TEST_F(CustomTemplates, SavingABuiltInIdReplacesItAndKeepsItBuiltIn) {
  // Inserted by SQL because a template saved through the library starts with is_builtin 0.
  exec(
      "DELETE FROM source_template WHERE template_id='custom-1';"
      "INSERT INTO source_template(template_id, name, bibliography_format, is_builtin) VALUES "
      "('custom-1','B','{title}',1)");
  // The template passed in says nothing about being built in; name and format are taken from it
  // while the flag stays 1.
  save(custom({field("page")}, "{title} {page}"));
  EXPECT_EQ(text("SELECT name || '|' || bibliography_format || '|' || is_builtin FROM source_template "
                 "WHERE template_id='custom-1'"),
            "Parish register|{title} {page}|1");
  // No source uses the template, so the refusal rests on the flag alone.
  EXPECT_EQ(error_of(delete_source_template_checked(doc(), "custom-1")), "Only unused custom templates can be deleted");
}

// Turns the field "volume" from shared to per citation or back and checks where its value ends up.
// The unchanged field "year" and undeclared keys such as "z" and "p" have to stay where they were.
TEST_F(CustomTemplates, MovesValuesOfFieldsThatChangeKindAndUndoesExactly) {
  struct Case {
    const char* name;
    std::string link;
    std::vector<std::string> citations;
    bool was_per_citation;  // the field "volume" before the save; after it is the other kind
    std::string link_after;
    std::string citations_after;
    std::string legacy_after;
  };
  // The trailing space is the separator that legacy() puts between origin and payload.
  const std::string legacy_origin = "shared values before the field became per citation ";
  // Towards per citation, a blank or missing value is filled from the link: citation 10 with " "
  // gets V1, while 11 keeps its V2. The shared value then leaves the link, and it is kept as
  // legacy when a citation disagrees or there is none to take it. Towards shared, the value moves
  // only if all citations hold the same one and the link has none: two times V3 becomes one V3 on
  // the link, but one citation without it, or an "L" already there, leaves the values in place.
  const std::vector<Case> cases = {
      {"to per citation: filled where missing, kept where a citation disagrees",
       R"({"volume":"V1","year":"1900"})",
       {R"({"volume":" "})", R"({"volume":"V2"})"},
       false,
       R"({"year":"1900"})",
       R"(10={"volume":"V1"} 11={"volume":"V2"})",
       legacy_origin + R"({"field_values":{"volume":"V1"},"template_id":"custom-1"})"},
      {"to per citation: every citation agrees, nothing kept",
       R"({"volume":"V1"})",
       {"{}", R"({"volume":"V1"})"},
       false,
       "{}",
       R"(10={"volume":"V1"} 11={"volume":"V1"})",
       ""},
      {"to per citation without citations: kept only as legacy",
       R"({"volume":"V1","z":"1"})",
       {},
       false,
       R"({"z":"1"})",
       "",
       legacy_origin + R"({"field_values":{"volume":"V1"},"template_id":"custom-1"})"},
      {"to per citation: a blank shared value is dropped", R"({"volume":"  "})", {"{}"}, false, "{}", "10={}", ""},
      {"to shared: every citation holds the same value",
       "{}",
       {R"({"volume":"V3","p":"1"})", R"({"volume":"V3"})"},
       true,
       R"({"volume":"V3"})",
       R"(10={"p":"1"} 11={})",
       ""},
      {"to shared: one citation lacks it, nothing moves",
       "{}",
       {R"({"volume":"V3"})", R"({"p":"2"})"},
       true,
       "{}",
       R"(10={"volume":"V3"} 11={"p":"2"})",
       ""},
      {"to shared: the link already holds a value",
       R"({"volume":"L"})",
       {R"({"volume":"V3"})"},
       true,
       R"({"volume":"L"})",
       R"(10={"volume":"V3"})",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that refer to others go first. The history is emptied as well, so that a step from an
    // earlier case cannot be undone in this one.
    exec(
        "DELETE FROM citation; DELETE FROM source_template_link; DELETE FROM master_source; "
        "DELETE FROM source_template_legacy; DELETE FROM op_history; DELETE FROM source_template");
    // The template is saved with the old kind before the source is linked, so this save has no
    // values to move.
    save(custom({field("volume", c.was_per_citation), field("year")}));
    link_source(c.link, c.citations);
    // Taken after the linking, because the undo below must return to this point and not to an
    // empty tree.
    const std::string before = state(template_tables);
    // The save under test: just the kind of "volume" is flipped.
    save(custom({field("volume", !c.was_per_citation), field("year")}));
    EXPECT_EQ(link_values(), c.link_after);
    // Without citations there is no joined text to read, so the comparison uses an empty one.
    EXPECT_EQ(c.citations.empty() ? "" : citation_values(), c.citations_after);
    EXPECT_EQ(legacy(), c.legacy_after);
    const std::string after = state(template_tables);
    // A single undo must put back the template, its fields, the link, the citations and the legacy
    // row together, and the redo must repeat the move exactly.
    undo();
    EXPECT_EQ(state(template_tables), before);
    redo();
    EXPECT_EQ(state(template_tables), after);
  }
}

// Changing a format must reach the texts of citations already made from it. The second half makes
// that update fail and expects the whole save to be taken back.
TEST_F(CustomTemplates, RegeneratesTheTextsOfLinkedSourcesAndRollsBackOnFailure) {
  save(custom({field("year")}, "{title} old"));
  link_source("{}", {"{}"});
  // The footnote is set equal to the one recorded in template_generated, so the citation carries
  // the text that the old format gives for the title "Census".
  exec(
      "UPDATE citation SET footnote='Census old', template_generated="
      "json_object('template_id','custom-1','footnote','Census old','abbreviated',NULL) WHERE id=10");
  save(custom({field("year")}, "{title} new"));
  EXPECT_EQ(text("SELECT footnote FROM citation WHERE id=10"), "Census new");

  // A failure on the way leaves template, fields and values as they were.
  const std::string before = state(template_tables);
  // The depth is noted because a failed save must not count as a step, even though earlier saves
  // did.
  const std::int64_t depth = undo_depth();
  // The trigger aborts any update of a citation. The new format makes such an update necessary, so
  // the save fails in the middle of its work and not in the checks.
  exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.citation BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // The changed field kind gives the save more to write than the format, and the trigger's own
  // text must come out as the error.
  EXPECT_EQ(error_of(save_source_template(doc(), custom({field("year", true)}, "{title} newer"))), "refused");
  EXPECT_EQ(state(template_tables), before);
  EXPECT_EQ(undo_depth(), depth);
  // The failed save must close its transaction; one left open would swallow later writes.
  EXPECT_TRUE(doc().is_autocommit());
}

// A template can be deleted when it is not built in and no source, templated citation or open
// conflict still needs it. The table covers each kind of use and some near misses.
TEST_F(CustomTemplates, DeletesOnlyUnusedCustomTemplates) {
  const std::string empty = state(template_tables);
  save(custom({field("page"), field("year")}));
  const std::string saved = state(template_tables);
  ASSERT_TRUE(delete_source_template_checked(doc(), "custom-1").has_value());
  EXPECT_EQ(last_step(), "workspace|Delete source template");
  // The field rows must go with the template, or the tables would not match the empty snapshot.
  EXPECT_EQ(state(template_tables), empty);
  undo();
  EXPECT_EQ(state(template_tables), saved);
  EXPECT_EQ(count("SELECT COUNT(*) FROM source_template_field f JOIN source_template t ON t.id=f.template_id "
                  "WHERE t.template_id='custom-1'"),
            2);

  EXPECT_EQ(error_of(delete_source_template_checked(doc(), "custom-2")), "Template not found");
  // Ids are compared with case: "Custom-1" is not "custom-1".
  EXPECT_EQ(error_of(delete_source_template_checked(doc(), "Custom-1")), "Template not found");

  const char* refused = "Only unused custom templates can be deleted";
  struct Case {
    const char* arrange;
    const char* error;  // nullptr: deleted
  };
  // A link or a templated citation is use enough. A legacy row counts when its payload names the
  // template and the same source has an unresolved conflict. In the last case source 1 has such a
  // payload but its conflict is resolved, another payload is the bare id and not an object, and
  // the open conflict belongs to source 2, which has no legacy row, so the template can go.
  const std::vector<Case> cases = {
      {"INSERT INTO source_template_link(master_source_id, template_id) SELECT 1, id FROM source_template", refused},
      {"INSERT INTO templated_citation(master_source_id, template_id) SELECT 1, id FROM source_template", refused},
      {"INSERT INTO source_template_legacy(master_source_id, origin, payload) "
       "VALUES (1, 'removed source template', '{\"template_id\":\"custom-1\"}');"
       "INSERT INTO source_template_conflict(master_source_id, message) VALUES (1, 'open')",
       refused},
      {"INSERT INTO source_template_legacy(master_source_id, origin, payload) "
       "VALUES (1, 'removed source template', '{\"template_id\":\"custom-1\"}');"
       "INSERT INTO source_template_conflict(master_source_id, message, resolved) VALUES (1, 'done', 1);"
       "INSERT INTO source_template_legacy(master_source_id, origin, payload) VALUES (1, 'x', 'custom-1');"
       "INSERT INTO source_template_conflict(master_source_id, message) VALUES (2, 'open elsewhere')",
       nullptr},
  };
  for (const auto& c : cases) {
    // The rows that the cases arrange are removed before the sources and templates they name. The
    // history stays, so the steps are counted against a depth taken later.
    exec(
        "DELETE FROM source_template_link; DELETE FROM templated_citation; DELETE FROM source_template_legacy;"
        "DELETE FROM source_template_conflict; DELETE FROM master_source; DELETE FROM source_template;"
        "INSERT INTO master_source(id, title) VALUES (1, 'S'), (2, 'T')");
    // The template must exist before the arrangement, whose inserts pick its id with an unfiltered
    // SELECT; the table was just emptied, so there is exactly one.
    save(custom({field("page")}));
    exec(c.arrange);
    const std::int64_t depth = undo_depth();
    auto deleted = delete_source_template_checked(doc(), "custom-1");
    // A successful result is rendered as "<no error>", which lets both outcomes share one
    // comparison.
    EXPECT_EQ(error_of(deleted), c.error ? c.error : "<no error>") << c.arrange;
    EXPECT_EQ(count("SELECT COUNT(*) FROM source_template WHERE template_id='custom-1'"), c.error ? 1 : 0) << c.arrange;
    // A refused deletion adds no step and a successful one adds exactly one.
    EXPECT_EQ(undo_depth(), depth + (c.error ? 0 : 1)) << c.arrange;
  }
}

// Runs the same call against a current tree, where it checks and records a step, and against a
// tree built at version 13, where it writes without either.
TEST_F(CustomTemplates, UpsertChecksOnCurrentTreesAndWritesOlderOnesAsGiven) {
  // This template breaks two rules, a repeated key and an unknown {x}. The expected message names
  // the keys, so those are checked before the formats.
  SourceTemplate t = custom({field("page", true), field("page")}, "{x}");
  t.fields[0].hint = "h";
  t.full_format = "{title}";
  EXPECT_EQ(error_of(upsert_custom_template(doc(), t)),
            "Field keys must be unique letters/numbers/underscores and have labels");
  // Removes the duplicate; the remaining field keeps the hint "h" and its per-citation flag for
  // both trees.
  t.fields.pop_back();
  t.bibliography_format = "{page}";
  auto saved = upsert_custom_template(doc(), t);
  ASSERT_TRUE(saved.has_value()) << error_of(saved);
  EXPECT_EQ(last_step(), "workspace|Save source template");

  auto older = TreeDocument::open_raw(":memory:", OpenMode::ReadWriteCreate);
  ASSERT_TRUE(older.has_value());
  test_support::build_at_version(*older, 13);
  // {x} is unknown again, which the current tree refuses; here it must be written as it stands.
  t.bibliography_format = "{x}";
  auto written = upsert_custom_template(*older, t);
  ASSERT_TRUE(written.has_value()) << error_of(written);
  // The value returned is the row id of the template, in the older tree as well.
  EXPECT_EQ(test_support::rows(*older,
                               "SELECT id, template_id, bibliography_format, is_builtin FROM source_template "
                               "WHERE template_id='custom-1'"),
            std::to_string(*written) + "|custom-1|{x}|0");
  // The hint column reads NULL although the field has the hint "h": on this tree it is not carried
  // over.
  EXPECT_EQ(test_support::rows(*older,
                               "SELECT field_key, field_type, required, sort_order, hint FROM source_template_field "
                               "WHERE template_id=" +
                                   std::to_string(*written)),
            "page|text|0|0|NULL");
  // No history step is recorded in the older tree.
  EXPECT_EQ(test_support::scalar(*older, "SELECT COUNT(*) FROM op_history"), "0");
}

}  // namespace
}  // namespace qvl::store::templates
