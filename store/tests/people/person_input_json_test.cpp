// Reading the person form and the relative request from command arguments:
// the object and array forms, defaults, and the reader texts in their
// order: wrong types, missing members, array lengths, unknown variants.
#include "qvl/store/people/person_input_json.hpp"

#include <gtest/gtest.h>

#include "json_input_fixture.hpp"
#include "qvl/store/people/attach_relative_json.hpp"

namespace qvl::store {
namespace {

using test_support::input_error;
using test_support::read_input;

// Feeds JSON texts to the readers of PersonInput and AttachRelative and checks either the exact
// error or the values read. Each type can come as an object with named members or as an array in a
// fixed order, and the two forms differ in what may be left out. A reader reports one error per
// input, so a row with several problems also pins which of them is named first.
TEST(PersonInputJson, ReaderTextsInOrder) {
  struct Case {
    const char* text;
    const char* error;
  };
  // For an array that is too short, the number in the text is the zero-based position of the first
  // element that is required, not the count. [[7]] holds one element, yet the text says 2:
  // position 1, the kind, may be left out, but position 2, the given name, may not. With nine
  // elements the number is the real count. The integer 9223372036854775808 is one above the
  // largest signed 64-bit value and is refused, not wrapped.
  const Case cases[] = {
      {R"({})", "missing field `names`"},
      {R"({"sex":"Male"})", "missing field `names`"},
      {R"({"names":[]})", "missing field `sex`"},
      {R"({"names":[],"sex":"male"})", "unknown variant `male`, expected one of `Unknown`, `Male`, `Female`, `Other`"},
      {R"({"names":[],"sex":null})", "invalid type: null, expected string or map"},
      {R"({"names":[],"sex":"Male","private":null})", "invalid type: null, expected a boolean"},
      {R"({"names":[{"kind":"main"}],"sex":"Male"})", "unknown variant `main`, expected `primary` or `alternate`"},
      {R"({"names":[{"id":1.5}],"sex":"Male"})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"names":[{"id":9223372036854775808}],"sex":"Male"})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"names":[7],"sex":"Male"})", "invalid type: integer `7`, expected struct PersonName"},
      {R"({"names":[[7]],"sex":"Male"})", "invalid length 2, expected struct PersonName with 8 elements"},
      {R"({"names":[[7,"primary","Ann"]],"sex":"Male"})",
       "invalid length 3, expected struct PersonName with 8 elements"},
      {R"({"names":[[7,"primary","Ann",null,null,null,null,true,1]],"sex":"Male"})",
       "invalid length 9, expected fewer elements in array"},
      {R"({"names":"Ann","sex":"Male"})", "invalid type: string \"Ann\", expected a sequence"},
      {R"(["x"])", "invalid type: string \"x\", expected a sequence"},
      {R"(5)", "invalid type: integer `5`, expected struct PersonInput"},
  };
  for (const auto& c : cases) EXPECT_EQ(input_error<PersonInput>(c.text), c.error) << c.text;
}

TEST(PersonInputJson, DefaultsOfBothForms) {
  auto plain = read_input<PersonInput>(R"({"names":[],"sex":"Male"})");
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_TRUE(plain->names.empty());
  EXPECT_EQ(plain->sex, core::Sex::Male);
  EXPECT_FALSE(plain->is_private);
  // Object and array names may be mixed in one list, the sex may be a map with the variant as its
  // key, and the unknown member "extra" is ignored.
  auto named = read_input<PersonInput>(
      R"({"names":[{"given":"Ann","kind":"alternate","id":null},[7,"primary","Bo",null,null,null,null]],)"
      R"("sex":{"Female":null},"private":true,"extra":1})");
  ASSERT_TRUE(named.has_value()) << named.error();
  ASSERT_EQ(named->names.size(), 2u);
  EXPECT_EQ(named->names[0], (core::PersonName{std::nullopt, core::NameKind::Alternate, "Ann", std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, false}));
  EXPECT_EQ(named->names[1].id, 7);
  EXPECT_EQ(named->names[1].given, "Bo");
  // The array has seven of the eight elements; the last one, preferred, may be left out and then
  // reads as false.
  EXPECT_FALSE(named->names[1].preferred);
  EXPECT_EQ(named->sex, core::Sex::Female);
  EXPECT_TRUE(named->is_private);
}

TEST(AttachRelativeJson, ReaderTextsInOrder) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Nature is asked for before status, whatever order the object has. A relative's name may be
  // missing but not null, and an empty array is refused as a relative although an empty object is
  // accepted.
  const Case cases[] = {
      {R"({})", "missing field `person_id`"},
      {R"({"person_id":1})", "missing field `role`"},
      {R"({"person_id":1,"role":"child","status":""})", "missing field `nature`"},
      {R"({"person_id":1,"role":"child","nature":""})", "missing field `status`"},
      {R"({"person_id":1,"role":"child","nature":"","status":"","first":{"name":null}})",
       "invalid type: null, expected a string"},
      {R"({"person_id":1,"role":"child","nature":"","status":"","first":[]})",
       "invalid length 0, expected struct RelativePerson with 3 elements"},
      {R"({"person_id":1,"role":"child","nature":"","status":"","second":true})",
       "invalid type: boolean `true`, expected struct RelativePerson"},
      {R"([1,"child",null,null,null,"birth"])", "invalid length 6, expected struct AttachRelative with 7 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct AttachRelative"},
      {R"({"person_id":"1","role":"child","nature":"","status":""})", "invalid type: string \"1\", expected i64"},
  };
  for (const auto& c : cases) EXPECT_EQ(input_error<AttachRelative>(c.text), c.error) << c.text;
}

TEST(AttachRelativeJson, NullAndEmptyRelatives) {
  auto bare = read_input<AttachRelative>(R"({"person_id":4,"role":"spouse","nature":"birth","status":"married"})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_EQ(bare->person_id, 4);
  // This tests whether the optionals hold a value, so an id of 0 would count as given.
  EXPECT_FALSE(bare->relationship_id || bare->first || bare->second);
  // The order is person id, role, relationship id, first, second, nature, status. The second
  // relative has two of its three elements, so its sex falls back to an empty string.
  auto given = read_input<AttachRelative>(R"([4,"parents",9,{},[null,"Ola Berg"],"birth",""])");
  ASSERT_TRUE(given.has_value()) << given.error();
  EXPECT_EQ(given->relationship_id, 9);
  // An empty object still yields a relative, one without id and with an empty name; that differs
  // from null, which leaves the optional empty.
  ASSERT_TRUE(given->first && given->second);
  EXPECT_EQ(given->first->id, std::nullopt);
  EXPECT_EQ(given->first->name, "");
  EXPECT_EQ(given->second->name, "Ola Berg");
  EXPECT_EQ(given->second->sex, "");
  auto nulls = read_input<AttachRelative>(R"({"person_id":4,"role":"child","nature":"","status":"","first":null})");
  ASSERT_TRUE(nulls.has_value());
  EXPECT_FALSE(nulls->first);
}

}  // namespace
}  // namespace qvl::store
