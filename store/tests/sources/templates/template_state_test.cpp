/*
 * Reads what is stored about a source's template and checks both the resulting state and its JSON
 * form. The fixture links source 1 to a template, each test adds further rows with plain SQL, and
 * two helpers turn a failed read into a test failure plus a marker value. Native data has its own
 * lookup, which falls back from the source's column to settings rows; its result also ends the
 * state's legacy list, so the two reads are checked together.
 */
#include "qvl/store/sources/templates/template_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::templates {
namespace {

using test_support::error_of;

class TemplateState : public test_support::WorkspaceTree {
 protected:
  void SetUp() override {
    // Source 1 alone gets a link. Its null "no" must vanish and its number 5 must read as the text
    // "5".
    exec(
        "INSERT INTO master_source(id, title) VALUES (1,'Census'),(2,'Book'),(3,'Plain');"
        "INSERT INTO source_template(id, template_id, name, bibliography_format) VALUES "
        "(40,'tpl-census','C','{title}');"
        "INSERT INTO source_template_link(master_source_id, template_id, field_values) "
        "VALUES (1, 40, '{\"year\":\"1900\",\"no\":null,\"n\":5}');");
  }

  SourceTemplateState state(std::int64_t id) {
    auto read = source_template_state(doc(), id);
    EXPECT_TRUE(read.has_value()) << error_of(read);
    return read.value_or(SourceTemplateState{"<failed>", {}, {}, {}});
  }

  // An empty optional is a valid answer meaning no native data, so a failed read returns
  // "<failed>" to keep the two apart.
  std::optional<std::string> native(std::int64_t id) {
    auto read = native_template_data_of(doc(), id);
    EXPECT_TRUE(read.has_value()) << error_of(read);
    return read.value_or("<failed>");
  }
};

TEST_F(TemplateState, ListsOpenConflictsThenLegacyRowsThenNativeData) {
  // Legacy row 9 is inserted before row 5 but listed after it, so the order follows the id.
  // Conflict 2 is resolved and conflict 3 belongs to source 2, so neither shows. A payload is
  // copied as text, which is why "not json" is accepted.
  exec(
      "INSERT INTO source_template_conflict(id, master_source_id, message, resolved) VALUES "
      "(1, 1, 'first', 0), (2, 1, 'resolved', 1), (3, 2, 'other source', 0), (4, 1, 'second', 0);"
      "INSERT INTO source_template_legacy(id, master_source_id, origin, payload) VALUES "
      "(9, 1, 'removed source template', '{\"template_id\":\"x\"}'), (5, 1, 'citation-template:3', 'not json'),"
      "(6, 2, 'elsewhere', '{}');"
      "UPDATE master_source SET template_data='<native/>' WHERE id=1;");
  const SourceTemplateState expected{
      "tpl-census",
      {{"n", "5"}, {"year", "1900"}},
      {"first", "second"},
      {"citation-template:3: not json", "removed source template: {\"template_id\":\"x\"}",
       "Native template data (unmapped): <native/>"}};
  EXPECT_EQ(state(1), expected);

  json::Writer writer;
  write_json(writer, expected);
  EXPECT_EQ(writer.take(),
            R"({"template_id":"tpl-census","field_values":{"n":"5","year":"1900"},"conflicts":["first","second"],)"
            R"("legacy":["citation-template:3: not json","removed source template: {\"template_id\":\"x\"}",)"
            R"("Native template data (unmapped): <native/>"]})");

  // Resolving every conflict of a source leaves none listed.
  exec("UPDATE source_template_conflict SET resolved=1 WHERE master_source_id=1");
  EXPECT_TRUE(state(1).conflicts.empty());

  // No link, conflict, legacy row or native data; also for a missing source.
  for (std::int64_t id : {3, 99}) {
    // Source 99 does not exist and still reads as the default state. Its JSON keeps all four keys,
    // with a null template_id and empty containers.
    EXPECT_EQ(state(id), SourceTemplateState{}) << id;
    json::Writer empty;
    write_json(empty, state(id));
    EXPECT_EQ(empty.take(), R"({"template_id":null,"field_values":{},"conflicts":[],"legacy":[]})");
  }
}

TEST_F(TemplateState, NativeDataComesFromTheColumnElseTheFirstLegacySettingByName) {
  // The character ';' directly follows ':' in ASCII, so 'ftm:master-source;' sits just past the
  // prefix and must not match. 'ftm:master-source:' with nothing after the prefix does count, and
  // the unparsable 'id 3' must not make the whole lookup fail.
  exec(
      "INSERT INTO setting(name, value) VALUES "
      "('ftm:master-source:b', '{\"id\":2,\"v\":\"b\"}'), ('ftm:master-source:a', '{\"id\":2,\"v\":\"a\"}'),"
      "('ftm:master-source', '{\"id\":3}'), ('ftm:master-source;', '{\"id\":3}'), ('ftm:master-sourcex', '{\"id\":3}'),"
      "('ftm:master-source:bad', 'id 3'), ('ftm:master-source:str', '{\"id\":\"5\"}'),"
      "('ftm:master-source:frac', '{\"id\":6.0}'), ('ftm:master-source:noid', '{\"x\":1}'),"
      "('ftm:master-source:', '{\"id\":7}');"
      "INSERT INTO master_source(id, title, template_data) VALUES (5,'S',NULL),(6,'F',NULL),(7,'E','')");
  struct Case {
    std::int64_t id;
    std::optional<std::string> native;
  };
  const std::vector<Case> cases = {
      {2, R"({"id":2,"v":"a"})"},  // the name that sorts first
      {3, std::nullopt},           // only names with the whole prefix count
      {5, std::nullopt},           // a string id matches no source
      {6, R"({"id":6.0})"},        // SQL equality: 6.0 equals 6
      {7, ""},                     // an empty column is data; no setting is consulted
      {8, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(native(c.id), c.native) << c.id;
  // The empty column still adds its line, with nothing after the label.
  EXPECT_EQ(state(7).legacy, std::vector<std::string>{"Native template data (unmapped): "});

  // The export's map skips ids that are no integers instead of failing.
  auto all = legacy_master_source_settings(doc());
  ASSERT_TRUE(all.has_value()) << error_of(all);
  // This map is built from the settings alone, so source 7 appears although its own column would
  // win in the single lookup. The ids 6.0 and "5" are left out, and source 2 again takes the name
  // that sorts first.
  const std::unordered_map<std::int64_t, std::string> expected = {{2, R"({"id":2,"v":"a"})"}, {7, R"({"id":7})"}};
  EXPECT_EQ(*all, expected);
}

}  // namespace
}  // namespace qvl::store::templates
