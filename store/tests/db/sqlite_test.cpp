// The SQLite access layer: its exact error texts, column conversions and the
// statement cache's borrow-and-give-back semantics.
#include "qvl/store/db/sqlite.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <set>

#include "qvl/store/db/tree_document.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::live_statements;
using test_support::memory_document;

// Each query yields one row, from which one read is made, and the text of its outcome is compared.
// The wording is part of what is checked, down to the index and the column name.
TEST(SqliteTest, ColumnReadsGiveTheAccessLayerTexts) {
  TreeDocument doc = memory_document();
  // The read puts its outcome into the string it is given; the bool it returns is the same for
  // every case and the loop ignores it.
  struct Case {
    std::string sql;
    std::function<bool(const Row&, std::string&)> read;
    std::string text;
  };
  // The parameter is generic because the reads return different value types. A success is noted
  // only as ok, and the values themselves are checked in the next test.
  auto text_of = [](auto result, std::string& out) {
    out = result ? "ok" : result.error().text();
    return true;
  };
  // Errors about a column's type give its index and its name, here the alias. The value 3000000000
  // is over the 32-bit maximum of 2147483647. In x'C328' the byte C3 opens a two-byte character
  // that 28 cannot finish. An integer may be read as a real, and Mixed is found as mixed, so
  // letter case does not matter in names.
  const Case cases[] = {
      {"SELECT 'x' AS name", [&](const Row& r, std::string& o) { return text_of(r.get_i64(0), o); },
       "Invalid column type Text at index: 0, name: name"},
      {"SELECT NULL AS n", [&](const Row& r, std::string& o) { return text_of(r.get_text(0), o); },
       "Invalid column type Null at index: 0, name: n"},
      {"SELECT 1.5 AS r", [&](const Row& r, std::string& o) { return text_of(r.get_i64(0), o); },
       "Invalid column type Real at index: 0, name: r"},
      {"SELECT x'00' AS b", [&](const Row& r, std::string& o) { return text_of(r.get_text(0), o); },
       "Invalid column type Blob at index: 0, name: b"},
      {"SELECT 7 AS i", [&](const Row& r, std::string& o) { return text_of(r.get_text(0), o); },
       "Invalid column type Integer at index: 0, name: i"},
      {"SELECT 3000000000", [&](const Row& r, std::string& o) { return text_of(r.get_i32(0), o); },
       "Integer 3000000000 out of range at index 0"},
      {"SELECT 1", [&](const Row& r, std::string& o) { return text_of(r.get_i64(5), o); }, "Invalid column index: 5"},
      {"SELECT 1 AS a", [&](const Row& r, std::string& o) { return text_of(r.get_i64("b"), o); },
       "Invalid column name: b"},
      {"SELECT CAST(x'C328' AS TEXT)", [&](const Row& r, std::string& o) { return text_of(r.get_text(0), o); },
       "Conversion error from type Text at index: 0, invalid utf-8 sequence"},
      // The optional forms read the column's class once; other classes,
      // bad UTF-8 and bad indexes still fail as the plain reads do.
      {"SELECT 'x' AS name", [&](const Row& r, std::string& o) { return text_of(r.get_optional_i64(0), o); },
       "Invalid column type Text at index: 0, name: name"},
      {"SELECT 1.5 AS r", [&](const Row& r, std::string& o) { return text_of(r.get_optional_i64(0), o); },
       "Invalid column type Real at index: 0, name: r"},
      {"SELECT 1", [&](const Row& r, std::string& o) { return text_of(r.get_optional_i64(1), o); },
       "Invalid column index: 1"},
      {"SELECT 7 AS i", [&](const Row& r, std::string& o) { return text_of(r.get_optional_text_view(0), o); },
       "Invalid column type Integer at index: 0, name: i"},
      {"SELECT x'00' AS b", [&](const Row& r, std::string& o) { return text_of(r.get_optional_text_view(0), o); },
       "Invalid column type Blob at index: 0, name: b"},
      {"SELECT CAST(x'C328' AS TEXT)",
       [&](const Row& r, std::string& o) { return text_of(r.get_optional_text_view(0), o); },
       "Conversion error from type Text at index: 0, invalid utf-8 sequence"},
      {"SELECT 'x'", [&](const Row& r, std::string& o) { return text_of(r.get_optional_text_view(-1), o); },
       "Invalid column index: -1"},
      {"SELECT 'x'", [&](const Row& r, std::string& o) { return text_of(r.get_i64(-1), o); },
       "Invalid column index: -1"},
      // Allowed widenings and the optional forms.
      {"SELECT 2 AS i", [&](const Row& r, std::string& o) { return text_of(r.get_f64(0), o); }, "ok"},
      {"SELECT NULL", [&](const Row& r, std::string& o) { return text_of(r.get_optional_text(0), o); }, "ok"},
      {"SELECT NULL", [&](const Row& r, std::string& o) { return text_of(r.get_optional_i64(0), o); }, "ok"},
      {"SELECT NULL", [&](const Row& r, std::string& o) { return text_of(r.get_optional_text_view(0), o); }, "ok"},
      {"SELECT 1 AS Mixed", [&](const Row& r, std::string& o) { return text_of(r.get_i64("mixed"), o); }, "ok"},
  };
  for (const Case& c : cases) {
    auto stmt = prepare_statement(doc, c.sql);
    ASSERT_TRUE(stmt.has_value()) << c.sql;
    // The statement must stand on a row before it is read. An error and an empty result both
    // become false here and stop the test.
    ASSERT_TRUE(stmt->step().value_or(false)) << c.sql;
    std::string got;
    c.read(stmt->row(), got);
    EXPECT_EQ(got, c.text) << c.sql;
  }
}

