// The transaction guard: what commit keeps, what leaving the scope undoes,
// savepoints inside each other, and a commit that fails at the end (a
// deferred foreign key) leaving nothing open behind it, and a frame SQLite
// rolled back by itself refusing what would be written after it.
#include "qvl/store/db/transaction.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/history/change_log_groups.hpp"

namespace qvl::store {
namespace {

using test_support::exec;
using test_support::memory_document;

// The link to a parent is checked only when the outermost frame ends.
constexpr const char* schema =
    "PRAGMA foreign_keys = ON;"
    "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
    "CREATE TABLE child (id INTEGER PRIMARY KEY,"
    " parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);";

// One way of opening a frame, with the name it gets in test output. `open` returns the expected
// unchanged, so a refused open reaches the fixture as an error with its text.
struct FrameKind {
  const char* name;
  std::function<std::expected<Transaction, StoreError>(TreeDocument&)> open;
};

// The same expectations hold for all three kinds because a savepoint opened in autocommit starts a
// transaction of its own, and releasing that outermost savepoint commits it.
const FrameKind frame_kinds[] = {
    {"Deferred", [](TreeDocument& doc) { return Transaction::begin(doc); }},
    {"Immediate", [](TreeDocument& doc) { return Transaction::begin(doc, BeginMode::Immediate); }},
    {"Savepoint", [](TreeDocument& doc) { return Transaction::savepoint(doc, "frame_test"); }},
};

class TransactionTest : public ::testing::TestWithParam<FrameKind> {
 protected:
  void SetUp() override { exec(doc_, schema); }
  TreeDocument& doc() { return doc_; }
  std::string scalar(const std::string& sql) { return test_support::scalar(doc_, sql); }
  // Opens the kind under test on the fixture's document and moves the guard out to the caller,
  // whose scope then decides when the frame ends.
  Transaction open() {
    auto frame = GetParam().open(doc_);
    EXPECT_TRUE(frame.has_value()) << frame.error().text();
    return std::move(*frame);
  }

 private:
  // As a member it outlives the guards held in a test body, so a guard that rolls back at the end
  // of its scope still has an open connection.
  TreeDocument doc_ = memory_document();
};

TEST_P(TransactionTest, CommitKeepsTheWrites) {
  {
    Transaction frame = open();
    exec(doc(), "INSERT INTO parent (id) VALUES (1)");
    // Committed inside the inner scope so that the guard's destructor also runs before the count
    // is read: it must leave a committed frame alone.
    ASSERT_TRUE(frame.commit().has_value());
  }
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM parent"), "1");
}

TEST_P(TransactionTest, LeavingTheScopeUncommittedRollsBack) {
  {
    Transaction frame = open();
    EXPECT_FALSE(doc().is_autocommit());
    exec(doc(), "INSERT INTO parent (id) VALUES (1)");
  }
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM parent"), "0");
}

TEST_P(TransactionTest, RollBackUndoesAtOnceAndOnlyOnce) {
  Transaction frame = open();
  exec(doc(), "INSERT INTO parent (id) VALUES (1)");
  // An explicit rollback ends the frame while the guard is still alive, so autocommit is back
  // before the scope closes.
  frame.roll_back();
  EXPECT_TRUE(doc().is_autocommit());
  // Written after the rollback, outside any frame: the guard's end must not
  // reach it.
  exec(doc(), "INSERT INTO parent (id) VALUES (2)");
  frame.roll_back();
  // "2" shows both halves at once: row 1 went with the frame, and row 2 survived the second
  // roll_back().
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM parent"), "2");
}

TEST_P(TransactionTest, AFailedCommitRollsBackAndReturnsTheError) {
  Transaction frame = open();
  exec(doc(), "INSERT INTO parent (id) VALUES (1)");
  // No parent 999 exists, yet the insert succeeds because the reference is deferred; the violation
  // surfaces only in commit().
  exec(doc(), "INSERT INTO child (id, parent_id) VALUES (1, 999)");
  auto committed = frame.commit();
  ASSERT_FALSE(committed.has_value());
  EXPECT_EQ(committed.error().text(), "FOREIGN KEY constraint failed");
  // SQLite keeps the transaction open when a deferred constraint makes COMMIT fail. The guard is
  // still in scope here, so autocommit shows that commit() did the rollback itself.
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM parent"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child"), "0");
}

