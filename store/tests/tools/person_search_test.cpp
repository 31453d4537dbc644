// Person search: the full-text query built from typed text, prefix matching
// over names and dates with rank and id order (the index's own bm25 order,
// which the search reaches through its own rank function), and the fallback
// to the name list when no word is left or the tree is privatized.
#include "qvl/store/tools/person_search.hpp"

#include <gtest/gtest.h>

#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/transaction.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::exec;
using store::test_support::ok;

struct Scores {
  double bm25;
  double sized;
};

// Every match's score by the engine's bm25 and by the search's own, the
// matches in row id order or, with `descending`, the other way round.
std::vector<Scores> match_scores(TreeDocument& doc, const std::string& text, bool descending = false) {
  return ok(collect_rows<Scores>(
      doc,
      std::string("SELECT bm25(person_fts), bm25_sized(person_fts) FROM person_fts WHERE person_fts MATCH ?1") +
          (descending ? " ORDER BY rowid DESC" : ""),
      {person_fts_query(text)},
      [](const Row& row) -> std::expected<Scores, StoreError> {
        return Scores{row.get_f64(0).value_or(0), row.get_f64(1).value_or(1)};
      },
      StatementSource::Plain));
}

// How many matches the search scores otherwise than the engine.
std::size_t scores_unlike_bm25(TreeDocument& doc, const std::string& text) {
  const std::vector<Scores> scores = match_scores(doc, text);
  EXPECT_FALSE(scores.empty()) << text;
  return static_cast<std::size_t>(
      std::count_if(scores.begin(), scores.end(), [](const Scores& s) { return s.sized != s.bm25; }));
}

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

// Persons whose rows differ in every figure bm25 weighs: token counts of
// one to eight (multi-word names, dates of none to four tokens), a word
// twice in one row, phrases that match few rows and phrases that match
// more than half (whose weight the engine clamps).
class PersonSearchRankTest : public PersonSearchTest {
 protected:
  PersonSearchRankTest() {
    exec(doc(),
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 700), "
         "g(k, name) AS (VALUES (0,'Anna'),(1,'Anders'),(2,'Anna Anna'),(3,'Karl Johan'),(4,'Kari'),(5,'Ek'),"
         "(6,'Eva Maria Elisabet'),(7,'Lars')), "
         "s(k, name) AS (VALUES (0,'Lund'),(1,'Andersson'),(2,'Berg-Lund'),(3,'Lindqvist'),(4,'Ek'),(5,'Holm')) "
         "INSERT INTO person(guid, display_name, birth_display, death_display) "
         "SELECT 'rank' || i, g.name || ' ' || s.name, "
         "CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN 1700 + i % 250 WHEN 2 THEN 'abt ' || (1700 + i % 250) "
         "ELSE (1 + i % 28) || ' Mar ' || (1700 + i % 250) END, "
         "CASE i % 3 WHEN 0 THEN NULL ELSE 1750 + i % 200 END "
         "FROM n JOIN g ON g.k = i % 8 JOIN s ON s.k = (i / 8) % 6");
  }

  // The ids in the order of the index's own rule: bm25, then id.
  std::vector<std::int64_t> bm25_order(const std::string& text, std::int64_t limit) {
    return ok(collect_rows<std::int64_t>(
        doc(), "SELECT rowid FROM person_fts WHERE person_fts MATCH ?1 ORDER BY bm25(person_fts), rowid LIMIT ?2",
        {person_fts_query(text), limit}, [](const Row& row) { return row.get_i64(0); }, StatementSource::Plain));
  }

  std::vector<std::int64_t> search_order(const std::string& text, std::int64_t limit) {
    std::vector<std::int64_t> ids;
    for (const PersonSummary& p : ok(search_person_rows(doc(), text, limit))) ids.push_back(p.id);
    return ids;
  }
};

TEST_F(PersonSearchRankTest, RanksInTheIndexOwnBm25Order) {
  const char* texts[] = {"a", "an",     "anna", "anna and", "e",       "ek", "k l", "lund 18",
                         "1", "17 mar", "ab",   "berg",     "lars ek", "j",  "zzz"};
  for (const char* text : texts) {
    for (std::int64_t limit : {100, 7}) {
      const std::vector<std::int64_t> expected = bm25_order(text, limit);
      EXPECT_EQ(search_order(text, limit), expected) << text << " limit " << limit;
    }
  }
  EXPECT_EQ(search_order("a", 100).size(), 100u);
}

