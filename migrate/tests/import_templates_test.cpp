// Source templates carried by a GEDCOM file: an equal template (built-in
// here) is linked as it is, a different one with a taken id comes in under
// a new "imported-" id, empty required fields are stored and reported, and
// none of it adds to or prunes the tree's undo history.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/core/source_template_json.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/db/tree_document.hpp"

#include "import_fixture.hpp"
#include "tree_fixture.hpp"

namespace qvl::migrate {
namespace {

using testing::count;
using testing::import_text;

std::string linked_template(store::TreeDocument& doc, const std::string& title) {
  auto id = store::query_count(doc, "SELECT id FROM master_source WHERE title='" + title + "'");
  EXPECT_TRUE(id.has_value()) << title;
  auto linked = store::templates::source_template_id_of(doc, id.value_or(0));
  EXPECT_TRUE(linked.has_value());
  return linked && *linked ? **linked : std::string("<none>");
}

TEST(ImportTemplates, LinkedStoredOrRenamedWithoutHistorySteps) {
  auto opened = store::open_connection(":memory:");
  ASSERT_TRUE(opened.has_value());
  store::TreeDocument& doc = *opened;
  // A full history: any step recorded by the import would prune the oldest.
  ASSERT_TRUE(doc.execute_batch("BEGIN").has_value());
  for (int i = 0; i < static_cast<int>(store::history_step_limit); ++i)
    ASSERT_TRUE(
        store::record_operation(doc, "workspace", "Older step", {}, nlohmann::json::object(), nlohmann::json::object())
            .has_value());
  ASSERT_TRUE(doc.execute_batch("COMMIT").has_value());
  const std::int64_t oldest = count(doc, "SELECT MIN(seq) FROM op_history");

  auto builtin = store::templates::find_source_template(doc, "birth-certificate");
  ASSERT_TRUE(builtin.has_value() && builtin->has_value());
  core::SourceTemplate changed = **builtin;
  changed.name = "Birth Certificate (edited)";
  core::SourceTemplate bible{"family-bible", "Family Bible", "family", {}, "{owner}", std::nullopt, std::nullopt};
  bible.fields.push_back({"owner", "Owner", core::FieldType::Text, true, false, std::nullopt, std::nullopt});
  const std::string text =
      "0 HEAD\n"
      "0 @S1@ SOUR\n1 TITL Birth of Ann\n1 _QVL_TEMPLATE " +
      core::serialize_source_template(**builtin) +
      "\n1 _QVL_FIELDS {\"person\":\"Ann Lee\",\"birth_place\":\"Oslo\"}\n"
      "0 @S2@ SOUR\n1 TITL Birth of Bo\n1 _QVL_TEMPLATE " +
      core::serialize_source_template(changed) +
      "\n1 _QVL_FIELDS {\"person\":\"Bo Lee\",\"birth_place\":\"Bergen\"}\n"
      "0 @S3@ SOUR\n1 TITL Our bible\n1 _QVL_TEMPLATE " +
      core::serialize_source_template(bible) +
      "\n"
      "0 TRLR\n";
  auto stats = import_text(doc, text);
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(stats->errors, (std::vector<std::string>{"source S3: the required field Owner of template family-bible "
                                                     "is empty; its values were stored without that check"}));

  // Equal: linked to the built-in, which stays built-in and unchanged.
  EXPECT_EQ(linked_template(doc, "Birth of Ann"), "birth-certificate");
  EXPECT_EQ(count(doc, "SELECT is_builtin FROM source_template WHERE template_id='birth-certificate'"), 1);
  EXPECT_EQ(store::templates::find_source_template(doc, "birth-certificate").value(), *builtin);
  auto values = store::templates::source_link_field_values(doc, count(doc,
                                                                      "SELECT id FROM master_source WHERE "
                                                                      "title='Birth of Ann'"));
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->at("birth_place"), "Oslo");
  // A different template under a taken id: a new custom one.
  std::string renamed = linked_template(doc, "Birth of Bo");
  EXPECT_TRUE(renamed.starts_with("imported-")) << renamed;
  EXPECT_EQ(renamed.size(), 9u + 36u);
  auto stored = store::templates::find_source_template(doc, renamed);
  ASSERT_TRUE(stored.has_value() && stored->has_value());
  EXPECT_EQ((*stored)->name, "Birth Certificate (edited)");
  EXPECT_EQ(count(doc, "SELECT is_builtin FROM source_template WHERE template_id='" + renamed + "'"), 0);
  // A new id keeps it; the empty required field did not stop the import.
  EXPECT_EQ(linked_template(doc, "Our bible"), "family-bible");

  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM op_history"), store::history_step_limit);
  EXPECT_EQ(count(doc, "SELECT MIN(seq) FROM op_history"), oldest);
  EXPECT_EQ(count(doc, "SELECT COUNT(*) FROM op_history WHERE label<>'Older step'"), 0);
}

}  // namespace
}  // namespace qvl::migrate
