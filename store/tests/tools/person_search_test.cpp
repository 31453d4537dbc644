// Person search: the full-text query built from typed text, prefix matching
// over names and dates with rank and id order, and the fallback to the name
// list when no word is left or the tree is privatized.
#include "qvl/store/tools/person_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::exec;
using store::test_support::ok;

TEST(PersonSearchQuery, KeepsLettersDigitsAndApostrophesOfEachWord) {
  struct Case {
    const char* typed;
    const char* query;
  };
  const Case cases[] = {
      {"anna 1850", "\"anna\"* \"1850\"*"},
      {"  O'Brien\t(1850)\u00A0", "\"O'Brien\"* \"1850\"*"},
      {"Smith-Jones", "\"SmithJones\"*"},
      {"O\u2019Brien \"x\" AND", "\"OBrien\"* \"x\"* \"AND\"*"},
      {"J\u00F6rg \u0418\u0432\u0430\u043D \u0663", "\"J\u00F6rg\"* \"\u0418\u0432\u0430\u043D\"* \"\u0663\"*"},
      {"- & *", ""},
      {" \u3000\u2028", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(person_fts_query(c.typed), c.query) << c.typed;
  EXPECT_EQ(fts_search_terms("a_b.c'd"), "abc'd");
}

class PersonSearchTest : public store::test_support::PersonTree {
 protected:
  std::vector<std::string> search(const std::string& text, std::int64_t limit = 100) {
    std::vector<std::string> out;
    for (const PersonSummary& p : ok(search_person_rows(doc(), text, limit))) out.push_back(p.display_name);
    return out;
  }
};

TEST_F(PersonSearchTest, MatchesEveryWordAsAPrefixOfNamesAndDates) {
  const std::int64_t anna = person("Anna", "Smith", core::Sex::Female);
  fact(anna, "BIRT", "1850");
  person("Anna", "Smithson");
  person("Annabel", "Jones");
  person("Bob", "Smith-Jones");
  const std::int64_t karl = person("Karl", "Berg");
  fact(karl, "DEAT", "12 MAR 1850");

  struct Case {
    const char* typed;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"anna smith", {"Anna Smith", "Anna Smithson"}},
      {"smi", {"Anna Smith", "Anna Smithson", "Bob Smith-Jones"}},
      {"1850", {"Anna Smith", "Karl Berg"}},
      {"Smith-Jones", {}},  // one prefix "SmithJones", which no token starts with
      {"jones bob", {"Bob Smith-Jones"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found = search(c.typed);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.found) << c.typed;
  }
  // Rows are whole summaries.
  auto rows = ok(search_person_rows(doc(), "anna 1850", 100));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], ok(get_person_summary(doc(), anna)));
  EXPECT_EQ(rows[0].sex, core::Sex::Female);
  EXPECT_EQ(rows[0].birth, "1850");
  EXPECT_EQ(search("smi", 2).size(), 2u);
}

TEST_F(PersonSearchTest, EqualRanksComeInIdOrder) {
  const std::int64_t first = person("Eva", "Lind");
  const std::int64_t second = person("Eva", "Lind");
  const std::int64_t third = person("Eva", "Lind");
  auto rows = ok(search_person_rows(doc(), "eva", 100));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, first);
  EXPECT_EQ(rows[1].id, second);
  EXPECT_EQ(rows[2].id, third);
}

TEST_F(PersonSearchTest, FallsBackToTheNameListWithoutWordsOrIndex) {
  const std::int64_t anna = person("Anna", "Smith");
  fact(anna, "BIRT", "1850");
  person("Bob", "Smith-Jones");
  person("Carl", "Ek");
  // No word survives: the trimmed text is matched inside display names; for
  // blank text that is everyone, by display name.
  EXPECT_EQ(search("  "), (std::vector<std::string>{"Anna Smith", "Bob Smith-Jones", "Carl Ek"}));
  EXPECT_EQ(search(" - "), std::vector<std::string>{"Bob Smith-Jones"});
  EXPECT_EQ(search(" ", 1), std::vector<std::string>{"Anna Smith"});
  // In a privatized tree the index is not asked: dates find nobody, names
  // are matched as text.
  exec(doc(), "CREATE TEMP TABLE privatized_living(id INTEGER PRIMARY KEY)");
  EXPECT_TRUE(search("1850").empty());
  EXPECT_EQ(search("ith-j"), std::vector<std::string>{"Bob Smith-Jones"});
  exec(doc(), "DROP TABLE temp.privatized_living");
  // Without the index table the name list answers too.
  exec(doc(),
       "DROP TRIGGER person_fts_ai; DROP TRIGGER person_fts_ad; DROP TRIGGER person_fts_au; "
       "DROP TABLE person_fts");
  EXPECT_EQ(search("ek"), std::vector<std::string>{"Carl Ek"});
}

}  // namespace
}  // namespace qvl::store::tools
