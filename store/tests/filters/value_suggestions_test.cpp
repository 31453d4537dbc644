// Field completions: the pattern made from the prefix, the tag that only
// narrows descriptions, use-count order, trimming and the unknown field.
#include "qvl/store/filters/value_suggestions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::error_of;
using Values = std::vector<std::string>;

class ValueSuggestions : public test_support::WorkspaceTree {
 protected:
  void SetUp() override {
    // Smith 5 times and "Smith " twice: one suggestion. smith (other case)
    // is counted apart.
    exec(
        "INSERT INTO person(id, guid) VALUES(1, 'g1');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)"
        " INSERT INTO person_name(person_id, given, surname) SELECT 1, 'Ann', 'Smith' FROM n;"
        "INSERT INTO person_name(person_id, given, surname) VALUES (1, 'Anna', 'Smith '), (1, 'Bo', 'Smith '),"
        " (1, 'Anna', 'smith'), (1, '  ', 'Smythe'), (1, NULL, '50%_off'), (1, 'x', '50offers');"
        "INSERT INTO fact(target_kind, target_id, tag, description) VALUES"
        " ('person', 1, 'OCCU', 'Farmer'), ('person', 1, 'OCCU', 'Farmer'), ('person', 1, 'OCCU', 'Fisher'),"
        " ('person', 1, 'RELI', 'Faith'), ('person', 1, 'RELI', 'Faith'), ('person', 1, 'RELI', 'Faith');"
        "INSERT INTO master_source(id, title) VALUES (1, 'Parish book'), (2, 'parish roll')");
  }
  Values suggest(const char* field, const char* prefix, std::optional<std::string> tag = std::nullopt,
                 std::int64_t limit = 12) {
    auto values = fastfield_suggestions(doc(), field, prefix, tag, limit);
    EXPECT_TRUE(values.has_value()) << error_of(values);
    return values.value_or(Values{"<failed>"});
  }
};

TEST_F(ValueSuggestions, MostUsedFirstEachTextOnce) {
  EXPECT_EQ(suggest("surname", "sm"), (Values{"Smith", "smith", "Smythe"}));
  EXPECT_EQ(suggest("surname", "  SM ", std::nullopt, 1), Values{"Smith"});
  // A blank prefix matches every value; blank values are never offered.
  EXPECT_EQ(suggest("given", " \t"), (Values{"Ann", "Anna", "Bo", "x"}));
  EXPECT_EQ(suggest("given", "", "OCCU"), (Values{"Ann", "Anna", "Bo", "x"}));
  // The wildcards are dropped: 50off followed by anything.
  EXPECT_EQ(suggest("surname", "50%_off"), (Values{"50offers"}));
  EXPECT_EQ(suggest("source_title", "PAR"), (Values{"Parish book", "parish roll"}));
}

TEST_F(ValueSuggestions, TagNarrowsDescriptionsOnly) {
  EXPECT_EQ(suggest("description", "f"), (Values{"Faith", "Farmer", "Fisher"}));
  EXPECT_EQ(suggest("description", "f", "OCCU"), (Values{"Farmer", "Fisher"}));
  EXPECT_EQ(error_of(fastfield_suggestions(doc(), "place", "a", std::nullopt, 12)), "unknown fastfield place");
}

}  // namespace
}  // namespace qvl::store
