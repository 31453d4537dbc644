// Find and replace over a small tree: the exact hits of every field with
// their record texts, the apply with its summary refresh and one undoable
// step, chosen hits, wildcard and non-ASCII texts, and the place-name clash.
#include "qvl/store/tools/find_replace.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "history/history_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::dump_tree;
using store::test_support::error_text;
using store::test_support::exec;
using store::test_support::expect_undo_redo;
using store::test_support::newest_step;
using store::test_support::ok;

// The fields are listed backwards and Given appears twice. The expected hits still come out from
// given name to source title, once each, so neither the order nor a repeat in the request affects
// the result.
std::vector<ReplaceField> all_fields() {
  return {ReplaceField::SourceTitle, ReplaceField::Note,  ReplaceField::Description, ReplaceField::Place,
          ReplaceField::Surname,     ReplaceField::Given, ReplaceField::Given};
}

class FindReplaceTest : public store::test_support::PersonTree {
 protected:
  // Returns the id of the row just inserted, for use in the expected hits, so the statement should
  // insert a single row.
  std::int64_t insert(const std::string& sql) {
    exec(doc(), sql);
    return doc().last_insert_rowid();
  }
  std::vector<ReplaceHit> preview(const FindReplace& request) { return ok(find_replace_matches(doc(), request)); }
};

TEST_F(FindReplaceTest, ListsEveryHitWithItsRecordInFieldOrder) {
  const std::int64_t ann = person("Ann-Marie", "Smith");
  const std::int64_t bob = person("Bob", "Annold");
  // The couple owns a fact and a note below. Hits on those belong to no single person, so they
  // carry no person id.
  const std::int64_t couple = family(ann, bob);
  const std::int64_t place = insert("INSERT INTO place(name, display_name) VALUES ('Annaberg', 'Annaberg, Saxony')");
  // Matches in the display name alone, which makes no hit; only the name of a place is searched.
  insert("INSERT INTO place(name, display_name) VALUES ('Dresden', 'Dresden near Annaberg')");
  // The shared text matches twice, in "Annual" and in "ANN". It is one hit per fact with both
  // places replaced: "Yual fair at Y".
  const auto fact_of = [&](const std::string& kind, std::int64_t owner, const std::string& tag) {
    return insert("INSERT INTO fact(target_kind, target_id, tag, description) VALUES ('" + kind + "', " +
                  std::to_string(owner) + ", '" + tag + "', 'Annual fair at ANN')");
  };
  const std::int64_t occupation = fact_of("person", ann, "OCCU");
  const std::int64_t marriage = fact_of("relationship", couple, "MARR");
  // This tag shows up as it is in the record text, where the other facts show a readable type
  // name.
  const std::int64_t unknown = fact_of("person", bob, "_XYZ");
  // The notes differ only in their owner, so the differences between their hits come from the kind
  // of record they hang on.
  const auto note_of = [&](const std::string& kind, std::int64_t owner) {
    return insert("INSERT INTO note(target_kind, target_id, text) VALUES ('" + kind + "', " + std::to_string(owner) +
                  ", 'Ann wrote')");
  };
  const std::int64_t person_note = note_of("person", ann);
  const std::int64_t fact_note = note_of("fact", occupation);
  const std::int64_t couple_note = note_of("relationship", couple);
  const std::int64_t couple_fact_note = note_of("fact", marriage);
  const std::int64_t source = insert("INSERT INTO master_source(title) VALUES ('Parish of Ann')");
  insert("INSERT INTO master_source(title) VALUES ('Parish of Bo')");

  // The two flags are match case and whole words, in that order. With both off, "ann" finds "Ann"
  // and "ANN" alike, and the replacement goes in exactly as written, without taking over the case
  // of the match.
  const FindReplace request{"ann", "Y", false, false, all_fields()};
  const std::string fair = "Annual fair at ANN";
  // Hits are grouped by field and, within a field, follow the order in which the rows were
  // inserted. For names the id is that of the person_name row, while the person's own id stands in
  // a separate member, so the two must not be mixed up when a hit is turned into a key.
  const std::vector<ReplaceHit> expected = {
      {ReplaceField::Given, "Given name",
       ok(query_integer(doc(), "SELECT id FROM person_name WHERE given='Ann-Marie'", {})), "Ann-Marie Smith", ann,
       "Ann-Marie", "Y-Marie"},
      {ReplaceField::Surname, "Surname",
       ok(query_integer(doc(), "SELECT id FROM person_name WHERE surname='Annold'", {})), "Bob Annold", bob, "Annold",
       "Yold"},
      {ReplaceField::Place, "Place", place, "Annaberg", std::nullopt, "Annaberg", "Yaberg"},
      {ReplaceField::Description, "Fact description", occupation, "Occupation \u2014 Ann-Marie Smith", ann, fair,
       "Yual fair at Y"},
      {ReplaceField::Description, "Fact description", marriage, "Marriage \u2014 Ann-Marie Smith & Bob Annold",
       std::nullopt, fair, "Yual fair at Y"},
      {ReplaceField::Description, "Fact description", unknown, "_XYZ \u2014 Bob Annold", bob, fair, "Yual fair at Y"},
      {ReplaceField::Note, "Note", person_note, "Note \u2014 Ann-Marie Smith", ann, "Ann wrote", "Y wrote"},
      {ReplaceField::Note, "Note", fact_note, "Fact note \u2014 Ann-Marie Smith", std::nullopt, "Ann wrote", "Y wrote"},
      {ReplaceField::Note, "Note", couple_note, "Relationship note", std::nullopt, "Ann wrote", "Y wrote"},
      {ReplaceField::Note, "Note", couple_fact_note, "Fact note \u2014 ", std::nullopt, "Ann wrote", "Y wrote"},
      {ReplaceField::SourceTitle, "Source title", source, "Parish of Ann", std::nullopt, "Parish of Ann",
       "Parish of Y"},
  };
  EXPECT_EQ(preview(request), expected);

  // Whole words only: "Annual" and "Annold" no longer match.
  const FindReplace words{"ann", "Y", false, true, {ReplaceField::Surname, ReplaceField::Description}};
  const auto word_hits = preview(words);
  // The three hits are the descriptions, each matching at the final "ANN". Their "Annual" stays as
  // it was, and the surname Annold gives no hit.
  ASSERT_EQ(word_hits.size(), 3u);
  EXPECT_EQ(word_hits[0].after, "Annual fair at Y");
  // Nothing to look for, or nowhere to look.
  EXPECT_TRUE(preview({"", "Y", false, false, all_fields()}).empty());
  EXPECT_TRUE(preview({"ann", "Y", false, false, {}}).empty());
}

