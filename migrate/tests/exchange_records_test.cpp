// The strict readers and the declaration-order writers of the kept GEDCOM
// details: object and array forms, null and duplicate rules, the texts
// written back, and the nesting bound.
#include "qvl/migrate/exchange_records.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qvl/json/writer.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/testing/expected.hpp"

namespace qvl::migrate {
namespace {

// Text of extras with nothing set, in declaration order: absent optional members are written as
// null, lists and maps as empty. description_private is the exception and is missing here, because
// it is left out when unset.
const std::string empty_extras_text =
    "{\"web_links\":[],\"record_note\":null,\"note_private\":false,\"citation_guidance\":null,\"web_address\":null,"
    "\"include_web\":false,\"include_comment\":null,\"reference_note\":null,\"full_reference\":null,"
    "\"short_reference\":null,\"template\":null,\"template_values\":{},\"native_template_data\":null,\"unknown\":[],"
    "\"nested_unknown\":[]}";

// The failure text without its " at line … column …" position.
template <class T>
std::string failure(const json::Result<T>& read) {
  // A successful read yields a text that matches no expected error, so the comparison fails with a
  // readable message.
  if (read) return "(read)";
  // Without a position in the text, find gives npos and substr keeps the whole message.
  return read.error().substr(0, read.error().find(" at line "));
}

std::string node_text(const gedcom::Node& node) {
  json::Writer writer;
  serialize_node(writer, node);
  return writer.take();
}

std::string nested_text(const gedcom::NestedUnknown& entry) {
  json::Writer writer;
  serialize_nested_unknown(writer, entry);
  return writer.take();
}

// The array form may stop before its first element, each missing member then keeping its default,
// whereas the Node reader wants its full five. White space, line breaks included, may stand around
// and inside the brackets.
TEST(ExchangeExtrasJson, EmptyFormsAndTheirText) {
  for (const char* text : {"{}", "[]", " {} \n", "[\n]\r\n"}) {
    auto read = parse_exchange_extras_json(text);
    ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
    EXPECT_EQ(*read, gedcom::ExchangeExtras{});
    EXPECT_EQ(serialize_exchange_extras(*read), empty_extras_text);
  }
}

TEST(ExchangeExtrasJson, MemberRules) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads
  };
  // Null is read for optional members but refused for booleans, lists and maps. A first null still
  // counts as the member being seen, so a later value is a duplicate. The extras have 16 members,
  // so a 17th array element is reported as trailing characters. Names are case-sensitive:
  // Web_Links is an unknown member, skipped with everything nested in it. Where both members of a
  // link are missing, title is reported before url.
  const Case cases[] = {
      {"{\"note_private\":null}", "invalid type: null, expected a boolean"},
      {"{\"include_web\":1}", "invalid type: integer `1`, expected a boolean"},
      {"{\"web_links\":null}", "invalid type: null, expected a sequence"},
      {"{\"template_values\":null}", "invalid type: null, expected a map"},
      {"{\"template_values\":{\"a\":1}}", "invalid type: integer `1`, expected a string"},
      {"{\"record_note\":null,\"record_note\":\"x\"}", "duplicate field `record_note`"},
      {"{\"web_links\":[{\"url\":\"u\"}]}", "missing field `title`"},
      {"{\"web_links\":[{}]}", "missing field `title`"},
      {"{\"web_links\":[{\"title\":\"t\"}]}", "missing field `url`"},
      {"{\"web_links\":[[\"t\"]]}", "invalid length 1, expected struct GWebLink with 2 elements"},
      {"{\"web_links\":[5]}", "invalid type: integer `5`, expected struct GWebLink"},
      {"5", "invalid type: integer `5`, expected struct ExchangeExtras"},
      {"{} x", "trailing characters"},
      {"[[],null,false,null,null,null,false,null,null,null,null,null,{},null,[],[],1]", "trailing characters"},
      {"{\"Web_Links\":{\"a\":[[{\"deep\":null}]]},\"record_note\":null}", ""},
      {"{\"include_comment\":null,\"description_private\":null}", ""},
  };
  for (const auto& c : cases) {
    auto read = parse_exchange_extras_json(c.text);
    if (*c.error == '\0') {
      EXPECT_TRUE(read.has_value()) << c.text << ": " << read.error();
      if (read) {
        // The cases that read must equal untouched extras: a skipped member leaves no trace, and
        // an explicit null is the same as an absent member.
        EXPECT_EQ(*read, gedcom::ExchangeExtras{}) << c.text;
      }
    } else {
      EXPECT_EQ(failure(read), c.error) << c.text;
    }
  }
}

