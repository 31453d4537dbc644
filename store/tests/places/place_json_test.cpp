// Reading a place sent back by the place editor: the defaults of the
// members it may leave out, the number forms, and the texts of each fault.
#include "qvl/store/places/place_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "qvl/json/writer.hpp"

namespace qvl::store {
namespace {

std::string place_reading_error(std::string_view text) {
  // Arguments are read from the parsed value the bridge hands on.
  auto read = json::read_value<Place>(json::parse(text).value());
  return read ? "ok" : read.error();
}

TEST(PlaceReader, DefaultsAndRoundTrip) {
  const Place minimal = json::read_text<Place>(R"({"id":0,"name":"X"})").value();
  EXPECT_EQ(minimal, (Place{0, "X", {}, {}, {}, {}, {}, {}}));
  const Place five = json::read_text<Place>(R"([4,"Bergen",null,60,5.3])").value();
  EXPECT_EQ(five.latitude, 60.0);
  EXPECT_EQ(five.longitude, 5.3);
  EXPECT_TRUE(five.hierarchy.empty());
  EXPECT_FALSE(five.country_code);
  const Place full{7, "Bergen, Norway", "Bergen", 60.39, 5.32, {"Bergen", "Norway"}, "NO", {"Bjørgvin"}};
  EXPECT_EQ(json::read_text<Place>(json::encode_compact(full)).value(), full);
  EXPECT_EQ(json::read_text<Place>(R"({"id":1,"name":"X","latitude":200,"country_code":null})").value().latitude,
            200.0);
}

TEST(PlaceReader, Faults) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name":"X"})", "missing field `id`"},
      {R"({})", "missing field `id`"},
      {R"({"id":1})", "missing field `name`"},
      {R"({"id":1,"name":"X","latitude":"52.1"})", "invalid type: string \"52.1\", expected f64"},
      {R"({"id":1,"name":"X","hierarchy":null})", "invalid type: null, expected a sequence"},
      {R"({"id":1,"name":"X","alternate_names":[3]})", "invalid type: integer `3`, expected a string"},
      {R"([1,"X",null,null])", "invalid length 4, expected struct Place with 8 elements"},
      {R"([1,"X",null,null,null,[],null,[],9])", "invalid length 9, expected fewer elements in array"},
  };
  for (const Case& c : cases) EXPECT_EQ(place_reading_error(c.text), c.error) << c.text;
}

}  // namespace
}  // namespace qvl::store
