/*
 * Checks how a citation text is made from a format, the template's fields and the entered values,
 * and how required fields are checked first to last. Both follow one rule: a key that is present
 * beats the field's default, even when its value is blank. The tests use small hand-made fields
 * for the rules and the first built-in template for real formats.
 */
#include "qvl/core/template_rendering.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "qvl/core/source_template_catalog.hpp"

namespace {

using namespace qvl::core;

TemplateField field(std::string key, std::optional<std::string> default_value = std::nullopt) {
  TemplateField f;
  f.key = std::move(key);
  // Reads f.key, because key has already been moved from.
  f.label = "Label of " + f.key;
  f.default_value = std::move(default_value);
  return f;
}

TEST(TemplateRendering, FillsPlaceholdersByTheRules) {
  const std::vector<TemplateField> fields = {field("name", "n.d."), field("place")};
  struct Case {
    const char* format;
    TemplateValues values;
    const char* rendered;
  };
  // Placeholders match exactly, so "{ page }" and "{Page}" stay, and "{{page}}" loses only its
  // inner pair, giving "{5}". In the title case the unknown "{other}" stays, the valueless
  // "{page}" vanishes, and runs of spaces shrink to one and are trimmed at the ends, also those
  // from the value. Tabs inside the text are kept.
  const std::vector<Case> cases = {
      {"{name}", {{"name", ""}}, ""},      // empty value beats the default
      {"{name}", {}, "n.d."},              // absent key takes the default
      {"{place}", {}, ""},                 // no value, no default
      {"{page}", {{"page", "12"}}, "12"},  // generic key
      {"x{ page }{Page}{{page}}", {{"page", "5"}}, "x{ page }{Page}{5}"},
      {"{place}{place}{place}", {{"place", "a"}}, "aaa"},
      {"{title}  {other}   {page}", {{"title", " A  B "}}, "A B {other}"},
      {"a\t\tb    c", {}, "a\t\tb c"},
      // A field value holding a generic placeholder is filled in turn.
      {"{place}", {{"place", "{title}"}, {"title", "T"}}, "T"},
      // A generic value holding a field placeholder is not.
      {"{title}", {{"title", "{place}"}, {"place", "P"}}, "{place}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_template_text(fields, c.format, c.values), c.rendered) << c.format;
  }
}

TEST(TemplateRendering, BuiltinFormatsKeepTheirPunctuation) {
  const auto templates = builtin_source_templates();
  // Refers into templates, and relies on the birth certificate being first in the catalog.
  const SourceTemplate& birth = templates[0];
  TemplateValues values = {{"person", "Jane Doe"}, {"birth_place", "Leeds"}};
  // Missing values leave nothing behind, but the literal text around them stays, hence ", , Leeds"
  // and "Parents: . .".
  EXPECT_EQ(render_template_text(birth.fields, birth.bibliography_format, values),
            "\"Jane Doe, birth certificate, , Leeds; , entry . Parents: . .");
  EXPECT_EQ(render_template_text(birth.fields, *birth.short_format, {{"birth_place", "Leeds"}}),
            "Birth cert., , Leeds");
  EXPECT_EQ(render_full_citation(birth, values), render_template_text(birth.fields, birth.bibliography_format, values));
}

TEST(TemplateRendering, BlankFullFormatFallsBackToBibliography) {
  SourceTemplate t;
  t.bibliography_format = "B {title}";
  // Three spaces count as no format, so the bibliography format is used.
  t.full_format = "   ";
  EXPECT_EQ(render_full_citation(t, {{"title", "x"}}), "B x");
  t.full_format = "F {title}";
  EXPECT_EQ(render_full_citation(t, {{"title", "x"}}), "F x");
}

TEST(TemplateRendering, RequiredFieldsNameTheFirstMissingLabel) {
  const SourceTemplate birth = builtin_source_templates()[0];
  // The message uses the label, not the key, and stops at the first gap: with person filled in,
  // the next call names Birth Place.
  EXPECT_EQ(check_required_fields(birth, {}).error(), "required field 'Person' is empty");
  EXPECT_EQ(check_required_fields(birth, {{"person", "J"}}).error(), "required field 'Birth Place' is empty");
  EXPECT_TRUE(check_required_fields(birth, {{"person", "J"}, {"birth_place", "L"}}).has_value());

  SourceTemplate t;
  TemplateField f = field("date", "n.d.");
  f.required = true;
  t.fields = {f};
  // With no entry for date the default "n.d." satisfies the requirement; an entry of two spaces
  // hides the default and fails.
  EXPECT_TRUE(check_required_fields(t, {}).has_value());
  EXPECT_FALSE(check_required_fields(t, {{"date", "  "}}).has_value());
}

}  // namespace
