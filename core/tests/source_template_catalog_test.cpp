/*
 * Pins down the built-in source templates: their order, names, field counts, format texts and
 * field flags, and how templates compare. The tests address templates and fields by index, so
 * inserting or moving an entry in the catalog means updating the numbers here. The catalog is
 * fetched anew in each test and no state is shared.
 */
#include "qvl/core/source_template_catalog.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// The table fixes the order as well as the content, since entry i is compared with template i. A
// template added to the catalog needs a row here at the same place.
TEST(SourceTemplateCatalog, HoldsTheFourteenTemplatesInOrder) {
  struct Expected {
    const char* id;
    const char* name;
    const char* category;
    std::size_t fields;
  };
  const std::vector<Expected> expected = {
      {"birth-certificate", "Birth Certificate", "vital-records", 9},
      {"death-certificate", "Death Certificate", "vital-records", 10},
      {"marriage-certificate", "Marriage Certificate", "vital-records", 8},
      {"census-record", "Census Record", "census", 10},
      {"newspaper-notice", "Newspaper Notice / Obituary", "newspapers", 7},
      {"book", "Book / Monograph", "compiled", 10},
      {"journal-article", "Journal Article", "compiled", 8},
      {"church-record", "Church Record", "church", 10},
      {"military-record", "Military Record", "military", 10},
      {"immigration-record", "Passenger List / Immigration Record", "immigration", 9},
      {"will-probate", "Will / Probate Record", "legal", 10},
      {"dna-test", "DNA Test Result", "genetic", 7},
      {"grave-marker", "Gravestone / Cemetery Record", "cemetery", 8},
      {"online-database", "Online Database / Website", "digital", 7},
  };
  const auto templates = builtin_source_templates();
  // A wrong count ends the test before the loop, which indexes both lists by the same i.
  ASSERT_EQ(templates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(templates[i].id, expected[i].id);
    EXPECT_EQ(templates[i].name, expected[i].name);
    EXPECT_EQ(templates[i].category, expected[i].category);
    EXPECT_EQ(templates[i].fields.size(), expected[i].fields);
    // Built-in templates carry a short format but no full one, and none of their fields has a
    // default value or a hint. Absent is meant here, not empty.
    EXPECT_FALSE(templates[i].full_format.has_value());
    EXPECT_TRUE(templates[i].short_format.has_value());
    std::set<std::string> keys;
    for (const auto& field : templates[i].fields) {
      // The insertion reports false for a key already in the set, so this fails on a key used
      // twice within one template. Different templates may share keys, as the set is new for each.
      EXPECT_TRUE(keys.insert(field.key).second) << field.key;
      EXPECT_FALSE(field.default_value.has_value());
      EXPECT_FALSE(field.hint.has_value());
    }
  }
}

TEST(SourceTemplateCatalog, FormatsAreVerbatimWithTheUnclosedQuote) {
  const auto templates = builtin_source_templates();
  int opening_quotes = 0;
  // The comparison yields a bool, which adds 1 for each format that begins with a quote.
  for (const auto& t : templates) opening_quotes += t.bibliography_format.starts_with('"');
  EXPECT_EQ(opening_quotes, 11);
  EXPECT_EQ(templates[0].bibliography_format,
            "\"{person}, birth certificate, {birth_date}, {birth_place}; {registration_district}, entry "
            "{registration_number}. Parents: {parents}. {repository}.");
  EXPECT_EQ(
      templates[5].bibliography_format,
      "{author}. \"{title}.\"{editor} {publisher}, {publisher_place}, {published_date}, vol. {volume}, p. {page}.");
  // The range between the two dates is written with an en dash, so a plain hyphen in the catalog
  // would fail here.
  EXPECT_NE(templates[8].bibliography_format.find("{enlistment_date}\u2013{discharge_date}"), std::string::npos);
  EXPECT_EQ(templates[13].short_format, "{database_name}, {url}");
}

TEST(SourceTemplateCatalog, FieldFlagsFollowTheTable) {
  const auto templates = builtin_source_templates();
  struct Flag {
    std::size_t tpl;
    std::size_t field;
    const char* key;
    FieldType type;
    bool required;
    bool citation_specific;
  };
  // Each row names a template and a field by position, then the expected key, so a shifted field
  // shows up as a wrong key first. Whether a field is required and whether it belongs to the
  // single citation are independent: "url" is citation-specific in templates 0 and 13 but required
  // only in 13.
  const std::vector<Flag> flags = {
      {0, 0, "person", FieldType::Text, true, false},    {0, 2, "birth_place", FieldType::Place, true, false},
      {0, 7, "page", FieldType::Page, false, true},      {0, 8, "url", FieldType::Url, false, true},
      {5, 6, "volume", FieldType::Volume, false, false}, {12, 6, "stone_photo_url", FieldType::Url, false, true},
      {13, 5, "url", FieldType::Url, true, true},        {11, 2, "test_type", FieldType::Text, false, false},
  };
  for (const Flag& f : flags) {
    const TemplateField& field = templates[f.tpl].fields[f.field];
    SCOPED_TRACE(f.key);
    EXPECT_EQ(field.key, f.key);
    EXPECT_EQ(field.field_type, f.type);
    EXPECT_EQ(field.required, f.required);
    EXPECT_EQ(field.citation_specific, f.citation_specific);
  }
  EXPECT_EQ(templates[11].fields[2].label, "Test Type (autosomal, Y-DNA, mtDNA\u2026)");
}

TEST(SourceTemplate, EqualityIsMemberWiseAndOrderSensitive) {
  SourceTemplate a = builtin_source_templates()[0];
  SourceTemplate b = a;
  EXPECT_TRUE(source_templates_equal(a, b));
  // Swapping two fields keeps the same set of fields, so only a comparison that respects order
  // sees the difference.
  std::swap(b.fields[0], b.fields[1]);
  EXPECT_FALSE(source_templates_equal(a, b));
  b = a;
  // An empty default value is not the same as an absent one, so setting it makes the field lists
  // differ.
  b.fields[0].default_value = "";
  EXPECT_FALSE(template_fields_equal(a.fields, b.fields));
  EXPECT_EQ(field_type_from_name("url"), FieldType::Url);
  // Type names match exactly; another case or a trailing blank gives no type instead of a
  // fallback.
  EXPECT_EQ(field_type_from_name("Url"), std::nullopt);
  EXPECT_EQ(field_type_from_name("url "), std::nullopt);
}

}  // namespace
