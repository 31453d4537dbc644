// The write path's cheaper forms against the plain ones they stand in for:
// a statement text with its hash worked out once finds the same cached
// statement as the plain text, every kind of value binds alike copied,
// borrowed and one at a time, and a group insert spanning every group size
// writes the rows one-by-one writes would.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/schema/setting_groups.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::live_statements;
using test_support::memory_document;
using test_support::ok;

TEST(StatementTextTest, FindsTheCachedStatementOfThePlainTextAndTheOtherWayRound) {
  TreeDocument doc = memory_document();
  const StatementText first("SELECT ?1");
  const StatementText second("SELECT ?1, 2");
  sqlite3_stmt* compiled = nullptr;
  {
    auto stmt = doc.cached(first);
    ASSERT_TRUE(stmt.has_value());
    compiled = (*stmt)->raw();
  }
  {
    auto stmt = doc.cached(first.text());
    ASSERT_TRUE(stmt.has_value());
    EXPECT_EQ((*stmt)->raw(), compiled);
  }
  {
    auto plain = doc.cached(second.text());
    ASSERT_TRUE(plain.has_value());
    compiled = (*plain)->raw();
  }
  {
    auto stmt = doc.cached(second);
    ASSERT_TRUE(stmt.has_value());
    EXPECT_EQ((*stmt)->raw(), compiled);
    // Nested: borrowed, so the plain text compiles a copy; the copy given
    // back last is the one kept.
    auto nested = doc.cached(second.text());
    ASSERT_TRUE(nested.has_value());
    EXPECT_NE((*nested)->raw(), compiled);
  }
  EXPECT_EQ(doc.cached_count(), 2u);
  EXPECT_EQ(live_statements(doc), (std::multiset<std::string>{"SELECT ?1", "SELECT ?1, 2"}));
}

TEST(StatementTextTest, DropsTheLeastRecentlyUsedStatementWhicheverFormUsedIt) {
  TreeDocument doc = memory_document();
  doc.set_cache_capacity(2);
  const StatementText one("SELECT 1");
  const StatementText two("SELECT 2");
  auto use = [&](auto&& sql) {
    auto stmt = doc.cached(sql);
    ASSERT_TRUE(stmt.has_value());
    ASSERT_TRUE((*stmt)->step().has_value());
  };
  use(one);
  use(two.text());
  use(one.text());  // now the most recently used
  use(StatementText("SELECT 3"));
  EXPECT_EQ(live_statements(doc), (std::multiset<std::string>{"SELECT 1", "SELECT 3"}));
  use(two);
  EXPECT_EQ(live_statements(doc), (std::multiset<std::string>{"SELECT 2", "SELECT 3"}));
  EXPECT_EQ(doc.cached_count(), 2u);
  doc.set_cache_capacity(0);
  EXPECT_TRUE(live_statements(doc).empty());
}

TEST(StatementTextTest, OneShotExecutionLeavesNoBorrowedValueBehind) {
  TreeDocument doc = memory_document();
  test_support::exec(doc, "CREATE TABLE t (a TEXT, b BLOB)");
  const StatementText insert("INSERT INTO t(a, b) VALUES(?1, ?2)");
  {
    // The values die at the end of this block, right after the call.
    const std::string text(80, 'a');
    const Blob bytes(100, 7);
    const SqlParam params[] = {text, bytes};
    EXPECT_EQ(execute_cached(doc, insert, params).value_or(0), 1);
  }
  auto again = doc.cached(insert);
  ASSERT_TRUE(again.has_value());
  ASSERT_TRUE((*again)->step().has_value());
  EXPECT_EQ(ok(query_integer(doc, "SELECT COUNT(*) FROM t WHERE a IS NULL AND b IS NULL", {})), 1);
  EXPECT_EQ(ok(query_integer(doc, "SELECT COUNT(*) FROM t WHERE a = ?1 AND length(b) = 100", {std::string(80, 'a')})),
            1);
}

