/*
 * Pins the JSON form of a source template: the exact text written, the forms accepted when reading
 * and the wording of refusals. Most tests start from small_template or a JSON literal and go
 * through serialize_source_template and parse_source_template_json, whose errors end in a line and
 * column. The array test calls qvl::json::parse and read_value itself, so its expected errors
 * carry no position. Unset and empty optional texts are kept apart throughout, in writing, reading
 * and equality.
 */
#include "qvl/core/source_template_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvl/core/source_template_catalog.hpp"
#include <nlohmann/json.hpp>

#include "qvl/json/reader.hpp"

namespace {

using namespace qvl::core;

// Sets no optional member and neither flag, so the tests also see what a fresh template holds: the
// expected texts show these as null and false.
SourceTemplate small_template() {
  SourceTemplate t;
  t.id = "x";
  t.name = "N";
  t.category = "C";
  TemplateField page;
  page.key = "page";
  page.label = "Page";
  page.field_type = FieldType::Page;
  t.fields.push_back(page);
  t.bibliography_format = "B";
  return t;
}

// The whole text is compared, so member order and the absence of spaces are part of the format. An
// unset optional is written as null, not left out.
TEST(SourceTemplateJson, WritesCompactDeclarationOrderWithNulls) {
  EXPECT_EQ(serialize_source_template(small_template()),
            R"({"id":"x","name":"N","category":"C","fields":[{"key":"page","label":"Page","field_type":"page",)"
            R"("required":false,"citation_specific":false,"default":null,"hint":null}],"bibliography_format":"B",)"
            R"("full_format":null,"short_format":null})");
  SourceTemplate t = small_template();
  t.fields.clear();
  // The quotes and the newline must come out escaped, while the non-ASCII letter stays as plain
  // UTF-8.
  t.name = "Ünïcode \"q\"\n";
  // An empty format is a value: it is written as "" while the unset full_format beside it stays
  // null.
  t.short_format = "";
  EXPECT_EQ(serialize_source_template(t),
            "{\"id\":\"x\",\"name\":\"Ünïcode \\\"q\\\"\\n\",\"category\":\"C\",\"fields\":[],"
            "\"bibliography_format\":\"B\",\"full_format\":null,\"short_format\":\"\"}");
}

// The members come in reverse order. An unknown member is skipped with its whole nested value, and
// white space after the closing brace is no trailing text.
TEST(SourceTemplateJson, ReadsMembersInAnyOrderAndSkipsUnknownOnes) {
  auto read = parse_source_template_json(
      R"({"is_builtin":{"deep":[1,2,{"x":null}]},"bibliography_format":"B","fields":[)"
      R"({"key":"","label":"","field_type":"text","required":false,"hint":null,"sort_order":3}],)"
      R"("category":"C","name":"N","id":"x"}  )"
      "\n\t\r");
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->full_format);
  EXPECT_FALSE(read->short_format);
  ASSERT_EQ(read->fields.size(), 1u);
  EXPECT_FALSE(read->fields[0].citation_specific);
  EXPECT_FALSE(read->fields[0].default_value);
  EXPECT_FALSE(read->fields[0].hint);
  EXPECT_EQ(read->fields[0].field_type, FieldType::Text);
  // Writing restores declaration order, drops the unknown members and spells out those the input
  // omitted, such as citation_specific as false.
  EXPECT_EQ(serialize_source_template(*read),
            R"({"id":"x","name":"N","category":"C","fields":[{"key":"","label":"","field_type":"text",)"
            R"("required":false,"citation_specific":false,"default":null,"hint":null}],"bibliography_format":"B",)"
            R"("full_format":null,"short_format":null})");
}

TEST(SourceTemplateJson, RefusesWhatTheRulesRefuse) {
  const std::string head = R"({"id":"x","name":"N","category":"C","bibliography_format":"B","fields":[)";
  // head stops inside the open fields array, so this adds one field object and closes both the
  // array and the template. Each case then differs from a readable template only in that field's
  // members.
  auto field_with = [&](const std::string& members) { return head + "{" + members + "}]}"; };
  struct Case {
    std::string text;
    // Only the start of the message, since the position follows it.
    std::string error_start;
  };
  // Type names must match exactly, so a capital letter or a trailing space is refused. A repeated
  // member is refused even when both values agree, and null does not stand for a missing flag or
  // name.
  const std::vector<Case> cases = {
      {field_with(R"("key":"k","label":"L","field_type":"Text")"),
       "unknown variant `Text`, expected one of `text`, `date`, `url`, `page`, `volume`, `number`, `place`"},
      {field_with(R"("key":"k","label":"L","field_type":"url ")"), "unknown variant `url `"},
      {field_with(R"("key":"k","key":"k","label":"L","field_type":"url")"), "duplicate field `key`"},
      {field_with(R"("key":"k","label":"L","field_type":"url","required":null)"),
       "invalid type: null, expected a boolean"},
      {field_with(R"("key":"k","field_type":"url")"), "missing field `label`"},
      {field_with(R"("key":5,"label":"L","field_type":"url")"), "invalid type: integer `5`, expected a string"},
      {R"({"id":"x","name":"N","category":"C","fields":[]})", "missing field `bibliography_format`"},
      {R"({"id":"x","name":null,"category":"C","fields":[],"bibliography_format":"B"})",
       "invalid type: null, expected a string"},
      {R"({"id":"x","name":"N","category":"C","fields":{},"bibliography_format":"B"})", "invalid type: map"},
      {R"({"id":"x","name":"N","category":"C","fields":[],"bibliography_format":"B"} x)", "trailing characters"},
      {R"({"id":"x","id":"x","name":"N","category":"C","fields":[],"bibliography_format":"B"})",
       "duplicate field `id`"},
  };
  for (const Case& c : cases) {
    auto read = parse_source_template_json(c.text);
    ASSERT_FALSE(read) << c.text;
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(read.error().rfind(c.error_start, 0), 0u) << c.text << "\n  gave: " << read.error();
    EXPECT_NE(read.error().find(" at line 1 column "), std::string::npos) << read.error();
  }
  // Null is fine for default, which is optional, though the same null was refused for required
  // above.
  auto accepted = parse_source_template_json(field_with(R"("key":"k","label":"L","field_type":"url","default":null)"));
  ASSERT_TRUE(accepted) << accepted.error();
  EXPECT_EQ(accepted->fields[0].field_type, FieldType::Url);
  EXPECT_FALSE(accepted->fields[0].default_value);
}