// Needs no document: the hits are built by hand. The exact text fixes the order of the keys, the
// spelling of the field names and the null for a hit without a person.
TEST(ReplaceHitJson, WritesTheFieldByNameAndAMissingPersonAsNull) {
  json::Writer writer;
  writer.value(std::vector<ReplaceHit>{
      {ReplaceField::SourceTitle, "Source title", 7, "Ann book", std::nullopt, "Ann book", "Eve book"},
      {ReplaceField::Given, "Given name", 3, "Ann Lund", 2, "Ann", "Eve"}});
  EXPECT_EQ(writer.text(),
            "[{\"field\":\"source_title\",\"field_label\":\"Source title\",\"id\":7,\"record\":\"Ann book\","
            "\"person_id\":null,\"before\":\"Ann book\",\"after\":\"Eve book\"},"
            "{\"field\":\"given\",\"field_label\":\"Given name\",\"id\":3,\"record\":\"Ann Lund\","
            "\"person_id\":2,\"before\":\"Ann\",\"after\":\"Eve\"}]");
}

TEST_F(FindReplaceTest, ApplyReplacesEveryHitAsOneUndoableStep) {
  // Both name parts match, so one person_name row gives two hits. The second update must not write
  // back the old value of the first.
  const std::int64_t ann = person("Ann", "Annsdottir");
  exec(doc(),
       "INSERT INTO place(name, display_name) VALUES ('Annaberg', 'Annaberg, Saxony'), "
       "('Dresden', 'Dresden near Annaberg')");
  // The old time stamp is set by hand so that a refresh of updated_at can be seen.
  exec(doc(),
       "INSERT INTO fact(target_kind, target_id, tag, description, updated_at) VALUES "
       "('person', " +
           std::to_string(ann) + ", 'OCCU', 'Ann farm', '2000-01-01 00:00:00')");
  exec(doc(), "INSERT INTO note(target_kind, target_id, text) VALUES ('person', " + std::to_string(ann) + ", 'anna')");
  exec(doc(), "INSERT INTO master_source(title) VALUES ('Ann book')");
  const std::string before = dump_tree(doc());

  const FindReplace request{"ann", "Eve", false, false, all_fields()};
  // Without a list of chosen hits all are applied. The six are given name, surname, place name,
  // description, note and title; the change to the place's display name is not counted.
  EXPECT_EQ(ok(apply_find_replace(doc(), request, std::nullopt)), 6u);
  EXPECT_EQ(newest_step(doc()), "workspace|Replace \u201cann\u201d with \u201cEve\u201d");
  // Given and surname hits of one name row are both applied, and the
  // person's summary follows.
  EXPECT_EQ(scalar("SELECT given || ' ' || surname FROM person_name"), "Eve Evesdottir");
  EXPECT_EQ(scalar("SELECT display_name FROM person"), "Eve Evesdottir");
  // The code follows the new surname: Evesdottir keeps E, then v, s and d give 1, 2 and 3. The old
  // surname Annsdottir would give A523.
  EXPECT_EQ(scalar("SELECT soundex FROM person"), "E123");
  // The place's display name is replaced with its name; a display name
  // alone makes no hit.
  EXPECT_EQ(scalar("SELECT group_concat(name || '/' || display_name, ';') FROM place"),
            "Eveaberg/Eveaberg, Saxony;Dresden/Dresden near Annaberg");
  EXPECT_EQ(scalar("SELECT description FROM fact"), "Eve farm");
  EXPECT_NE(scalar("SELECT updated_at FROM fact"), "2000-01-01 00:00:00");
  // The stored "anna" was lower case, and the replacement keeps its own capital: "Evea".
  EXPECT_EQ(scalar("SELECT text FROM note"), "Evea");
  EXPECT_EQ(scalar("SELECT title FROM master_source"), "Eve book");
  // The person index follows the refreshed summary.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM person_fts WHERE person_fts MATCH 'evesdottir'"), "1");
  const std::string after = dump_tree(doc());
  expect_undo_redo(doc(), before, after);

  // Nothing left to replace: no step.
  const std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  // Dresden still has "Annaberg" in its display name, yet the count is zero, since that column
  // makes no hit of its own.
  EXPECT_EQ(ok(apply_find_replace(doc(), request, std::nullopt)), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);
}