TEST(SqliteTest, ReadsGiveTheColumnValues) {
  TreeDocument doc = memory_document();
  // The third text keeps its outer spaces and its two-byte letter unchanged, and the fourth shows
  // that an empty text is not the same as NULL.
  auto stmt = prepare_statement(doc, "SELECT 42, NULL, ' h\xC3\xA9 ', '', -7");
  ASSERT_TRUE(stmt.has_value());
  ASSERT_TRUE(stmt->step().value_or(false));
  Row row = stmt->row();
  EXPECT_EQ(row.get_optional_i64(0).value(), std::optional<std::int64_t>(42));
  EXPECT_EQ(row.get_optional_i64(1).value(), std::nullopt);
  EXPECT_EQ(row.get_optional_text_view(1).value(), std::nullopt);
  EXPECT_EQ(row.get_optional_text_view(2).value(), std::optional<std::string_view>(" h\xC3\xA9 "));
  EXPECT_EQ(row.get_optional_text_view(3).value(), std::optional<std::string_view>(""));
  EXPECT_EQ(row.get_i64(4).value(), -7);
}

TEST(SqliteTest, StatementErrorsGiveTheAccessLayerTexts) {
  TreeDocument doc = memory_document();
  test_support::exec(doc, "CREATE TABLE t (a INTEGER)");

  // A plain COUNT(*) always gives a row, but grouped over an empty table it has no groups and so
  // gives none. That is how the no-row error is reached.
  auto no_rows = query_count(doc, "SELECT COUNT(*) FROM t GROUP BY a");
  ASSERT_FALSE(no_rows.has_value());
  EXPECT_TRUE(no_rows.error().is_no_rows());
  EXPECT_EQ(format_store_error(no_rows.error()), "database: Query returned no rows");

  // The missing value is an error; SQLite by itself would treat an unbound parameter as NULL and
  // count 0.
  auto parameters = query_count(doc, "SELECT COUNT(*) FROM t WHERE a = ?1");
  ASSERT_FALSE(parameters.has_value());
  EXPECT_EQ(parameters.error().text(), "Wrong number of parameters passed to query. Got 0, needed 1");

  // Compiling a statement with parameters succeeds; the count of values is checked when they are
  // bound.
  auto two = prepare_statement(doc, "SELECT ?1, ?2");
  ASSERT_TRUE(two.has_value());
  auto bound = two->bind(1);
  ASSERT_FALSE(bound.has_value());
  EXPECT_EQ(bound.error().text(), "Wrong number of parameters passed to query. Got 1, needed 2");

  auto syntax = prepare_statement(doc, "SELEC 1");
  ASSERT_FALSE(syntax.has_value());
  EXPECT_EQ(syntax.error().text(), "near \"SELEC\": syntax error in SELEC 1 at offset 0");
  // The offset counts from 0: the six letters of SELECT and a space put nosuch at 7.
  auto column = prepare_statement(doc, "SELECT nosuch FROM t");
  ASSERT_FALSE(column.has_value());
  EXPECT_EQ(column.error().text(), "no such column: nosuch in SELECT nosuch FROM t at offset 7");
  // Without a reported position the message stands alone.
  auto missing = prepare_statement(doc, "SELECT * FROM nowhere");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(), "no such table: nowhere");

  // Text after the first statement is refused if it holds another statement, but a trailing
  // comment, as in the check below, is accepted.
  auto several = prepare_statement(doc, "SELECT 1; SELECT 2");
  ASSERT_FALSE(several.has_value());
  EXPECT_EQ(several.error().text(), "Multiple statements provided");
  EXPECT_TRUE(prepare_statement(doc, "SELECT 1; -- trailing comment").has_value());

  // The batch creates the table first, so the failure comes from its second statement, and the
  // error names the column it broke.
  auto constraint = doc.execute_batch("CREATE TABLE u (a NOT NULL); INSERT INTO u VALUES (NULL)");
  ASSERT_FALSE(constraint.has_value());
  EXPECT_EQ(format_store_error(constraint.error()), "database: NOT NULL constraint failed: u.a");
  // The code is SQLite's extended one, which tells a NOT NULL failure from the other kinds of
  // constraint failure.
  EXPECT_EQ(constraint.error().sql_error().code, SQLITE_CONSTRAINT_NOTNULL);
}