// Reads the positional form and expects the named form back, so each value has to land on the
// member at its position. Lists inside may mix the two forms: the unknown node is an array here,
// the nested entry an object.
TEST(ExchangeExtrasJson, ValuesRoundTripInDeclarationOrder) {
  auto read = parse_exchange_extras_json(
      "[[[\"Site\",\"https://example.invalid/a\"]],\"note\",true,true,null,null,false,false,null,null,null,null,"
      "{\"b\":\"2\",\"a\":\"1\",\"b\":\"3\"},\"native\",[[1,null,\"_X\",\"v\",[]]],"
      "[{\"identity\":-5,\"tag\":\"NAME\",\"occurrence\":0,\"value\":null,\"children\":[],\"nested\":[]}]]");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->web_links, (std::vector<gedcom::GWebLink>{{"Site", "https://example.invalid/a"}}));
  EXPECT_EQ(read->record_note, "note");
  EXPECT_TRUE(read->note_private);
  EXPECT_EQ(read->description_private, true);
  EXPECT_EQ(read->citing.get().include_comment, false);
  // In this free map a repeated key is allowed and the last value wins: b is 2, then 3. A repeated
  // member of a record is an error instead. The map's own order puts a before b in the text.
  EXPECT_EQ(read->citing.get().template_values, (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}}));
  const std::string text = serialize_exchange_extras(*read);
  EXPECT_EQ(text,
            "{\"web_links\":[{\"title\":\"Site\",\"url\":\"https://example.invalid/a\"}],\"record_note\":\"note\","
            "\"note_private\":true,\"description_private\":true,\"citation_guidance\":null,\"web_address\":null,"
            "\"include_web\":false,\"include_comment\":false,\"reference_note\":null,\"full_reference\":null,"
            "\"short_reference\":null,\"template\":null,\"template_values\":{\"a\":\"1\",\"b\":\"3\"},"
            "\"native_template_data\":\"native\",\"unknown\":[{\"level\":1,\"xref\":null,\"tag\":\"_X\",\"value\":"
            "\"v\",\"children\":[]}],\"nested_unknown\":[{\"identity\":-5,\"tag\":\"NAME\",\"occurrence\":0,"
            "\"value\":null,\"children\":[],\"nested\":[]}]}");
  // The sorted value form lists the same members alphabetically; both read back.
  const std::string sorted = compact_json_text(extras_to_json(*read));
  EXPECT_TRUE(sorted.starts_with("{\"citation_guidance\":null,\"description_private\":true,")) << sorted;
  EXPECT_EQ(parse_exchange_extras_json(sorted).value(), *read);
  EXPECT_EQ(parse_exchange_extras_json(text).value(), *read);
}

// include_comment gives the extras one set member; neither writer may then add a null for the
// unset description_private, as they do for other optional members.
TEST(ExchangeExtrasJson, AbsentDescriptionPrivacyIsLeftOut) {
  gedcom::ExchangeExtras extras;
  extras.citing.edit().include_comment = true;
  EXPECT_EQ(compact_json_text(extras_to_json(extras)).find("description_private"), std::string::npos);
  EXPECT_EQ(serialize_exchange_extras(extras).find("description_private"), std::string::npos);
}