TEST_F(PersonSearchRankTest, ScoresEveryMatchExactlyAsBm25) {
  // A row id far past the others: its count is read each time, not kept.
  exec(doc(), "INSERT INTO person(id, guid, display_name) VALUES (50000000, 'far', 'Anna Far Away')");
  std::set<double> distinct;
  // The matches in row id order and the other way round: the size records
  // are read, and the kept counts found, in either.
  for (bool descending : {false, true}) {
    for (const char* text : {"a", "an", "anna", "anna and", "e m", "1", "k l 17", "holm"}) {
      const std::vector<Scores> scores = match_scores(doc(), text, descending);
      EXPECT_FALSE(scores.empty()) << text;
      for (const Scores& s : scores) {
        EXPECT_EQ(s.sized, s.bm25) << text << (descending ? " descending" : "");
        distinct.insert(s.bm25);
      }
    }
  }
  // The rows really differ in rank, or equal scores would prove nothing.
  EXPECT_GT(distinct.size(), 20u);
}

// Each change below alters the token count of a row "an" matches, after
// the connection has kept that row's count.
TEST_F(PersonSearchRankTest, KeptCountsFollowTheConnectionsOwnChanges) {
  EXPECT_EQ(scores_unlike_bm25(doc(), "an"), 0u);
  exec(doc(), "UPDATE person SET display_name = 'Anna Lund Lund Lund Lund' WHERE id = (SELECT min(id) FROM person)");
  EXPECT_EQ(scores_unlike_bm25(doc(), "an"), 0u);
  // Counts kept inside a transaction would outlive its rollback, which
  // leaves SQLite's change count where the transaction took it.
  exec(doc(), "BEGIN");
  exec(doc(), "UPDATE person SET display_name = 'Anna' WHERE id = (SELECT min(id) FROM person)");
  EXPECT_EQ(scores_unlike_bm25(doc(), "an"), 0u);
  exec(doc(), "ROLLBACK");
  EXPECT_EQ(scores_unlike_bm25(doc(), "an"), 0u);
}

TEST(PersonSearchReaderTest, KeptCountsFollowAnotherConnectionsCommits) {
  test_support::TempDir dir;
  const std::string path = dir.file("tree.qvl");
  auto made = create_tree(path, "Rank");
  ASSERT_TRUE(made.has_value()) << made.error().text();
  TreeDocument& writer = *made;
  exec(writer,
       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 200) "
       "INSERT INTO person(guid, display_name) SELECT 'r' || i, CASE i % 3 WHEN 0 THEN 'Anna Lund' "
       "WHEN 1 THEN 'Anders Berg Holm' ELSE 'Karl Ek' END FROM n");
  auto opened = open_reader_connection(path);
  ASSERT_TRUE(opened.has_value()) << opened.error().text();
  TreeDocument& reader = *opened;
  auto unlike_in_new_snapshot = [&]() -> std::size_t {
    auto snapshot = Transaction::begin(reader, BeginMode::Deferred);
    EXPECT_TRUE(snapshot.has_value());
    if (!snapshot) return 1;
    const std::size_t unlike = scores_unlike_bm25(reader, "an");
    snapshot->roll_back();
    return unlike;
  };
  EXPECT_EQ(unlike_in_new_snapshot(), 0u);
  exec(writer, "UPDATE person SET display_name = 'Anna Lund Lund Lund' WHERE id = (SELECT min(id) FROM person)");
  EXPECT_EQ(unlike_in_new_snapshot(), 0u);
}

TEST_F(PersonSearchRankTest, AMissingSizeRecordIsADamagedIndex) {
  exec(doc(), "DELETE FROM person_fts_docsize WHERE id = (SELECT min(id) FROM person)");
  auto scores = collect_rows<double>(
      doc(), "SELECT bm25_sized(person_fts) FROM person_fts WHERE person_fts MATCH ?1", {person_fts_query("anna")},
      [](const Row& row) { return row.get_f64(0).value_or(0); }, StatementSource::Plain);
  ASSERT_FALSE(scores.has_value());
  EXPECT_NE(scores.error().text().find("malformed"), std::string::npos) << scores.error().text();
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
