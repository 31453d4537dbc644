// Side reads on the worker pool: the parts run at once on the tree's
// read-only connections on other threads and see what the caller's
// connection sees; a caller inside a transaction, a pool that takes no task
// and a tree without a free reader leave the parts to the caller, and a part no
// worker has begun is run by the caller, who does not wait for the worker.
#include "qvl/app/commands/pooled_side_reads.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "qvl/app/commands/async/worker_pool.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::commands {
namespace {

using namespace std::chrono_literals;

// What one part saw: the connection and thread it ran on, and the rows.
struct Seen {
  const store::TreeDocument* document = nullptr;
  std::thread::id thread;
  std::int64_t persons = -1;
};

// A tree of two persons with its readers open, in a folder of its own.
struct SideTree {
  SideTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvl-side-reads-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    const auto path = folder / "Tree.qvl";
    auto made = store::create_tree(path.string(), "Tree");
    EXPECT_TRUE(made);
    tree.emplace(std::move(*made));
    EXPECT_TRUE(tree->execute_batch("INSERT INTO person(guid, display_name) VALUES('a', 'Ann'), ('b', 'Bob')"));
    readers->open(path.string());
  }
  ~SideTree() {
    lent.clear();
    pool.shutdown();
    readers->close();
    tree.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  std::optional<store::TreeDocument> tree;
  std::shared_ptr<store::ReaderPool> readers = std::make_shared<store::ReaderPool>();
  WorkerPool pool;
  std::vector<store::ReaderPool::Lease> lent;  //!< leases a case keeps out
};

// Four parts, each noting where it ran and how many persons it read, and
// then `meet` (at most 10 s), so that parts run at once must be met at once.
std::vector<store::SideReads::Part> parts_noting(
    std::array<Seen, 4>& seen, std::function<void()> meet = [] {}) {
  std::vector<store::SideReads::Part> parts;
  for (Seen& slot : seen)
    parts.emplace_back([&slot, meet](store::TreeDocument& doc) {
      slot.document = &doc;
      slot.thread = std::this_thread::get_id();
      slot.persons = store::query_count(doc, "SELECT COUNT(*) FROM person").value_or(-2);
      meet();
    });
  return parts;
}

TEST(PooledSideReads, PartsRunAtOnceOnConnectionsAndThreadsOfTheirOwnAndSeeTheSameRows) {
  SideTree side;
  std::mutex mutex;
  std::condition_variable arrived;
  int met = 0;
  auto meet = [&] {
    std::unique_lock lock(mutex);
    ++met;
    arrived.notify_all();
    arrived.wait_for(lock, 10s, [&] { return met == 4; });
  };
  std::array<Seen, 4> seen;
  const auto parts = parts_noting(seen, meet);
  PooledSideReads(side.readers, side.pool).run(*side.tree, parts);

  EXPECT_EQ(met, 4);
  EXPECT_EQ(seen[0].document, &*side.tree);
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
  std::set<const store::TreeDocument*> documents;
  std::set<std::thread::id> threads;
  for (const Seen& part : seen) {
    EXPECT_EQ(part.persons, 2);
    documents.insert(part.document);
    threads.insert(part.thread);
  }
  EXPECT_EQ(documents.size(), 4u);
  EXPECT_EQ(threads.size(), 4u);
}

TEST(PooledSideReads, TheCallerRunsThePartsInTurnWhenTheyCannotGoSideBySide) {
  struct Case {
    const char* what;
    std::function<void(SideTree&)> before;
    std::int64_t persons;
  };
  const Case cases[] = {
      // Readers begun now would not see the caller's uncommitted row.
      {"the caller is in a transaction",
       [](SideTree& side) {
         ASSERT_TRUE(side.tree->execute_batch("BEGIN; INSERT INTO person(guid, display_name) VALUES('c', 'Cy')"));
       },
       3},
      {"the pool takes no task", [](SideTree& side) { side.pool.shutdown(); }, 2},
      {"the tree has no readers", [](SideTree& side) { side.readers->close(); }, 2},
      // Waiting for one would hold the tree for as long as they are out.
      {"every reader is lent out",
       [](SideTree& side) {
         while (auto lease = side.readers->try_lease()) side.lent.push_back(std::move(*lease));
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SideTree side;
    c.before(side);
    std::array<Seen, 4> seen;
    const auto parts = parts_noting(seen);
    PooledSideReads(side.readers, side.pool).run(*side.tree, parts);
    for (const Seen& part : seen) {
      EXPECT_EQ(part.document, &*side.tree);
      EXPECT_EQ(part.thread, std::this_thread::get_id());
      EXPECT_EQ(part.persons, c.persons);
    }
  }
}

TEST(PooledSideReads, APartNoWorkerHasBegunIsRunByTheCallerWhoDoesNotWaitForTheWorker) {
  SideTree side;
  // One worker, busy until the call has returned: the parts handed to it
  // wait in line, so the caller runs them all itself.
  WorkerPool one(WorkerPool::Limits{.max_workers = 1, .max_idle = 1});
  std::latch holding(1);
  std::latch release(1);
  ASSERT_TRUE(one.submit("hold", [&] {
    holding.count_down();
    release.wait();
  }));
  holding.wait();
  std::array<Seen, 4> seen;
  const auto parts = parts_noting(seen);
  PooledSideReads(side.readers, one).run(*side.tree, parts);
  for (const Seen& part : seen) {
    EXPECT_EQ(part.document, &*side.tree);
    EXPECT_EQ(part.persons, 2);
  }
  release.count_down();
  one.shutdown();  // the waiting tasks find their parts run and give their readers back
  EXPECT_EQ(side.readers->open_count(), 3u);
}

}  // namespace
}  // namespace qvl::app::commands