TEST_P(TransactionTest, AMovedGuardKeepsTheFrame) {
  {
    Transaction first = open();
    exec(doc(), "INSERT INTO parent (id) VALUES (1)");
    Transaction second = std::move(first);
    first.roll_back();  // a moved-from guard holds nothing
    // Still inside the transaction: the frame went to `second` with the move, and rolling back
    // `first` did not reach it.
    EXPECT_FALSE(doc().is_autocommit());
    ASSERT_TRUE(second.commit().has_value());
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM parent"), "1");
}

TEST_P(TransactionTest, AnInnerSavepointRollsBackAloneAndCommitsWithTheOuterFrame) {
  {
    Transaction outer = open();
    exec(doc(), "INSERT INTO parent (id) VALUES (1)");
    {
      // Never committed, so the end of this block undoes row 2 alone and leaves row 1 in the outer
      // frame.
      auto dropped = Transaction::savepoint(doc(), "inner");
      ASSERT_TRUE(dropped.has_value());
      exec(doc(), "INSERT INTO parent (id) VALUES (2)");
    }
    {
      // Same name as the outer savepoint: acts on the innermost one only.
      auto kept = Transaction::savepoint(doc(), "frame_test");
      ASSERT_TRUE(kept.has_value());
      exec(doc(), "INSERT INTO parent (id) VALUES (3)");
      ASSERT_TRUE(kept->commit().has_value());
    }
    // Committing the inner savepoint only merges row 3 into the enclosing frame; the transaction
    // itself stays open until `outer` commits.
    EXPECT_FALSE(doc().is_autocommit());
    ASSERT_TRUE(outer.commit().has_value());
  }
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM parent ORDER BY id"), "1,3");
}

TEST_P(TransactionTest, AnOuterRollbackUndoesACommittedInnerSavepoint) {
  {
    Transaction outer = open();
    // Declared after `outer`, so its guard is destroyed first and the frames end from the inside
    // out.
    auto inner = Transaction::savepoint(doc(), "inner");
    ASSERT_TRUE(inner.has_value());
    exec(doc(), "INSERT INTO parent (id) VALUES (1)");
    ASSERT_TRUE(inner->commit().has_value());
  }
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM parent"), "0");
}

TEST_P(TransactionTest, ACommitCalledTwiceIsAProgrammingError) {
  Transaction frame = open();
  ASSERT_TRUE(frame.commit().has_value());
  // In a debug build the second commit runs in a child process, which must die with "commit" in
  // its output; with NDEBUG the statement simply runs in place.
  EXPECT_DEBUG_DEATH((void)frame.commit(), "commit");
}

// A full file makes SQLite roll the whole transaction back by itself; what
// runs after that must not land in autocommit, and the failure every later
// statement reports is that first one, not a follow-up of the lost frame.
TEST_P(TransactionTest, AFrameSqliteRolledBackRefusesEveryWriteUntilItEnds) {
  // The tables are made before the page limit is set and before the frame opens, so the later
  // rollback leaves them in place and only their rows can vanish.
  exec(doc(),
       "CREATE TABLE change_log (entity TEXT, entity_id INTEGER, action TEXT, detail TEXT, ts TEXT);"
       "CREATE TABLE filler (x TEXT); PRAGMA cache_size = 10; PRAGMA max_page_count = 60");
  {
    Transaction frame = open();
    ChangeLogHold held(doc());
    log_changes(doc(), std::vector<ChangeLogRow>{{"person", 1, "insert", "held"}});
    std::expected<std::int64_t, StoreError> filled = 0;
    const std::string text(500, 'x');
    const SqlParam value = text;
    // Stops at the first failure and keeps it in `filled`. With SQLite's default 4096-byte pages,
    // 60 pages hold fewer than 500 rows of 500 bytes, so the bound of 10000 is reached only if the
    // limit has no effect.
    for (int i = 0; i < 10000 && filled; ++i) {
      filled = execute_cached(doc(), "INSERT INTO filler (x) VALUES (?1)", std::span(&value, 1));
    }
    ASSERT_FALSE(filled.has_value());
    EXPECT_EQ(filled.error().text(), "database or disk is full");
    // Nothing has called roll_back() yet: SQLite ended the transaction, while the guard still
    // stands for it.
    ASSERT_TRUE(doc().is_autocommit());
    // A read is refused just like a write, and both routes are tried: the cached statement and,
    // through scalar(), a freshly prepared one.
    for (const char* sql : {"INSERT INTO parent (id) VALUES (7)", "SELECT 1"}) {
      auto refused = execute_cached(doc(), sql);
      ASSERT_FALSE(refused.has_value()) << sql;
      EXPECT_EQ(refused.error().text(), "database or disk is full") << sql;
      EXPECT_EQ(scalar(sql), "error: database or disk is full") << sql;
    }
    held.write_held();
    // Must repeat the first failure rather than SQLite's complaint that no transaction is active.
    auto committed = frame.commit();
    ASSERT_FALSE(committed.has_value());
    EXPECT_EQ(committed.error().text(), "database or disk is full");
  }
  // Counts cannot be negative, so a sum of 0 proves all three tables empty, including the log row
  // passed to write_held() after the rollback.
  EXPECT_EQ(scalar("SELECT (SELECT COUNT(*) FROM change_log) + (SELECT COUNT(*) FROM filler)"
                   " + (SELECT COUNT(*) FROM parent)"),
            "0");
  // The guard is gone and the limit raised, so the same document has to accept writes again.
  exec(doc(), "PRAGMA max_page_count = 100000; INSERT INTO parent (id) VALUES (1)");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM parent"), "1");
}

// The kind's name becomes the test's suffix, as in CommitKeepsTheWrites/Savepoint; it must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Frames, TransactionTest, ::testing::ValuesIn(frame_kinds),
                         [](const ::testing::TestParamInfo<FrameKind>& info) { return info.param.name; });

