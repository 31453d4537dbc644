// The read-only connections beside a tree's read-write one: a lease reads
// one committed snapshot and never waits for a write in progress, the pool
// lends no more than its capacity, and a close waits for the lent
// connections so the read-write connection, closing last, removes the log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

using namespace std::chrono_literals;

// Each test gets its own tree file and one read-write connection to it, kept open beside the pool
// under test. The member order matters: path is built from dir, so dir comes first, and since
// members are destroyed in reverse, writer closes its file before dir goes.
class ReaderPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = create_tree(path, "Readers");
    ASSERT_TRUE(created) << created.error().text();
    writer.emplace(std::move(*created));
  }

  void add_person(const std::string& guid) {
    // The guid is spliced into the SQL text, so it must hold no single quote.
    ASSERT_TRUE(writer->execute_batch("INSERT INTO person(guid) VALUES('" + guid + "')"));
  }

  static std::int64_t persons(TreeDocument& doc) {
    auto count = query_count(doc, "SELECT COUNT(*) FROM person");
    EXPECT_TRUE(count) << count.error().text();
    // A failed count gives -1, which no real count can equal, so the caller's comparison fails
    // too. The helper also runs on other threads, and it returns a value, so it uses EXPECT rather
    // than ASSERT.
    return count.value_or(-1);
  }

  test_support::TempDir dir;
  std::string path = dir.file("Readers.qvl");
  std::optional<TreeDocument> writer;
};

TEST_F(ReaderPoolTest, ALeaseReadsOneSnapshotAndTheNextOneSeesLaterCommits) {
  ReaderPool pool;
  pool.open(path);
  add_person("a");
  {
    // The block ends this lease before the next one is asked for; while it was held, the pool
    // could not lend the same connection again.
    auto lease = pool.lease();
    ASSERT_TRUE(lease) << lease.error().text();
    EXPECT_EQ(persons(lease->document()), 1);
    add_person("b");
    EXPECT_EQ(persons(lease->document()), 1) << "a lease keeps the snapshot its first read took";
  }
  auto next = pool.lease();
  ASSERT_TRUE(next);
  EXPECT_EQ(persons(next->document()), 2);
  EXPECT_EQ(pool.open_count(), 1u) << "the connection was lent again";
}

TEST_F(ReaderPoolTest, ReadsRunWhileAWriteIsOpenAndRefuseToWrite) {
  ReaderPool pool;
  pool.open(path);
  // An immediate transaction takes the write lock at its start, and add_person writes through the
  // same connection, so its row stays uncommitted until the commit below.
  auto write = Transaction::begin(*writer, BeginMode::Immediate);
  ASSERT_TRUE(write);
  add_person("uncommitted");
  // The read runs on its own thread so that the test can put a limit on how long it may take.
  auto read = std::async(std::launch::async, [&] {
    auto lease = pool.lease();
    EXPECT_TRUE(lease);
    return lease ? persons(lease->document()) : -1;
  });
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready) << "a read waited for the write";
  EXPECT_EQ(read.get(), 0);
  ASSERT_TRUE(write->commit());

  auto lease = pool.lease();
  ASSERT_TRUE(lease);
  // A lease taken after the commit starts a new snapshot, so the count goes from 0 to 1.
  EXPECT_EQ(persons(lease->document()), 1);
  EXPECT_FALSE(lease->document().execute_batch("INSERT INTO person(guid) VALUES('from a reader')"));
}

TEST_F(ReaderPoolTest, LeasesBeyondTheCapacityWaitForOneToComeBack) {
  ReaderPool pool(1);
  pool.open(path);
  std::optional<ReaderPool::Lease> first;
  {
    auto taken = pool.lease();
    ASSERT_TRUE(taken);
    // The lease moves into first so that it outlives this block and can be given back at a chosen
    // moment by the reset below. While first holds it, the only connection is out.
    first.emplace(std::move(*taken));
  }
  // Asked not to wait, the pool refuses at once.
  auto refused = pool.try_lease();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "every reader is lent out");
  // The leased temporary dies at the end of the return expression, so by the time the future is
  // ready the connection is back, which the last try_lease needs.
  auto second = std::async(std::launch::async, [&] { return pool.lease().has_value(); });
  EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
  first.reset();
  ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(second.get());
  EXPECT_TRUE(pool.try_lease());
}

TEST_F(ReaderPoolTest, CloseWaitsForLentConnectionsAndLetsTheWriterRemoveTheLog) {
  ReaderPool pool;
  pool.open(path);
  // The reader sets this while it still holds its lease, since lease is destroyed only after the
  // lambda's last statement. A close that waits for the lease must therefore find it true.
  std::atomic<bool> given_back{false};
  std::promise<void> lent;
  std::thread reader([&] {
    auto lease = pool.lease();
    EXPECT_TRUE(lease);
    EXPECT_EQ(persons(lease->document()), 0);
    lent.set_value();
    // The pause gives close time to start waiting; a close that returned early would find the flag
    // still false.
    std::this_thread::sleep_for(200ms);
    given_back = true;
  });
  // Without this wait, close could run before anything was lent and would have nothing to wait
  // for.
  lent.get_future().wait();
  pool.close();
  EXPECT_TRUE(given_back) << "the close returned while a connection was lent";
  reader.join();
  EXPECT_EQ(pool.open_count(), 0u);
  auto refused = pool.lease();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "no reader is open");

  // SQLite removes the -wal and -shm files when the last connection closes, so this must follow
  // the pool's close. The optional still holds a moved-from document afterwards, hence the reset.
  ASSERT_TRUE(checkpoint_and_close(std::move(*writer)));
  writer.reset();
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}

TEST_F(ReaderPoolTest, ReopeningOnAnotherTreeReadsThatTree) {
  ReaderPool pool;
  pool.open(path);
  { ASSERT_TRUE(pool.lease()); }
  const std::string other = dir.file("Other.qvl");
  auto second = create_tree(other, "Other");
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->execute_batch("INSERT INTO person(guid) VALUES('x'); INSERT INTO person(guid) VALUES('y')"));
  // The pool is opened again without a close and holds a connection to the first tree, left by the
  // lease above. The first tree has no persons and the second has two, so the count tells which
  // one was read.
  pool.open(other);
  auto lease = pool.lease();
  ASSERT_TRUE(lease);
  EXPECT_EQ(persons(lease->document()), 2);
}

TEST_F(ReaderPoolTest, AFileOutsideWalModeGivesNoReader) {
  writer.reset();
  const std::string plain = dir.file("Plain.qvl");
  {
    auto doc = TreeDocument::open_raw(plain, OpenMode::ReadWriteCreate);
    ASSERT_TRUE(doc);
    // The table is there so that only the journal mode stands in the way of a reader. The block
    // closes this connection before the reader opens the file.
    ASSERT_TRUE(doc->execute_batch("PRAGMA journal_mode=DELETE; CREATE TABLE person(id INTEGER PRIMARY KEY)"));
  }
  auto reader = open_reader_connection(plain);
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error().text(), "the tree is not in WAL mode");
}

}  // namespace
}  // namespace qvl::store