TEST(StatementBindTest, EveryKindBindsAlikeCopiedBorrowedAndOneAtATime) {
  TreeDocument doc = memory_document();
  const std::string text(40, 't');
  const Blob bytes = {1, 2, 3};
  const Blob no_bytes;
  const SqlParam params[] = {SqlParam(), std::int64_t{-7}, 2.5, text, std::string_view(""), bytes, no_bytes, true};
  const std::string expected = "null|integer:-7|real:2.5|text:" + text + "|text:|blob:010203|blob:|integer:1";
  const std::string sql =
      "SELECT typeof(?1)||'|'||typeof(?2)||':'||?2||'|'||typeof(?3)||':'||?3||'|'||typeof(?4)||':'||?4||'|'||"
      "typeof(?5)||':'||?5||'|'||typeof(?6)||':'||hex(?6)||'|'||typeof(?7)||':'||hex(?7)||'|'||typeof(?8)||':'||?8";
  enum class How { Copied, Borrowed, OneAtATime };
  for (How how : {How::Copied, How::Borrowed, How::OneAtATime}) {
    SCOPED_TRACE(static_cast<int>(how));
    auto stmt = prepare_statement(doc, sql);
    ASSERT_TRUE(stmt.has_value());
    if (how == How::Copied) {
      ASSERT_TRUE(stmt->bind_all(params).has_value());
    } else if (how == How::Borrowed) {
      ASSERT_TRUE(stmt->bind_all_borrowed(params).has_value());
    } else {
      for (int i = 0; i < 8; ++i) ASSERT_TRUE(stmt->bind_at(i + 1, params[i]).has_value());
    }
    ASSERT_TRUE(stmt->step().value_or(false));
    EXPECT_EQ(stmt->row().get_text(0).value_or(""), expected);
  }
}

TEST(StatementBindTest, FailuresReadAsBefore) {
  TreeDocument doc = memory_document();
  auto stmt = prepare_statement(doc, "SELECT ?1, ?2");
  ASSERT_TRUE(stmt.has_value());
  const char byte = 'x';
  const std::string_view oversized(&byte, std::size_t{1} << 31);
  const SqlParam too_big[] = {1, oversized};
  auto big = stmt->bind_all_borrowed(too_big);
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().text(), "string or blob too big");
  EXPECT_EQ(big.error().sql_error().code, SQLITE_TOOBIG);
  const SqlParam one[] = {1};
  EXPECT_EQ(stmt->bind_all(one).error().text(), "Wrong number of parameters passed to query. Got 1, needed 2");
  // A statement still running takes no new values: SQLite's refusal as is.
  const SqlParam two[] = {1, 2};
  ASSERT_TRUE(stmt->bind_all(two).has_value());
  ASSERT_TRUE(stmt->step().value_or(false));
  auto busy = stmt->bind_all(two);
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().sql_error().code, SQLITE_MISUSE);
  EXPECT_EQ(stmt->bind_at(3, SqlParam(1)).error().sql_error().code, SQLITE_MISUSE);
  ASSERT_TRUE(stmt->reset().has_value());
  EXPECT_EQ(stmt->bind_at(3, SqlParam(1)).error().sql_error().code, SQLITE_RANGE);
}

// The setting rows in rowid order.
std::vector<std::tuple<std::int64_t, std::string, std::string>> setting_rows(TreeDocument& doc) {
  return ok(collect_rows<std::tuple<std::int64_t, std::string, std::string>>(
      doc, "SELECT rowid, name, value FROM setting ORDER BY rowid", {}, [](const Row& row) {
        return std::make_tuple(row.get_i64(0).value_or(0), row.get_text(1).value_or(""), row.get_text(2).value_or(""));
      }));
}

TEST(GroupInsertTest, RowsSpanningEveryGroupSizeAreWrittenInOrder) {
  // 1,000 + 250 + 2 * 50 + 2 * 10 + 3 rows; a name written again takes the
  // conflict clause in the middle of a group.
  std::vector<SettingWrite> writes;
  for (int i = 0; i < 1372; ++i) writes.push_back({"group:" + std::to_string(i), "v" + std::to_string(i)});
  writes.push_back({"group:1001", "again"});
  auto single = open_connection(":memory:");
  auto batch = open_connection(":memory:");
  ASSERT_TRUE(single && batch);
  // Opening stamps the clock time in a setting; made the same in both.
  for (TreeDocument* doc : {&*single, &*batch})
    ok(execute_sql(*doc, "UPDATE setting SET value='' WHERE name LIKE 'genealogy:parent-nature-upgrade%'", {}));
  for (const SettingWrite& write : writes) ok(upsert_setting(*single, write.name, *write.value));
  ok(apply_setting_writes(*batch, writes));
  const auto expected = setting_rows(*single);
  EXPECT_EQ(setting_rows(*batch), expected);
  // The five group texts stay cached: the same writes again compile nothing.
  const std::size_t cached = batch->cached_count();
  ok(apply_setting_writes(*batch, writes));
  EXPECT_EQ(batch->cached_count(), cached);
  EXPECT_EQ(setting_rows(*batch), expected);
}

}  // namespace
}  // namespace qvl::store