TEST_F(FindReplaceTest, ApplyReplacesOnlyTheChosenHits) {
  person("Ann", "Ann");
  // The tree has one person with one name row, so this id belongs to both the given name hit and
  // the surname hit.
  const std::int64_t name = ok(query_integer(doc(), "SELECT id FROM person_name", {}));
  const FindReplace request{"Ann", "Eve", true, true, {ReplaceField::Given, ReplaceField::Surname}};
  const std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  // An empty list chooses nothing, unlike a missing list, which chooses everything. No step is
  // recorded either.
  EXPECT_EQ(ok(apply_find_replace(doc(), request, std::vector<ReplaceKey>{})), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);
  // A key that chooses no current hit is ignored.
  const std::vector<ReplaceKey> keys = {
      {ReplaceField::Surname, name}, {ReplaceField::Place, name}, {ReplaceField::Given, name + 100}};
  // A key is a field together with a row id. The surname key fits; the place key names a field
  // that is not in the request, and the last key has an id that no hit carries. The given name on
  // the same row stays "Ann".
  EXPECT_EQ(ok(apply_find_replace(doc(), request, keys)), 1u);
  EXPECT_EQ(scalar("SELECT display_name FROM person"), "Ann Eve");
}

TEST_F(FindReplaceTest, MatchesWildcardsLiterallyAndFoldsNonAsciiCase) {
  // Each title has a near twin that a wrong match would also catch: with % or _ acting as a SQL
  // wildcard, '500 done' or 'axb' would turn up in the results.
  exec(doc(),
       "INSERT INTO master_source(title) VALUES ('50% done'), ('500 done'), ('a_b'), ('axb'), ('c\\d'), "
       "('\u00C9vreux register'), ('evreux register')");
  struct Case {
    FindReplace request;
    std::vector<std::string> befores;
  };
  const Case cases[] = {
      {{"%", "", false, false, {ReplaceField::SourceTitle}}, {"50% done"}},
      {{"a_b", "", false, false, {ReplaceField::SourceTitle}}, {"a_b"}},
      {{"\\", "", false, false, {ReplaceField::SourceTitle}}, {"c\\d"}},
      {{"\u00E9vreux", "", false, false, {ReplaceField::SourceTitle}}, {"\u00C9vreux register"}},
      {{"\u00E9vreux", "", true, false, {ReplaceField::SourceTitle}}, {}},
      {{"EVREUX", "", false, false, {ReplaceField::SourceTitle}}, {"evreux register"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> befores;
    for (const ReplaceHit& hit : preview(c.request)) befores.push_back(hit.before);
    EXPECT_EQ(befores, c.befores) << c.request.find;
  }
}

TEST_F(FindReplaceTest, PlaceNameClashRollsEverythingBack) {
  person("Ann", "Smith");
  // Replacing "Ann" with "X" turns Annaberg into Xaberg, a name the second place already has.
  exec(doc(), "INSERT INTO place(name) VALUES ('Annaberg'), ('Xaberg')");
  const std::string before = dump_tree(doc());
  const std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  auto applied =
      apply_find_replace(doc(), {"Ann", "X", true, false, {ReplaceField::Given, ReplaceField::Place}}, std::nullopt);
  EXPECT_EQ(error_text(applied),
            "A place named \u201cXaberg\u201d already exists. Merge the two places in the Places workspace instead.");
  // The given name "Ann" could be replaced without trouble, but the whole tree must be as before,
  // so the clash also prevents or takes back changes to other fields.
  EXPECT_EQ(dump_tree(doc()), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);
}

}  // namespace
}  // namespace qvl::store::tools
