// Place and source search: which columns match, byte order, the limit, that
// typed "%", "_" and "\" match only themselves, that an unreadable source
// row is left out, and the search limit of the command.
#include "qvl/store/tools/place_source_search.hpp"

#include <gtest/gtest.h>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_of;
using store::test_support::WorkspaceTree;

class PlaceSourceSearch : public WorkspaceTree {
 protected:
  void SetUp() override {
    exec(
        "INSERT INTO place(id, name, display_name, latitude, longitude, hierarchy_json, country_code, "
        "alternate_names_json) VALUES"
        "(1, 'leeds, England', 'leeds', 53.8, -1.55, '[\"leeds\",\"England\"]', 'GB', '[\"Loidis\"]'),"
        "(2, 'York', NULL, NULL, NULL, NULL, NULL, NULL),"
        "(3, 'Lee_ds 100%', 'Old Leeds', NULL, NULL, 'not json', NULL, NULL),"
        "(4, ' Spaced ', 'Back\\slash', NULL, NULL, NULL, NULL, NULL)");
    exec(
        "INSERT INTO master_source(id, title, author, publisher_name, call_number) VALUES"
        "(1, 'Parish register', 'Clerk', 'Leeds Press', 'R-1'),"
        "(2, 'census 1901', NULL, NULL, NULL),"
        "(3, 'Letters', 'John Register', NULL, NULL),"
        "(4, 'Diary 50%', NULL, NULL, NULL)");
  }

  std::vector<std::int64_t> places(std::string_view text, std::int64_t limit = 10) {
    auto found = place_suggestion_rows(doc(), text, limit);
    EXPECT_TRUE(found.has_value()) << error_of(found);
    std::vector<std::int64_t> ids;
    if (found)
      for (const Place& p : *found) ids.push_back(p.id);
    return ids;
  }

  std::vector<std::int64_t> sources(std::string_view text, std::int64_t limit = 100) {
    auto found = search_source_rows(doc(), text, limit);
    EXPECT_TRUE(found.has_value()) << error_of(found);
    std::vector<std::int64_t> ids;
    if (found)
      for (const MasterSource& s : *found) ids.push_back(s.id);
    return ids;
  }
};

TEST_F(PlaceSourceSearch, PlacesByNameOrDisplayName) {
  struct Case {
    std::string text;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Case> cases = {
      {"", {4, 3, 2, 1}},                                 // every place, bytes order: " " < "L" < "Y" < "l"
      {"LEEDS", {3, 1}},                                  // ASCII case ignored; 3 by its display name
      {"old lee", {3}},   {"%", {3}},                     // a typed percent sign is a percent sign
      {"_", {3}},                                         // and an underscore an underscore
      {"e_d", {3}},       {"\\", {4}}, {" Spaced", {4}},  // spaces are not trimmed
      {"York ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(places(c.text), c.ids) << "'" << c.text << "'";
  EXPECT_EQ(places("", 2), (std::vector<std::int64_t>{4, 3}));
}

TEST_F(PlaceSourceSearch, PlaceRecord) {
  auto found = place_suggestion_rows(doc(), "england", place_suggestion_limit);
  ASSERT_TRUE(found.has_value()) << error_of(found);
  ASSERT_EQ(found->size(), 1u);
  json::Writer writer;
  writer.value(found->front());
  EXPECT_EQ(writer.text(),
            "{\"id\":1,\"name\":\"leeds, England\",\"display_name\":\"leeds\",\"latitude\":53.8,\"longitude\":-1.55,"
            "\"hierarchy\":[\"leeds\",\"England\"],\"country_code\":\"GB\",\"alternate_names\":[\"Loidis\"]}");
}

TEST_F(PlaceSourceSearch, SourcesByTitleOrAuthor) {
  struct Case {
    std::string text;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Case> cases = {
      {"", {4, 3, 1, 2}},    // by title in byte order
      {"register", {3, 1}},  // 3 by its author
      {"leeds press", {}},   // publisher is not searched
      {"R-1", {}},           // nor the call number
      {"0%", {4}},          {"%", {4}},
  };
  for (const Case& c : cases) EXPECT_EQ(sources(c.text), c.ids) << "'" << c.text << "'";
  EXPECT_EQ(sources("", 1), (std::vector<std::int64_t>{4}));

  // A row that cannot be read is left out; the others still come.
  exec("UPDATE master_source SET source_type='x' WHERE id=3");
  EXPECT_EQ(sources("register"), (std::vector<std::int64_t>{1}));
  auto found = search_source_rows(doc(), "Parish", 5);
  ASSERT_TRUE(found.has_value());
  json::Writer writer;
  writer.value(*found);
  EXPECT_EQ(writer.text(),
            "[{\"id\":1,\"title\":\"Parish register\",\"author\":\"Clerk\",\"publisher_name\":\"Leeds Press\","
            "\"publisher_location\":null,\"publish_date\":null,\"repository_id\":null,\"call_number\":\"R-1\","
            "\"comments\":null,\"source_type\":0,\"template_data\":null}]");
}

TEST(SearchLimit, DefaultAndCap) {
  EXPECT_EQ(search_limit(std::nullopt), 100);
  EXPECT_EQ(search_limit(20), 20);
  EXPECT_EQ(search_limit(500), 500);
  EXPECT_EQ(search_limit(5000), 500);
  EXPECT_EQ(search_limit(0), 0);
  EXPECT_EQ(search_limit(-1), 100);
}

}  // namespace
}  // namespace qvl::store::tools