TEST(SourceTemplateJson, EveryBuiltInTemplateSurvivesWritingAndReading) {
  std::vector<SourceTemplate> templates = builtin_source_templates();
  // Adds the values a round trip could lose: empty texts that must not turn into null, both flags
  // set, and a hint with a non-ASCII dash.
  SourceTemplate odd = small_template();
  odd.full_format = "";
  odd.fields[0].default_value = "";
  odd.fields[0].hint = "h\u2013int";
  odd.fields[0].required = true;
  odd.fields[0].citation_specific = true;
  templates.push_back(odd);
  for (const SourceTemplate& t : templates) {
    auto back = parse_source_template_json(serialize_source_template(t));
    ASSERT_TRUE(back) << t.id << ": " << back.error();
    EXPECT_TRUE(source_templates_equal(*back, t)) << t.id;
  }
}

// Field order counts: a holds page then vol, b holds vol then page, and they differ although the
// fields themselves are the same.
TEST(SourceTemplateJson, EqualityTellsOrderAndEmptyDefaultsApart) {
  SourceTemplate a = small_template();
  TemplateField second = a.fields[0];
  second.key = "vol";
  a.fields.push_back(second);
  SourceTemplate b = a;
  std::swap(b.fields[0], b.fields[1]);
  EXPECT_FALSE(source_templates_equal(a, b));
  EXPECT_FALSE(template_fields_equal(a.fields, b.fields));
  SourceTemplate c = a;
  // An empty default is not the same as no default.
  c.fields[0].default_value = "";
  EXPECT_FALSE(source_templates_equal(a, c));
  // A copy must compare equal, otherwise a comparison that always said no would pass this test.
  EXPECT_TRUE(source_templates_equal(a, SourceTemplate(a)));
}

// An array gives the members by position in declaration order. Members that have a default may be
// cut off at the end, so a template needs at least five elements and a field three. Four elements
// lack bibliography_format and are refused, and so are eight, one more than there are members. The
// messages speak of 7 elements even where fewer would do.
TEST(SourceTemplateJson, ArrayFormsCutOffTheDefaultedTail) {
  auto read = [](std::string_view text) -> std::string {
    // Text that is not JSON gives its own marker, so a typing slip in a case cannot pass for a
    // refusal by the template reader.
    auto value = qvl::json::parse(text);
    if (!value) return "unparsed";
    auto read_back = qvl::json::read_value<SourceTemplate>(*value);
    return read_back ? std::string() : read_back.error();
  };
  struct Case {
    const char* text;
    const char* error;  // "" when it reads
  };
  const Case cases[] = {
      {R"(["x","N","C",[],"B"])", ""},
      {R"(["x","N","C",[["k","L","date"]],"B",null,null])", ""},
      {R"(["x","N","C",[]])", "invalid length 4, expected struct SourceTemplate with 7 elements"},
      {R"(["x","N","C",[],"B",null,null,null])", "invalid length 8, expected fewer elements in array"},
      {R"(["x","N","C",[["k","L"]],"B"])", "invalid length 2, expected struct TemplateField with 7 elements"},
      {R"(["x","N","C",[["k","L","text",false,false,null,null,null]],"B"])",
       "invalid length 8, expected fewer elements in array"},
      {R"(["x","N","C",[{"key":"k","label":"L","field_type":{"date":1}}],"B"])",
       "invalid type: integer `1`, expected unit"},
      {"null", "invalid type: null, expected struct SourceTemplate"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.error) << c.text;
  // A field type may also be an object with the type's name as key and null as value:
  // {"date":null} reads like "date", whereas {"date":1} is refused above.
  auto value = qvl::json::parse(R"(["x","N","C",[["k","L",{"date":null}]],"B"])");
  ASSERT_TRUE(value);
  auto short_form = qvl::json::read_value<SourceTemplate>(*value);
  ASSERT_TRUE(short_form) << short_form.error();
  EXPECT_FALSE(short_form->full_format || short_form->short_format);
  // at() throws on an empty list, which fails the test before the unchecked index below is
  // reached.
  EXPECT_EQ(short_form->fields.at(0).field_type, FieldType::Date);
  EXPECT_FALSE(short_form->fields[0].required || short_form->fields[0].default_value || short_form->fields[0].hint);
}

}  // namespace
