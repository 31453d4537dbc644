// The generic row readers, rows as JSON, the snapshot row helpers and the
// SQL text builders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/row_list_text.hpp"
#include "qvl/store/db/row_snapshot.hpp"

namespace qvl::store {
namespace {

using Json = nlohmann::json;
using test_support::error_text;
using test_support::ok;

// Adds one table, t, to the person tree's document, with rows that between them hold each SQLite
// storage class, missing values and an infinite real.
class RowListTest : public test_support::PersonTree {
 protected:
  void SetUp() override {
    // Row 2 has no r and an empty blob, row 3 has no n, and rows 3 and 4 have no blob at all. In
    // row 4, 1e999 is beyond the range of a double and is stored as infinity.
    ok(
        doc().execute_batch("CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, r REAL, s TEXT, b BLOB);"
                            "INSERT INTO t VALUES(1, 10, 1.5, 'a', x'00ff'), (2, 20, NULL, 'b', x''),"
                            "(3, NULL, 2.0, 'c', NULL), (4, 40, 1e999, 'd', NULL);"));
  }
  // Reads the second column, so a query that yields rows to it must select n in second place. The
  // queries below that select n alone fail before a row is read.
  static std::expected<std::int64_t, StoreError> column_n(const Row& row) { return row.get_i64(1); }
};

TEST_F(RowListTest, StrictReadsFailWholeAndLenientReadsSkip) {
  // Row 3 has a NULL n, and that one failed read makes the whole result an error.
  auto strict = collect_rows<std::int64_t>(doc(), "SELECT id, n FROM t ORDER BY id", {}, column_n);
  EXPECT_EQ(error_text(strict), "Invalid column type Null at index: 1, name: n");
  // The same failure in row 3 only leaves that row out: 10, 20 and 40 remain, still in id order.
  EXPECT_EQ(ok(collect_rows_lenient<std::int64_t>(doc(), "SELECT id, n FROM t ORDER BY id", {}, column_n)),
            (std::vector<std::int64_t>{10, 20, 40}));
  EXPECT_TRUE(ok(collect_rows<std::int64_t>(doc(), "SELECT id, n FROM t WHERE 0", {}, column_n)).empty());
  // Compile and parameter errors are errors in both modes.
  EXPECT_EQ(error_text(collect_rows_lenient<std::int64_t>(doc(), "SELECT n FROM t WHERE id=?1", {}, column_n)),
            "Wrong number of parameters passed to query. Got 0, needed 1");
  EXPECT_FALSE(collect_rows_lenient<std::int64_t>(doc(), "SELECT n FROM missing", {}, column_n).has_value());

  // Single-row reads stop at the first row and have their no-row outcomes.
  EXPECT_EQ(ok(query_integer(doc(), "SELECT n FROM t WHERE n IS NOT NULL ORDER BY id DESC", {})), 40);
  EXPECT_EQ(error_text(query_integer(doc(), "SELECT n FROM t WHERE id=99", {})), "Query returned no rows");
  // The caller's own message takes the place of the usual no-row text.
  EXPECT_EQ(error_text(query_row_or_message<std::int64_t>(doc(), "SELECT n FROM t WHERE id=?1", {99}, "gone",
                                                          [](const Row& row) { return row.get_i64(0); })),
            "gone");
  EXPECT_EQ(ok(query_optional_text(doc(), "SELECT s FROM t WHERE id=?1", {99})), std::nullopt);
}

TEST_F(RowListTest, RowsAsJsonKeepEveryStorageClass) {
  // The clause may go on past the condition, here with an ORDER BY, which the checks by position
  // below depend on.
  auto rows = ok(rows_as_json(doc(), "t", "id IN (1, 2, 3, 4) ORDER BY id", {}));
  ASSERT_EQ(rows.size(), 4u);
  // A blob becomes a text of a fixed prefix and lower-case hex digits. The JSON object sorts its
  // keys, so b comes first although it is the last column.
  EXPECT_EQ(rows[0].dump(), R"({"b":"__blob_hex__00ff","id":1,"n":10,"r":1.5,"s":"a"})");
  // An empty blob keeps the bare prefix, which tells it from a NULL blob, written as null in the
  // next row.
  EXPECT_EQ(rows[1].dump(), R"({"b":"__blob_hex__","id":2,"n":20,"r":null,"s":"b"})");
  EXPECT_EQ(rows[2].dump(), R"({"b":null,"id":3,"n":null,"r":2.0,"s":"c"})");
  // JSON has no number for infinity, so it becomes null.
  EXPECT_EQ(rows[3]["r"], nullptr);  // an infinite real
  EXPECT_EQ(ok(rows_as_json(doc(), "t", "id=?1", {2})).size(), 1u);

  // A table the tree lacks gives no rows; so does a clause whose parameters
  // do not fit.
  EXPECT_TRUE(ok(rows_as_json(doc(), "no_such_table", "1", {})).empty());
  EXPECT_TRUE(ok(rows_as_json(doc(), "t", "id=?1", {})).empty());

  // Ill-formed UTF-8 in a text becomes U+FFFD.
  ok(execute_sql(doc(), "INSERT INTO t(id, s) VALUES(5, CAST(x'41ff42' AS TEXT))"));
  // The bytes are A, 0xFF and B, and 0xFF never occurs in UTF-8, so it alone is replaced by the
  // three bytes EF BF BD. The literal is split because B is a hex digit and would otherwise be
  // read as part of the last escape.
  EXPECT_EQ(ok(rows_as_json(doc(), "t", "id=5", {}))[0]["s"],
            "A\xEF\xBF\xBD"
            "B");

  // The names come in the order the table declares them, not sorted.
  EXPECT_EQ(ok(table_columns(doc(), "t")), (std::vector<std::string>{"id", "n", "r", "s", "b"}));
  // The whole argument counts as one table name: its quote ends nothing, no table matches, and the
  // list is empty.
  EXPECT_TRUE(ok(table_columns(doc(), "t') UNION SELECT name FROM sqlite_master --")).empty());
}

TEST(RowSnapshot, DedupAndIdHelpers) {
  auto rows = [](const char* text) { return Json::parse(text).get<std::vector<Json>>(); };
  std::vector<Json> by_id = rows(R"([{"id":1},{"id":1,"x":2},{"id":2},{"id":1},{"x":1},{"y":2},{"id":1.0},
                                     {"id":18446744073709551615},{"id":"1"}])");
  // Only neighbours are compared, by id alone, and the first one stays: the row with x 2 goes
  // although it differs from the row before it.
  dedup_rows_by_id(by_id);
  // 1, 2, 1 kept; the three neighbours without an id (an object without
  // one, 1.0, and a number beyond the signed range, and a string) collapse.
  EXPECT_EQ(Json(by_id).dump(), R"([{"id":1},{"id":2},{"id":1},{"x":1}])");
  // The largest signed 64-bit value still counts as an id; only numbers above it do not.
  EXPECT_EQ(json_row_id(Json::parse("{\"id\":9223372036854775807}")), INT64_MAX);
  EXPECT_EQ(json_row_id(Json::parse("{\"id\":-3}")), -3);
  EXPECT_EQ(json_row_id(Json::parse("[1]")), std::nullopt);

