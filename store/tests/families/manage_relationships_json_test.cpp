// Reading the Manage Relationships arguments: the group to list and the
// row keys, in both forms, with the reader texts in the order of the
// reading rules; and the written key that the front end sends back.
#include "qvl/store/families/manage_relationships_json.hpp"

#include <gtest/gtest.h>

#include "json_input_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store {
namespace {

using test_support::input_error;
using test_support::read_input;

// A key can come as an object with named fields or as a list with the kind first and the ids by
// position. The error texts are compared exactly, so their wording is fixed by this table.
TEST(RelationshipKeyJson, BothFormsAndEveryReaderText) {
  struct Case {
    const char* text;
    std::optional<RelationshipKey> key;  // none: the read fails with `error`
    const char* error;
  };
  // The kind is settled first, then the fields in the order relationship_id, child_id, side, and
  // the first one missing is named. A field the kind does not use is ignored, as child_id is for a
  // couple. The side is read as plain text: "left" passes here and is refused later by
  // change_relationships_edit. The lengths in the list errors leave out the kind, so
  // ["couple",1,2] has length 2.
  const Case cases[] = {
      {R"({"kind":"couple","relationship_id":12,"child_id":3})", CoupleKey{12}, ""},
      {R"({"relationship_id":12,"kind":"couple"})", CoupleKey{12}, ""},
      {R"(["couple",12])", CoupleKey{12}, ""},
      {R"({"kind":"parent_child","relationship_id":4,"child_id":5,"side":"left"})", ParentLinkKey{4, 5, "left"}, ""},
      {R"(["parent_child",4,5,"mother"])", ParentLinkKey{4, 5, "mother"}, ""},
      {R"(7)", std::nullopt, "invalid type: integer `7`, expected internally tagged enum RelationshipKey"},
      {R"({"relationship_id":12})", std::nullopt, "missing field `kind`"},
      {R"([])", std::nullopt, "missing field `kind`"},
      {R"({"kind":1})", std::nullopt, "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":"Couple"})", std::nullopt, "unknown variant `Couple`, expected `couple` or `parent_child`"},
      {R"({"kind":"parent_child","relationship_id":12})", std::nullopt, "missing field `child_id`"},
      {R"({"kind":"parent_child","child_id":1})", std::nullopt, "missing field `relationship_id`"},
      {R"({"kind":"parent_child","relationship_id":1,"child_id":2})", std::nullopt, "missing field `side`"},
      {R"({"kind":"couple","relationship_id":12.0})", std::nullopt,
       "invalid type: floating point `12.0`, expected i64"},
      {R"({"kind":"couple","relationship_id":"12"})", std::nullopt, "invalid type: string \"12\", expected i64"},
      {R"(["couple"])", std::nullopt,
       "invalid length 0, expected struct variant RelationshipKey::Couple with 1 element"},
      {R"(["parent_child",1])", std::nullopt,
       "invalid length 1, expected struct variant RelationshipKey::ParentChild with 3 elements"},
      {R"(["couple",1,2])", std::nullopt, "invalid length 2, expected 1 element in sequence"},
  };
  for (const auto& c : cases) {
    auto key = read_input<RelationshipKey>(c.text);
    if (c.key) {
      // ASSERT ends the test here on a failed read, so the next line does not dereference a result
      // that holds no key.
      ASSERT_TRUE(key.has_value()) << c.text << ": " << key.error();
      EXPECT_EQ(*key, *c.key) << c.text;
    } else {
      // Asking a successful result for its error is undefined, so an unexpected success is turned
      // into the word "read", which matches none of the expected texts.
      EXPECT_EQ(key ? std::string("read") : key.error(), c.error) << c.text;
    }
  }
}

TEST(RelationshipKeyJson, AListFailsAtItsFirstBadKey) {
  // The second and third keys are both bad but for different reasons. The text about `x` shows
  // that reading stopped at the second one, and the valid first key does not save the list.
  auto keys = read_input<std::vector<RelationshipKey>>(R"([["couple",1],{"kind":"x"},{"kind":1}])");
  ASSERT_FALSE(keys.has_value());
  EXPECT_EQ(keys.error(), "unknown variant `x`, expected `couple` or `parent_child`");
}

TEST(RelationshipKeyJson, WrittenKeysCarryTheirKindFirst) {
  json::Writer writer;
  writer.value(std::vector<RelationshipKey>{CoupleKey{12}, ParentLinkKey{4, 5, "father"}});
  // The writer uses the object form even though the reader also takes lists. A couple carries no
  // child_id or side.
  EXPECT_EQ(writer.text(), R"([{"kind":"couple","relationship_id":12},)"
                           R"({"kind":"parent_child","relationship_id":4,"child_id":5,"side":"father"}])");
}

TEST(RelationshipGroupJson, StringOrSingleNullMember) {
  EXPECT_EQ(read_input<RelationshipGroup>(R"("couple")"), RelationshipGroup::Couple);
  // The object form needs the group as its one member name, with null as its value.
  EXPECT_EQ(read_input<RelationshipGroup>(R"({"parent_child":null})"), RelationshipGroup::ParentChild);
  // Group names are matched by exact case, and the text is the one used for an unknown kind in a
  // key.
  EXPECT_EQ(read_input<RelationshipGroup>(R"("Couple")").error(),
            "unknown variant `Couple`, expected `couple` or `parent_child`");
  EXPECT_EQ(read_input<RelationshipGroup>(R"(1)").error(), "invalid type: integer `1`, expected string or map");
}

}  // namespace
}  // namespace qvl::store