TEST(SqliteTest, ExecuteRefusesStatementsThatAnswerRowsAndLeavesThemReset) {
  TreeDocument doc = memory_document();
  for (const char* sql : {"SELECT 1", "PRAGMA journal_mode"}) {
    auto stmt = prepare_statement(doc, sql);
    ASSERT_TRUE(stmt.has_value());
    auto done = statement_execute(*stmt);
    ASSERT_FALSE(done.has_value()) << sql;
    EXPECT_EQ(done.error().text(), "Execute returned results - did you mean to call query?");
    // Both statements have a single row. Had the refused call left them standing on it, this step
    // would reach the end and give false; a reset statement gives the row again.
    EXPECT_TRUE(stmt->step().value_or(false)) << "statement was not reset: " << sql;
  }
  test_support::exec(doc, "CREATE TABLE t (a); INSERT INTO t VALUES (1), (2), (3)");
  auto update = prepare_statement(doc, "UPDATE t SET a = a + 1 WHERE a > ?1");
  ASSERT_TRUE(update.has_value());
  ASSERT_TRUE(update->bind(1).has_value());
  // Of the values 1, 2 and 3 only two are above 1, and the number of changed rows is the result.
  EXPECT_EQ(statement_execute(*update).value_or(-1), 2);
}

TEST(SqliteTest, OpenFailureNamesThePath) {
  // The create mode makes a missing file but not a missing folder, so the open fails.
  auto doc = TreeDocument::open_raw("/nonexistent-folder/x.qvl", OpenMode::ReadWriteCreate);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(format_store_error(doc.error()), "database: unable to open database file: /nonexistent-folder/x.qvl");
}

TEST(SqliteTest, OversizedTextIsRefusedBeforeBinding) {
  TreeDocument doc = memory_document();
  auto stmt = prepare_statement(doc, "SELECT ?1");
  ASSERT_TRUE(stmt.has_value());
  // A view of 2^31 bytes is refused before SQLite reads any of it.
  const char byte = 'x';
  // Only one byte really lies behind this view, so the length must be checked before anything
  // reads the text. At 2147483648 it is one more than a signed 32-bit length can hold.
  auto bound = stmt->bind(std::string_view(&byte, std::size_t{1} << 31));
  ASSERT_FALSE(bound.has_value());
  EXPECT_EQ(bound.error().sql_error().code, SQLITE_TOOBIG);
}