  std::vector<Json> whole = rows(R"([{"a":1},{"a":1},{"a":2},{"a":1}])");
  // Here the whole row is compared, again only with its neighbour, so the last row stays although
  // the first is equal to it.
  dedup_json_rows(whole);
  EXPECT_EQ(Json(whole).dump(), R"([{"a":1},{"a":2},{"a":1}])");

  // The ids found in the second list are taken out of the first; order and repeats are kept, so 5
  // comes twice.
  EXPECT_EQ(retain_new_ids({5, 1, 5, 7}, {1, 2}), (std::vector<std::int64_t>{5, 5, 7}));
  // A row that is no object, has no name or has a name that is not text is skipped without an
  // error.
  EXPECT_EQ(setting_row_names(rows(R"([{"name":"a"},{"name":3},"x",{"value":"v"},{"name":"b"}])")),
            (std::vector<std::string>{"a", "b"}));
}

TEST(RowListSql, TextBuilders) {
  EXPECT_EQ(sql_placeholders(1, 3), (std::vector<std::string>{"?1", "?2", "?3"}));
  EXPECT_TRUE(sql_placeholders(1, 0).empty());
  EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
  // Despite its name the function puts the names in double quotes, so a closing bracket inside a
  // name is an ordinary character.
  EXPECT_EQ(bracket_column_names({"id", "x]; DROP TABLE person; --"}),
            (std::vector<std::string>{"\"id\"", "\"x]; DROP TABLE person; --\""}));
  // The condition names the table as t, so the query using it needs that alias. Its ESCAPE
  // character is the backslash that escape_like_text puts in.
  EXPECT_EQ(like_conditions({"given"}), std::vector<std::string>{"t.given LIKE '%' || ?1 || '%' ESCAPE '\\'"});
  // The backslash itself is doubled as well; left single, it would escape whatever follows it in
  // the pattern.
  EXPECT_EQ(escape_like_text("50%_a\\"), "50\\%\\_a\\\\");
  EXPECT_EQ(join_texts(target_conditions({{"person", 3}, {"fact", 9}}), " OR "),
            "(target_kind='person' AND target_id=3) OR (target_kind='fact' AND target_id=9)");
  EXPECT_EQ(gedcom_extra_keys({{core::TargetKind::Place, 12}, {core::TargetKind::MediaItem, 3}}),
            (std::vector<std::string>{"gedcom-extra:place:12", "gedcom-extra:media_item:3"}));
  EXPECT_EQ(collect_privatized_columns({"birth_year", "x\"y"}),
            (std::vector<std::string>{"t.\"birth_year\"", "t.\"x\"\"y\""}));
  // Only ASCII letters and digits stay, in upper case: both accented letters, the hyphen, the
  // space and the exclamation mark go. The 12 characters left just fit the limit.
  EXPECT_EQ(tag_stem("Émigré-Year 1850!", 12), "MIGRYEAR1850");
  EXPECT_EQ(tag_stem("ab", 1), "A");
  // All the texts are cut at their commas into one flat list, trimmed, and the empty parts are
  // dropped.
  EXPECT_EQ(split_place_parts({" Oslo ,, Norway,", " ,Bergen"}),
            (std::vector<std::string>{"Oslo", "Norway", "Bergen"}));
}

}  // namespace
}  // namespace qvl::store
