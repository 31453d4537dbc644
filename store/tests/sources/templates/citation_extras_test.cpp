/*
 * Checks the extras kept for a citation as JSON in a setting row named after the citation's id,
 * and the reading of a citation's own template values. The fixture stores and loads through the
 * library but looks at the raw row with SQL, so the written text and the value read back are
 * judged separately. An extra that is empty once normalized has no row: storing it deletes what
 * was there. Damaged rows count as empty on reading and stay until a store replaces them.
 */
#include "qvl/store/sources/templates/citation_extras.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "history/workspace_fixture.hpp"

namespace qvl::store::templates {
namespace {

using core::CitationExtra;
using core::CitationGuidance;
using test_support::error_of;

class CitationExtras : public test_support::WorkspaceTree {
 protected:
  // Gives the raw text of the row. The COALESCE turns a missing row into a marker that no stored
  // JSON equals; a row whose value is NULL gives the same marker.
  std::string row(std::int64_t id) {
    return text("SELECT COALESCE((SELECT value FROM setting WHERE name='citation-extra:" + std::to_string(id) +
                "'),'<no row>')");
  }
  CitationExtra load(std::int64_t id) {
    auto extra = load_citation_extra(doc(), id);
    EXPECT_TRUE(extra.has_value()) << error_of(extra);
    // The fallback differs from the empty extra on purpose of comparison: a failed load cannot
    // pass where an empty result is expected.
    return extra.value_or(CitationExtra{{}, "<failed>", true, {}});
  }
  void store(std::int64_t id, const CitationExtra& extra) {
    auto done = store_citation_extra(doc(), id, extra);
    ASSERT_TRUE(done.has_value()) << done.error().text();
  }
};

TEST_F(CitationExtras, StoresTheNormalFormOrNoRow) {
  struct Case {
    CitationExtra given;
    const char* row;
  };
  // The members are guidance, web address, include_web, reference note. Guidance that is present
  // but blank still counts as content and is stored, and so does a lone true flag. Text is
  // trimmed, and a blank text becomes null: "\n" as a note is written as null, and " \t " as the
  // only content leaves nothing to store.
  const std::vector<Case> cases = {
      {{CitationGuidance{}, std::nullopt, false, std::nullopt},
       R"({"guidance":{"consulted":"","website":"","accessed":"","original":""},"web_address":null,)"
       R"("include_web":false,"reference_note":null})"},
      {{std::nullopt, "  https://a.b/c ", false, "\n"},
       R"({"guidance":null,"web_address":"https://a.b/c","include_web":false,"reference_note":null})"},
      {{std::nullopt, std::nullopt, true, std::nullopt},
       R"({"guidance":null,"web_address":null,"include_web":true,"reference_note":null})"},
      {{std::nullopt, " \t ", false, std::nullopt}, "<no row>"},
      {{}, "<no row>"},
  };
  for (const auto& c : cases) {
    // Each case replaces what the one before stored.
    store(12, c.given);
    EXPECT_EQ(row(12), c.row);
    EXPECT_EQ(load(12), core::normalized_citation_extra(c.given));
  }
  // The fourth case is empty after trimming and had to delete the row that the third one left
  // behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE name LIKE 'citation-extra:%'"), 0);
}

TEST_F(CitationExtras, UnreadableRowsReadAsTheEmptyExtraUntilReplaced) {
  // Row 1 is not JSON, row 2 is NULL, row 3 has null where a boolean belongs, and row 4 names a
  // single member, which is enough to be readable.
  exec(
      "INSERT INTO setting(name, value) VALUES ('citation-extra:1','abc'),('citation-extra:2',NULL),"
      "('citation-extra:3','{\"include_web\":null}'),('citation-extra:4','{\"reference_note\":\"kept\"}'),"
      "('citation-extra:40','{\"include_web\":true}')");
  // Id 5 has no row at all and must look the same as the unreadable ones.
  for (std::int64_t id : {1, 2, 3, 5}) EXPECT_EQ(load(id), CitationExtra{}) << id;
  EXPECT_EQ(load(4), (CitationExtra{std::nullopt, std::nullopt, false, "kept"}));
  store(1, {std::nullopt, std::nullopt, false, "new"});
  EXPECT_EQ(row(1), R"({"guidance":null,"web_address":null,"include_web":false,"reference_note":"new"})");
  // Deleting the empty extra of a citation without a row is no error and
  // touches no other citation's row.
  store(5, {});
  store(4, {});
  EXPECT_EQ(row(4), "<no row>");
  // Id 40 begins with the same digit as id 4, so a delete that matched names by prefix would have
  // removed this row too.
  EXPECT_EQ(row(40), R"({"include_web":true})");
  EXPECT_EQ(citation_extra_setting_name(-3), "citation-extra:-3");
}

TEST_F(CitationExtras, TemplateValuesAreTheCitationsOwnAndOnlyWithATemplate) {
  // Citations 10 and 11 belong to a source linked to a template, 11 with values that are not JSON;
  // citation 12 has readable values but its source has no link.
  exec(
      "INSERT INTO source_template(id, template_id, name, category, bibliography_format) "
      "VALUES(50, 'census', 'Census', 'C', '{title}');"
      "INSERT INTO master_source(id, title) VALUES(1, 'Linked'), (2, 'Plain');"
      "INSERT INTO source_template_link(master_source_id, template_id, field_values) "
      "VALUES(1, 50, '{\"title\":\"shared\"}');"
      "INSERT INTO citation(id, master_source_id, template_values) VALUES"
      "(10, 1, '{\"page\":\"4\",\"line\":\"7\"}'), (11, 1, 'not json'), (12, 2, '{\"page\":\"9\"}')");
  auto own = citation_template_values(doc(), 10);
  ASSERT_TRUE(own.has_value()) << error_of(own);
  // The title held by the link is shared by the source's citations and does not appear among the
  // citation's own values.
  EXPECT_EQ(*own, (CitationTemplateValues{"census", {{"line", "7"}, {"page", "4"}}}));
  // Unreadable values give an empty set but keep the template id, whereas a source without a
  // template gives no result at all, whatever the citation stores.
  EXPECT_EQ(*citation_template_values(doc(), 11), (CitationTemplateValues{"census", {}}));
  EXPECT_EQ(*citation_template_values(doc(), 12), std::nullopt);
  // A citation that does not exist is an error, to be told apart from one without a template.
  EXPECT_EQ(error_of(citation_template_values(doc(), 99)), "Query returned no rows");
}

}  // namespace
}  // namespace qvl::store::templates