TEST(TransactionFrameTest, BeginInsideATransactionFailsAndLeavesItOpen) {
  TreeDocument doc = memory_document();
  exec(doc, schema);
  // Opened by plain SQL, so no guard owns this transaction and the failed begin() has no right to
  // end it.
  exec(doc, "BEGIN; INSERT INTO parent (id) VALUES (1)");
  auto nested = Transaction::begin(doc);
  ASSERT_FALSE(nested.has_value());
  EXPECT_EQ(nested.error().text(), "cannot start a transaction within a transaction");
  EXPECT_FALSE(doc.is_autocommit());
  EXPECT_EQ(test_support::scalar(doc, "SELECT COUNT(*) FROM parent"), "1");
  exec(doc, "ROLLBACK");
}

TEST(TransactionFrameTest, AFailingSavepointIsTheError) {
  TreeDocument doc = memory_document();
  // A name with spaces makes the opening statement fail; no guard results and no transaction is
  // left behind.
  auto frame = Transaction::savepoint(doc, "no such name");
  ASSERT_FALSE(frame.has_value());
  EXPECT_TRUE(doc.is_autocommit());
}

TEST(TransactionFrameTest, MoveAssignmentRollsBackTheFrameItReplaces) {
  TreeDocument doc = memory_document();
  exec(doc, schema);
  auto outer = Transaction::savepoint(doc, "outer");
  ASSERT_TRUE(outer.has_value());
  exec(doc, "INSERT INTO parent (id) VALUES (1)");
  auto inner = Transaction::savepoint(doc, "inner");
  ASSERT_TRUE(inner.has_value());
  exec(doc, "INSERT INTO parent (id) VALUES (2)");
  *outer = std::move(*inner);  // rolls back "outer", and with it "inner"'s rows
  // Both guards are still in scope, so the rollback can only have come from the assignment.
  EXPECT_TRUE(doc.is_autocommit());
  EXPECT_EQ(test_support::scalar(doc, "SELECT COUNT(*) FROM parent"), "0");
}

// Whether the write lock is taken at BEGIN shows on a second connection,
// which may or may not start writing while the first frame is open.
TEST(TransactionFrameTest, OnlyImmediateTakesTheWriteLockAtOnce) {
  struct Case {
    BeginMode mode;
    int other_writer;
  };
  for (const Case& c : {Case{BeginMode::Deferred, SQLITE_OK}, Case{BeginMode::Immediate, SQLITE_BUSY}}) {
    // A new file for each mode keeps the locks of one round out of the next. Declared first, the
    // folder is removed last, after the frame has ended and the connection has closed.
    test_support::TempDir dir;
    const std::string path = dir.file("lock.qvl");
    auto doc = TreeDocument::open_raw(path, OpenMode::ReadWriteCreate);
    ASSERT_TRUE(doc.has_value());
    exec(*doc, schema);
    auto frame = Transaction::begin(*doc, c.mode);
    ASSERT_TRUE(frame.has_value());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // A deferred BEGIN takes no lock until it first reads or writes, so the other connection may
    // start writing. That connection has no busy timeout, so SQLITE_BUSY comes back at once.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), c.other_writer)
        << (c.mode == BeginMode::Immediate ? "immediate" : "deferred");
    (void)sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
}

}  // namespace
}  // namespace qvl::store
