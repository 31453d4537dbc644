// One-shot executions bind texts and blobs in place rather than copying
// them. These cases build every value in a temporary that is gone as soon as
// the call returns, then run the same cached statement again without binding:
// a borrowed pointer left behind would be read after its memory was freed
// (AddressSanitizer reports it) or would show up as a value instead of NULL.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::live_statements;
using test_support::memory_document;

// Longer than any short-string buffer, so the text lives on the heap.
std::string long_text(char fill) { return std::string(80, fill); }

// Values that own their bytes; the params view them.
struct OwnedValues {
  std::vector<std::string> texts;
  Blob bytes;
  bool with_bytes = false;
  std::vector<SqlParam> params() const {
    std::vector<SqlParam> out(texts.begin(), texts.end());
    if (with_bytes) out.emplace_back(bytes);
    return out;
  }
};

// A text of 2^31 bytes that SQLite never reads: it is refused before binding.
const char oversized_byte = 'x';
const std::string_view oversized(&oversized_byte, std::size_t{1} << 31);

TEST(BorrowedBindsTest, OneShotExecutionLeavesNoBorrowedValueBehindOnAnyPath) {
  TreeDocument doc = memory_document();
  test_support::exec(doc, "CREATE TABLE t (a TEXT UNIQUE, b BLOB)");
  const std::string insert = "INSERT INTO t(a, b) VALUES(?1, ?2)";
  const std::string select = "SELECT ?1, ?2";

  struct Case {
    const char* what;
    const std::string& sql;
    OwnedValues values;
    bool oversized_second;  // the second value is the oversized text
    std::string error;      // empty: the execution succeeds
  };
  const Case cases[] = {
      {"stored", insert, {{long_text('a')}, Blob(100, 7), true}, false, ""},
      {"constraint failure after binding",
       insert,
       {{long_text('a')}, Blob(100, 8), true},
       false,
       "UNIQUE constraint failed: t.a"},
      {"statement answers rows",
       select,
       {{long_text('b'), long_text('c')}, {}, false},
       false,
       "Execute returned results - did you mean to call query?"},
      {"first value bound, second too big", select, {{long_text('d')}, {}, false}, true, "string or blob too big"},
      {"wrong parameter count",
       select,
       {{long_text('e')}, {}, false},
       false,
       "Wrong number of parameters passed to query. Got 1, needed 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::expected<std::int64_t, StoreError> done;
    {
      // The values die at the end of this block, right after the call.
      OwnedValues temporary = c.values;
      std::vector<SqlParam> params = temporary.params();
      if (c.oversized_second) params.emplace_back(oversized);
      done = execute_cached(doc, c.sql, params);
    }
    if (c.error.empty()) {
      ASSERT_TRUE(done.has_value()) << done.error().text();
      EXPECT_EQ(*done, 1);
    } else {
      ASSERT_FALSE(done.has_value());
      EXPECT_EQ(done.error().text(), c.error);
    }

    // The same compiled statement again, unbound: every parameter is NULL.
    auto again = doc.cached(c.sql);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(live_statements(doc).count(c.sql), 1u);
    auto row = (*again)->step();
    ASSERT_TRUE(row.has_value()) << row.error().text();
    if (*row) {
      for (int i = 0; i < (*again)->column_count(); ++i) {
        EXPECT_EQ((*again)->row().type(i).value_or(StorageClass::Integer), StorageClass::Null) << i;
      }
    } else {
      EXPECT_EQ(query_count(doc, "SELECT COUNT(*) FROM t WHERE rowid = last_insert_rowid() AND a IS NULL AND b IS NULL")
                    .value_or(0),
                1);
    }
  }

  // The one stored row holds exactly the values of the first case.
  auto stored = prepare_statement(doc, "SELECT a, b FROM t WHERE a IS NOT NULL");
  ASSERT_TRUE(stored.has_value());
  ASSERT_TRUE(stored->step().value_or(false));
  EXPECT_EQ(stored->row().get_text(0).value_or(""), long_text('a'));
  EXPECT_EQ(stored->row().get_blob(1).value_or(Blob{}), Blob(100, 7));
  EXPECT_FALSE(stored->step().value_or(true));
}

TEST(BorrowedBindsTest, StatementsSteppedLaterKeepTheirOwnCopies) {
  TreeDocument doc = memory_document();
  auto stmt = doc.cached("SELECT ?1, ?2");
  ASSERT_TRUE(stmt.has_value());
  // Both values are temporaries destroyed before the statement steps.
  ASSERT_TRUE((*stmt)->bind(long_text('q'), Blob(50, 3)).has_value());
  ASSERT_TRUE((*stmt)->step().value_or(false));
  EXPECT_EQ((*stmt)->row().get_text(0).value_or(""), long_text('q'));
  EXPECT_EQ((*stmt)->row().get_blob(1).value_or(Blob{}), Blob(50, 3));
}

TEST(BorrowedBindsTest, BorrowedBindingReadsTheValuesInPlaceAndChecksLikeCopying) {
  TreeDocument doc = memory_document();
  auto stmt = prepare_statement(doc, "SELECT ?1, ?2, ?3, ?4");
  ASSERT_TRUE(stmt.has_value());
  const std::string text = long_text('z');
  const Blob bytes(20, 9);
  const Blob no_bytes;
  const SqlParam params[] = {text, bytes, no_bytes, std::int64_t{5}};
  ASSERT_TRUE(stmt->bind_all_borrowed(params).has_value());
  ASSERT_TRUE(stmt->step().value_or(false));
  EXPECT_EQ(stmt->row().get_text(0).value_or(""), text);
  EXPECT_EQ(stmt->row().get_blob(1).value_or(Blob{}), bytes);
  // An empty blob is an empty value, not NULL, as when copied.
  EXPECT_EQ(stmt->row().type(2).value_or(StorageClass::Null), StorageClass::Blob);
  EXPECT_EQ(stmt->row().get_i64(3).value_or(0), 5);
  stmt->clear_bindings();
  ASSERT_TRUE(stmt->reset().has_value());

  auto few = stmt->bind_all_borrowed(std::span(params).first(2));
  ASSERT_FALSE(few.has_value());
  EXPECT_EQ(few.error().text(), "Wrong number of parameters passed to query. Got 2, needed 4");
  const SqlParam too_big[] = {text, oversized, no_bytes, std::int64_t{5}};
  auto big = stmt->bind_all_borrowed(too_big);
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().sql_error().code, SQLITE_TOOBIG);
  stmt->clear_bindings();
}

}  // namespace
}  // namespace qvl::store