TEST(StatementCacheTest, BorrowedStatementLeavesTheCacheSoNestedUseCompilesACopy) {
  TreeDocument doc = memory_document();
  const std::string sql = "SELECT ?1";
  {
    // Borrowing takes the statement out of the cache until the handle is destroyed, so the blocks
    // here decide when each one goes back.
    auto outer = doc.cached(sql);
    ASSERT_TRUE(outer.has_value());
    ASSERT_TRUE((*outer)->bind(1).has_value());
    ASSERT_TRUE((*outer)->step().value_or(false));
    {
      // The text is the same, but its statement is lent out, so a second one is compiled. Sharing
      // one would let the inner bind and step disturb the row the outer user is still reading.
      auto inner = doc.cached(sql);
      ASSERT_TRUE(inner.has_value());
      EXPECT_NE((*inner)->raw(), (*outer)->raw());
      ASSERT_TRUE((*inner)->bind(2).has_value());
      ASSERT_TRUE((*inner)->step().value_or(false));
    }
    // The outer statement's row is untouched by the nested use.
    EXPECT_EQ((*outer)->row().get_i64(0).value_or(0), 1);
    // The inner statement is back in the cache while the outer one is still lent.
    EXPECT_EQ(doc.cached_count(), 1u);
  }
  // Now both have come back under one text, and the cache keeps just one of them.
  EXPECT_EQ(doc.cached_count(), 1u);
  // The other statement is gone from the connection as well, not merely from the cache.
  EXPECT_EQ(live_statements(doc).count(sql), 1u);

  // Given back reset and with cleared bindings.
  auto again = doc.cached(sql);
  ASSERT_TRUE(again.has_value());
  ASSERT_TRUE((*again)->step().value_or(false));
  // No value is bound this time, so the parameter must read as NULL, not as the 1 or 2 bound
  // earlier. The fallback is Integer so that a failed type read cannot pass for NULL.
  EXPECT_EQ((*again)->row().type(0).value_or(StorageClass::Integer), StorageClass::Null);
}

TEST(StatementCacheTest, DropsTheLeastRecentlyUsedStatementBeyondCapacity) {
  TreeDocument doc = memory_document();
  doc.set_cache_capacity(2);
  // The handle dies when the lambda returns, so each call borrows the statement, runs it and gives
  // it back, which makes it the most recently used.
  auto use = [&](const std::string& sql) {
    auto stmt = doc.cached(sql);
    ASSERT_TRUE(stmt.has_value());
    ASSERT_TRUE((*stmt)->step().has_value());
  };
  use("SELECT 1");
  use("SELECT 2");
  use("SELECT 1");  // now the most recently used
  use("SELECT 3");
  // Before the last call SELECT 2 had gone unused longest, so it is the one dropped when SELECT 3
  // makes three. By age of compiling alone it would have been SELECT 1.
  EXPECT_EQ(live_statements(doc), (std::multiset<std::string>{"SELECT 1", "SELECT 3"}));
  // Lowering the capacity takes effect at once, without waiting for the next statement to come
  // back.
  doc.set_cache_capacity(0);
  EXPECT_TRUE(live_statements(doc).empty());
}

TEST(StatementCacheTest, KeysAreTheExactText) {
  TreeDocument doc = memory_document();
  // SQLite gives these three the same meaning, but they differ in letter case or spacing, so each
  // gets an entry of its own.
  for (const char* sql : {"SELECT 1", "select 1", "SELECT  1"}) {
    auto stmt = doc.cached(sql);
    ASSERT_TRUE(stmt.has_value());
  }
  EXPECT_EQ(doc.cached_count(), 3u);
}

}  // namespace
}  // namespace qvl::store