TEST(ExchangeExtrasJson, GuidanceAndTemplateAreReadAsRecords) {
  auto read = parse_exchange_extras_json(
      "{\"citation_guidance\":{\"website\":\"Archive\"},\"template\":{\"id\":\"t\",\"name\":\"N\",\"category\":\"C\","
      "\"fields\":[],\"bibliography_format\":\"{x}\"}}");
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_TRUE(read->citing.get().citation_guidance.has_value());
  ASSERT_TRUE(read->citing.get().source_template.has_value());
  const std::string text = serialize_exchange_extras(*read);
  // Members the input left out are filled in on writing: the guidance texts as empty strings, the
  // template's two optional formats as null. The text is thus longer than the input but reads back
  // to an equal value.
  EXPECT_NE(text.find("\"citation_guidance\":{\"consulted\":\"\",\"website\":\"Archive\",\"accessed\":\"\","
                      "\"original\":\"\"}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"template\":{\"id\":\"t\",\"name\":\"N\",\"category\":\"C\",\"fields\":[],"
                      "\"bibliography_format\":\"{x}\",\"full_format\":null,\"short_format\":null}"),
            std::string::npos)
      << text;
  EXPECT_EQ(parse_exchange_extras_json(text).value(), *read);
  // website is a plain text without a null state, so null is refused although leaving it out is
  // allowed.
  EXPECT_EQ(failure(parse_exchange_extras_json("{\"citation_guidance\":{\"website\":null}}")),
            "invalid type: null, expected a string");
  EXPECT_EQ(failure(parse_exchange_extras_json("{\"template\":{\"id\":\"t\"}}")), "missing field `name`");
}

TEST(NodeRecordsJson, ReadersAndErrors) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads
  };
  // In the object form xref and value may be missing; in the array form all five positions are
  // required, null standing for the absent ones. A level must be an unsigned integer, so -1 fails
  // by value and 1.0 by type. children is required even when empty, and unknown members are
  // skipped.
  const Case cases[] = {
      {"[{\"level\":1,\"tag\":\"_X\",\"children\":[]}]", ""},
      {"[{\"level\":1,\"tag\":\"_X\",\"children\":[],\"extra\":{\"a\":[1,{}]}}]", ""},
      {"[[0,null,\"_X\",null,[]]]", ""},
      {"[{\"level\":1,\"tag\":\"_X\"}]", "missing field `children`"},
      {"[{\"level\":1,\"tag\":\"_X\",\"children\":null}]", "invalid type: null, expected a sequence"},
      {"[{\"level\":-1,\"tag\":\"_X\",\"children\":[]}]", "invalid value: integer `-1`, expected u32"},
      {"[{\"level\":1.0,\"tag\":\"_X\",\"children\":[]}]", "invalid type: floating point `1.0`, expected u32"},
      {"[{\"level\":1,\"tag\":\"A\",\"tag\":\"A\",\"children\":[]}]", "duplicate field `tag`"},
      {"[[]]", "invalid length 0, expected struct Node with 5 elements"},
      {"[[0,null,\"_X\",null]]", "invalid length 4, expected struct Node with 5 elements"},
      {"[3]", "invalid type: integer `3`, expected struct Node"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    auto read = parse_node_list_json(c.text);
    if (*c.error == '\0')
      EXPECT_TRUE(read.has_value()) << c.text << ": " << read.error();
    else
      EXPECT_EQ(failure(read), c.error) << c.text;
  }
  auto nested = parse_nested_unknown_list_json("[[]]");
  // identity, at position 0, may be missing, so an empty array first fails at tag, position 1, and
  // the message says length 1 rather than 0.
  EXPECT_EQ(failure(nested), "invalid length 1, expected struct NestedUnknown with 6 elements");
  // identity is missing here too, but occurrence is the first required member not found.
  EXPECT_EQ(failure(parse_nested_unknown_list_json("[{\"tag\":\"NAME\",\"children\":[]}]")),
            "missing field `occurrence`");
  auto no_identity = parse_nested_unknown_list_json(
      "[{\"identity\":null,\"tag\":\"NAME\",\"occurrence\":2,\"value\":\"x\",\"children\":[],\"nested\":[]}]");
  ASSERT_TRUE(no_identity.has_value()) << no_identity.error();
  EXPECT_FALSE(no_identity->front().identity.has_value());
  // A missing identity is left out of the text, not written as null.
  EXPECT_EQ(nested_text(no_identity->front()),
            "{\"tag\":\"NAME\",\"occurrence\":2,\"value\":\"x\",\"children\":[],\"nested\":[]}");
}

