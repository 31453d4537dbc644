// Imported publications: which setting rows qualify, the ordinal order, the
// case rules of member lookup, the layout length and the other columns.
#include "qvl/store/tools/imported_publications.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_of;
using store::test_support::WorkspaceTree;

// Turns the records into JSON text, so that one string comparison covers every written member and
// its order.
std::string as_json(const std::vector<ImportedPublication>& list) {
  json::Writer writer;
  writer.value(list);
  return writer.text();
}

TEST(PublicationSetting, WhichRowsQualify) {
  struct Case {
    std::string name;
    std::string value;
    std::optional<std::int64_t> ordinal;
  };
  // An ordinal is one optional sign and then digits up to the end, within 64 bits:
  // 9223372036854775807 is kept and the next number up is refused. A space or a second sign
  // disqualifies the name, and a value that is not a JSON object disqualifies the row whatever its
  // name.
  const std::vector<Case> cases = {
      {"ftm:raw:Publication:10", "{}", 10},
      {"ftm:raw:Publication:+7", "{}", 7},
      {"ftm:raw:Publication:-3", "{}", -3},
      {"ftm:raw:Publication:9223372036854775807", "{}", INT64_MAX},
      {"ftm:raw:Publication:9223372036854775808", "{}", std::nullopt},
      {"ftm:raw:Publication:", "{}", std::nullopt},
      {"ftm:raw:Publication:x", "{}", std::nullopt},
      {"ftm:raw:Publication: 4", "{}", std::nullopt},
      {"ftm:raw:Publication:+-4", "{}", std::nullopt},
      {"ftm:raw:Publication:-", "{}", std::nullopt},
      {"ftm:raw:Publication:4", "[1]", std::nullopt},
      {"ftm:raw:Publication:4", "not json", std::nullopt},
  };
  for (const Case& c : cases) {
    auto parsed = parse_publication_setting(c.name, c.value);
    EXPECT_EQ(parsed.has_value(), c.ordinal.has_value()) << c.name << " " << c.value;
    if (parsed && c.ordinal) {
      EXPECT_EQ(parsed->ordinal, *c.ordinal) << c.name;
    }
  }
}

// Text members are found in any letter case and trimmed, and blank text counts as null. A number
// becomes a category under the exact key "Category" but not under "CATEGORY", and a numeric name
// gives null.
TEST(PublicationSetting, MembersAndTheirCaseRules) {
  struct Case {
    std::string value;
    std::string expected;  // the record as JSON
  };
  // The layout length is taken after trimming and in characters, not bytes: " äb  " gives 2,
  // though "ä" is two bytes in UTF-8. The other columns leave out null and empty text but keep
  // false, [] and {}, and come in byte order, so "C" stands before "a".
  const std::vector<Case> cases = {
      {R"({"Category":7,"Type":"  Chart ","Name":3})",
       R"({"ordinal":1,"category":"7","type":"Chart","name":null,"xml_length":0,"other_columns":[]})"},
      {R"({"CATEGORY":7,"TYPE":-2.5})",
       R"({"ordinal":1,"category":null,"type":null,"name":null,"xml_length":0,"other_columns":[]})"},
      {R"({"CATEGORY":"  Family  ","Category":-4})",
       R"({"ordinal":1,"category":"Family","type":null,"name":null,"xml_length":0,"other_columns":[]})"},
      {R"({"Xml":"   "})",
       R"({"ordinal":1,"category":null,"type":null,"name":null,"xml_length":0,"other_columns":[]})"},
      {R"({"xml":" äb  "})",
       R"({"ordinal":1,"category":null,"type":null,"name":null,"xml_length":2,"other_columns":[]})"},
      {R"({"ID":12,"Name":" Tree ","Font":"Serif","Notes":"","Extra":null,"Width":3})",
       R"({"ordinal":1,"category":null,"type":null,"name":"Tree","xml_length":0,"other_columns":["Font","Width"]})"},
      {R"({"b":false,"a":[],"C":{},"name":"  "})",
       R"({"ordinal":1,"category":null,"type":null,"name":null,"xml_length":0,"other_columns":["C","a","b"]})"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_publication_setting("ftm:raw:Publication:1", c.value);
    ASSERT_TRUE(parsed.has_value()) << c.value;
    EXPECT_EQ(as_json({*parsed}), "[" + c.expected + "]") << c.value;
  }
  // The first key in byte order decides, even when it holds no text.
  const auto object = nlohmann::json::parse(R"({"NAME":5,"name":"Later"})");
  // Upper case letters have the lower byte values, so "NAME" comes before "name". Its number
  // yields no text, and the lookup does not go on to "Later".
  EXPECT_EQ(publication_text_member(object, "Name"), std::nullopt);
}

class ImportedPublications : public WorkspaceTree {};

TEST_F(ImportedPublications, ListsQualifyingRowsByOrdinal) {
  // A tree without such settings gives an empty list, not an error.
  auto none = list_imported_publications(doc());
  ASSERT_TRUE(none.has_value()) << error_of(none);
  EXPECT_TRUE(none->empty());
  // Ordinals 10 and 2 are inserted in that order and would also sort that way as text, so the
  // expected list proves a numeric order. The upper case name qualifies too, while a bad ordinal,
  // a non-object value and another prefix are passed over silently.
  exec(
      "INSERT INTO setting(name, value) VALUES"
      "('ftm:raw:Publication:10', '{\"Name\":\"Ten\"}'),"
      "('FTM:RAW:PUBLICATION:2', '{\"Name\":\"Two\"}'),"
      "('ftm:raw:Publication:x', '{\"Name\":\"Skipped\"}'),"
      "('ftm:raw:Publication:3', '[]'),"
      "('ftm:raw:Other:1', '{\"Name\":\"Other\"}')");
  auto listed = list_imported_publications(doc());
  ASSERT_TRUE(listed.has_value()) << error_of(listed);
  EXPECT_EQ(as_json(*listed),
            R"([{"ordinal":2,"category":null,"type":null,"name":"Two","xml_length":0,"other_columns":[]},)"
            R"({"ordinal":10,"category":null,"type":null,"name":"Ten","xml_length":0,"other_columns":[]}])");
  // Unlike a value that does not parse, a NULL value is not skipped: it fails the whole listing,
  // including the rows that were fine before.
  exec("INSERT INTO setting(name, value) VALUES('ftm:raw:Publication:4', NULL)");
  EXPECT_EQ(error_of(list_imported_publications(doc())), "Invalid column type Null at index: 1, name: value");
}

}  // namespace
}  // namespace qvl::store::tools
