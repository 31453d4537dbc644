// Template links and value maps: which place fills each key, and what a
// source without a link gives.
#include "qvl/store/sources/templates/template_links.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "history/workspace_fixture.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"

namespace qvl::store::templates {
namespace {

using core::TemplateValues;
using test_support::error_of;

// Each test starts on a fresh tree. The helper inserts rows under fixed ids, so a test can call it
// once; a test that skips it has neither template "tl" nor source 1.
class TemplateLinks : public test_support::WorkspaceTree {
 protected:
  // Template "tl" with a shared field "title" and "vol", a per-citation
  // "page" and "detail"; source 1 is linked to it.
  void linked_source(const std::string& source_columns, const std::string& link_values) {
    // Both arguments are spliced in as raw SQL. The first holds six comma-separated values for
    // title, author, publisher_name, publisher_location, publish_date and repository_id, in that
    // order; the second goes between single quotes, so its JSON must not contain an apostrophe.
    // Repository 4 is inserted first so that a repository_id of 4 can resolve to a name.
    exec(
        "INSERT INTO repository(id, name) VALUES(4, 'County Archive');"
        "INSERT INTO source_template(id, template_id, name, category, bibliography_format) "
        "VALUES(50, 'tl', 'TL', 'C', '{title}');"
        "INSERT INTO source_template_field(template_id, field_key, label, sort_order, citation_specific) VALUES"
        "(50, 'title', 'Title', 0, 0), (50, 'vol', 'Volume', 1, 0), (50, 'page', 'Page', 2, 1),"
        "(50, 'detail', 'Detail', 3, 1);"
        "INSERT INTO master_source(id, title, author, publisher_name, publisher_location, publish_date, "
        "repository_id) VALUES(1, " +
        source_columns +
        ");"
        "INSERT INTO source_template_link(master_source_id, template_id, field_values) VALUES(1, 50, '" +
        link_values + "')");
  }
};

TEST_F(TemplateLinks, ValueMapTakesColumnThenSharedThenOwnValues) {
  // The title column is three spaces, which counts as blank, so the key falls through to the
  // link's "Shared title". The empty publish_date gives no key at all.
  linked_source("'   ', 'Ann', NULL, 'Leeds', '', 4",
                R"({"title":"Shared title","vol":"2","page":"p. shared","detail":"  ","x":null,"n":7})");
  EXPECT_EQ(*source_template_id_of(doc(), 1), std::optional<std::string>("tl"));
  // The stored map is read nearly as it stands: the null "x" is dropped, the number 7 becomes the
  // text "7", and the blank "detail" is kept. Blanks are left out later, when the maps are merged.
  EXPECT_EQ(
      *source_link_field_values(doc(), 1),
      (TemplateValues{{"detail", "  "}, {"n", "7"}, {"page", "p. shared"}, {"title", "Shared title"}, {"vol", "2"}}));
  struct Case {
    TemplateValues own;
    TemplateValues expected;
  };
  // One column can fill two keys: "Leeds" appears as both publisher_location and publisher_place.
  // The repository shows by name, not by its id 4. "page" is absent here because its value depends
  // on the case.
  const TemplateValues base = {{"author", "Ann"},
                               {"publisher_location", "Leeds"},
                               {"publisher_place", "Leeds"},
                               {"repository", "County Archive"},
                               {"title", "Shared title"},
                               {"vol", "2"},
                               {"n", "7"}};
  auto with = [&](TemplateValues extra) {
    TemplateValues all = base;
    for (auto& [k, v] : extra) all[k] = v;
    return all;
  };
  // In the fourth case the link's "2" wins over the given "3" and the column's "Ann" over "Bob",
  // while "detail" takes "d" because it is per citation and the citation comes first there. A key
  // that no field defines, such as "extra", passes through.
  const std::vector<Case> cases = {
      {{}, with({{"page", "p. shared"}})},
      // a per-citation field the citation fills shows the citation's value
      {{{"page", "p. 9"}}, with({{"page", "p. 9"}})},
      // a blank citation value falls back to the shared one
      {{{"page", " "}}, with({{"page", "p. shared"}})},
      // a shared (not per-citation) value beats the citation's own; a
      // column beats both
      {{{"vol", "3"}, {"author", "Bob"}, {"detail", "d"}}, with({{"page", "p. shared"}, {"detail", "d"}})},
      {{{"extra", "e"}, {"blank", ""}}, with({{"page", "p. shared"}, {"extra", "e"}})},
  };
  for (const Case& c : cases) {
    auto values = source_template_values(doc(), 1, c.own);
    ASSERT_TRUE(values) << error_of(values);
    EXPECT_EQ(*values, c.expected);
  }
  EXPECT_EQ(*per_citation_field_keys(doc(), 1), (std::set<std::string>{"detail", "page"}));
}

TEST_F(TemplateLinks, SourceWithoutLinkHasOnlyItsColumnsAndOwnValues) {
  // The padded title is not blank, so it beats the given "Other" and keeps its spaces. Without a
  // template there are no per-citation keys, yet the citation's "page" still comes through.
  exec("INSERT INTO master_source(id, title, publisher_location) VALUES(2, ' Book ', 'York')");
  EXPECT_EQ(*source_template_id_of(doc(), 2), std::nullopt);
  EXPECT_TRUE(source_link_field_values(doc(), 2)->empty());
  EXPECT_TRUE(per_citation_field_keys(doc(), 2)->empty());
  auto values = source_template_values(doc(), 2, {{"page", "4"}, {"text", " "}, {"title", "Other"}});
  ASSERT_TRUE(values) << error_of(values);
  EXPECT_EQ(*values,
            (TemplateValues{
                {"page", "4"}, {"publisher_location", "York"}, {"publisher_place", "York"}, {"title", " Book "}}));
  // A missing source is an error for the merged map, which needs the source's row. The two link
  // readers cannot tell it from a source without a link and answer with nothing.
  EXPECT_EQ(error_of(source_template_values(doc(), 99, {})), "Query returned no rows");
  EXPECT_EQ(*source_template_id_of(doc(), 99), std::nullopt);
  EXPECT_TRUE(source_link_field_values(doc(), 99)->empty());
}

TEST_F(TemplateLinks, UnreadableLinkValuesReadAsNone) {
  // The first value is valid JSON but an array, the second does not parse. Both reads succeed with
  // an empty map, so a damaged link does not stop its source from being read.
  linked_source("'T', NULL, NULL, NULL, NULL, NULL", R"(["title"])");
  EXPECT_TRUE(source_link_field_values(doc(), 1)->empty());
  exec("UPDATE source_template_link SET field_values='{broken'");
  EXPECT_TRUE(source_link_field_values(doc(), 1)->empty());
}

TEST_F(TemplateLinks, AllLinksReadAtOnceAsEachSourceReadsItsOwn) {
  linked_source("'T', NULL, NULL, NULL, NULL, NULL", R"({"title":"Shared","page":"p. 2"})");
  // Sources 3 and 4 have damaged values but keep their entry and template id. The subquery for
  // source 5 relies on a new tree already holding the "birth-certificate" template.
  exec(
      "INSERT INTO master_source(id, title) VALUES(2, 'Unlinked'), (3, 'Broken values'), (4, 'List values'), "
      "(5, 'Built-in');"
      "INSERT INTO source_template_link(master_source_id, template_id, field_values) VALUES"
      "(3, 50, '{broken'), (4, 50, '[\"title\"]'),"
      "(5, (SELECT id FROM source_template WHERE template_id='birth-certificate'), '{\"person\":\"Ann\"}')");
  auto links = source_template_links(doc());
  ASSERT_TRUE(links) << error_of(links);
  struct Case {
    std::int64_t source;
    std::optional<std::string> template_id;
    TemplateValues values;
  };
  const std::vector<Case> cases = {
      {1, "tl", {{"page", "p. 2"}, {"title", "Shared"}}},
      {3, "tl", {}},
      {4, "tl", {}},
      {5, "birth-certificate", {{"person", "Ann"}}},
  };
  // The size check catches entries beyond the listed ones, such as one for the unlinked source 2.
  EXPECT_EQ(links->size(), cases.size());
  EXPECT_FALSE(links->contains(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_TRUE(links->contains(c.source));
    const SourceTemplateLink& link = links->at(c.source);
    EXPECT_EQ(link.template_id, c.template_id);
    EXPECT_EQ(link.field_values, c.values);
    // The bulk read must agree with the single-source readers, so a change to how values are
    // parsed has to reach both.
    EXPECT_EQ(link.template_id, *source_template_id_of(doc(), c.source));
    EXPECT_EQ(link.field_values, *source_link_field_values(doc(), c.source));
  }
}

TEST_F(TemplateLinks, SnapshotHoldsTheSourcesTemplateRowsOnly) {
  linked_source("'T', NULL, NULL, NULL, NULL, NULL", "{}");
  // Citations and legacy rows exist for both sources, so a count of one per table shows that the
  // rows are picked by source.
  exec(
      "INSERT INTO master_source(id, title) VALUES(2, 'Other');"
      "INSERT INTO citation(id, master_source_id) VALUES(10, 1), (11, 2);"
      "INSERT INTO source_template_conflict(master_source_id, message) VALUES(1, 'm');"
      "INSERT INTO source_template_legacy(master_source_id, origin, payload) VALUES(1, 'o', '{}'), (2, 'o', '{}')");
  auto snapshot = snapshot_source_template_rows(doc(), 1);
  ASSERT_TRUE(snapshot) << error_of(snapshot);
  for (const char* table : {"source_template_link", "source_template_conflict", "source_template_legacy", "citation"})
    EXPECT_EQ((*snapshot)[table].size(), 1u) << table;
  EXPECT_FALSE(snapshot->contains("master_source"));
  auto with_source = snapshot_source_and_template_rows(doc(), 1);
  ASSERT_TRUE(with_source);
  EXPECT_EQ((*with_source)["master_source"].size(), 1u);
  // A missing source gives an empty row list, not an error.
  EXPECT_EQ((*snapshot_source_and_template_rows(doc(), 77))["master_source"].size(), 0u);
}

TEST_F(TemplateLinks, StoredTemplatesReadBackComplete) {
  auto listed = list_source_template_rows(doc());
  ASSERT_TRUE(listed) << error_of(listed);
  // These are the templates a new tree comes with; adding or removing a built-in one changes this
  // number.
  EXPECT_EQ(listed->size(), 14u);
  // Both fields have sort_order 1 and are inserted in reverse, yet "k" with the lower id 900 is
  // expected before "k2". The NULL short_format must read back as unset.
  exec(
      "INSERT INTO source_template(id, template_id, name, category, bibliography_format, short_format, "
      "full_format) VALUES(60, 'mine', 'Mine', 'AAA', 'B {k}', NULL, 'F {k}');"
      "INSERT INTO source_template_field(id, template_id, field_key, label, field_type, required, sort_order, "
      "default_value, hint, citation_specific) VALUES (901, 60, 'k2', 'K2', 'page', 0, 1, NULL, NULL, 1),"
      "(900, 60, 'k', 'K', 'date', 1, 1, 'n.d.', 'a hint', 0)");
  auto mine = find_source_template(doc(), "mine");
  ASSERT_TRUE(mine && *mine) << error_of(mine);
  core::SourceTemplate expected;
  expected.id = "mine";
  expected.name = "Mine";
  expected.category = "AAA";
  expected.bibliography_format = "B {k}";
  expected.full_format = "F {k}";
  expected.fields = {{"k", "K", core::FieldType::Date, true, false, "n.d.", "a hint"},
                     {"k2", "K2", core::FieldType::Page, false, true, std::nullopt, std::nullopt}};
  EXPECT_EQ(**mine, expected);
  EXPECT_EQ(list_source_template_rows(doc())->front().id, "mine");
  // Ids match by exact case, and an unknown id is a successful read holding no template.
  EXPECT_FALSE(*find_source_template(doc(), "MINE"));
  EXPECT_EQ(has_schema_v14(doc()), true);
}

}  // namespace
}  // namespace qvl::store::templates