TEST(NodeRecordsJson, TextsAndEquality) {
  // An empty value and no value make different nodes, written as "" and null, so the difference
  // survives a round trip.
  gedcom::Node empty_value{1, std::nullopt, "_X", std::string(), {}};
  gedcom::Node no_value{1, std::nullopt, "_X", std::nullopt, {}};
  EXPECT_NE(empty_value, no_value);
  EXPECT_EQ(node_text(empty_value), "{\"level\":1,\"xref\":null,\"tag\":\"_X\",\"value\":\"\",\"children\":[]}");
  EXPECT_EQ(node_text(no_value), "{\"level\":1,\"xref\":null,\"tag\":\"_X\",\"value\":null,\"children\":[]}");
  EXPECT_EQ(compact_json_text(nodes_to_json({no_value})),
            "[{\"children\":[],\"level\":1,\"tag\":\"_X\",\"value\":null,\"xref\":null}]");
  gedcom::Node parent{0, std::string("@X1@"), "_R", std::nullopt, {empty_value, no_value}};
  // The order of children is part of a node's value.
  gedcom::Node swapped{0, std::string("@X1@"), "_R", std::nullopt, {no_value, empty_value}};
  EXPECT_NE(parent, swapped);
  auto back = parse_node_list_json("[" + node_text(parent) + "]");
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->front(), parent);
}

TEST(NodeRecordsJson, NestingBound) {
  // Each level opens a node object and its children array: 63 levels fit
  // within 127 open containers, 64 do not.
  auto chain = [](int levels) {
    // The list itself is one container, so chain(n) opens 1 + 2n of them: 3 for chain(1), 127 for
    // chain(63) and 129 for chain(64).
    std::string text = "[";
    for (int i = 0; i < levels; ++i) text += "{\"level\":0,\"tag\":\"_X\",\"children\":[";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]";
  };
  EXPECT_TRUE(parse_node_list_json(chain(63)).has_value());
  EXPECT_EQ(failure(parse_node_list_json(chain(64))), "recursion limit exceeded");
}

TEST(MediaFileAndSubmitterJson, ReadersAndText) {
  auto only_file = parse_gmedia_file_json("{\"file\":\"a.jpg\"}");
  QVL_ASSERT_OK(only_file);
  EXPECT_EQ(serialize_gmedia_file(*only_file), "{\"file\":\"a.jpg\",\"format\":null,\"medium\":null,\"title\":null}");
  // The object form needs file alone, but the array form needs all four positions, null for the
  // ones not set.
  EXPECT_EQ(failure(parse_gmedia_file_json("[\"a.jpg\"]")),
            "invalid length 1, expected struct GMediaFile with 4 elements");
  auto nulls = parse_gmedia_file_json("[\"a.jpg\",null,null,null]");
  QVL_ASSERT_OK(nulls);
  EXPECT_EQ(*nulls, *only_file);
  // Four different values, so a round trip that swapped two members would not compare equal.
  gedcom::GMediaFile full{"b.png", std::string("png"), std::string("Portrait"), std::string("photo")};
  EXPECT_EQ(parse_gmedia_file_json(serialize_gmedia_file(full)).value(), full);

  // A submitter has no required member: an empty object reads, and the array below stops after two
  // elements, the rest staying empty strings. Null is still refused, since these are plain texts.
  auto empty = parse_submitter_json("{}");
  QVL_ASSERT_OK(empty);
  EXPECT_TRUE(empty->name.empty() && empty->address.empty() && empty->phone.empty() && empty->email.empty());
  EXPECT_EQ(failure(parse_submitter_json("{\"phone\":null}")), "invalid type: null, expected a string");
  auto pair = parse_submitter_json("[\"Ann\",\"1 Road\\nTown\"]");
  QVL_ASSERT_OK(pair);
  EXPECT_EQ(pair->name, "Ann");
  // The escape inside the JSON text becomes a real line break.
  EXPECT_EQ(pair->address, "1 Road\nTown");
  EXPECT_TRUE(pair->email.empty());
}

}  // namespace
}  // namespace qvl::migrate
