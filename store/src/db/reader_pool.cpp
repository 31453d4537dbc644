// The pool of read-only connections to one open tree.
#include "qvl/store/db/reader_pool.hpp"

#include <utility>

#include "db/name_writes.hpp"
#include "qvl/store/db/row_list.hpp"

namespace qvl::store {

std::expected<TreeDocument, StoreError> open_reader_connection(const std::string& path) {
  // open_tree_file reads ":memory:" as a file of that name, never as memory.
  auto doc = TreeDocument::open_raw(path == ":memory:" ? "./" + path : path, OpenMode::ReadOnly);
  if (!doc) return doc;
  auto mode = query_row<std::string>(
      *doc, "PRAGMA journal_mode", {}, [](const Row& row) { return row.get_text(0); }, StatementSource::Plain);
  if (!mode) return std::unexpected(mode.error());
  if (*mode != "wal") return std::unexpected(StoreError::message("the tree is not in WAL mode"));
  if (auto done = doc->execute_batch("PRAGMA query_only = ON"); !done) return std::unexpected(done.error());
  return doc;
}

ReaderPool::Lease::Lease(ReaderPool& pool, std::unique_ptr<TreeDocument> document, Transaction snapshot,
                         std::uint64_t generation)
    : pool_(&pool), document_(std::move(document)), snapshot_(std::move(snapshot)), generation_(generation) {}

ReaderPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      document_(std::move(other.document_)),
      snapshot_(std::move(other.snapshot_)),
      generation_(other.generation_) {
  other.snapshot_.reset();
}

ReaderPool::Lease::~Lease() {
  if (pool_ == nullptr) return;
  end_keyed_snapshot(*document_);
  if (snapshot_) snapshot_->roll_back();
  snapshot_.reset();
  // A connection still inside a transaction would hold its old snapshot
  // into the next lease.
  const bool reusable = document_->is_autocommit();
  pool_->give_back(std::move(document_), reusable, generation_);
}

ReaderPool::~ReaderPool() { close(); }

void ReaderPool::open(const std::string& path) {
  std::vector<std::unique_ptr<TreeDocument>> stale;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !closing_; });
    if (path_ == path) return;
    stale = std::move(idle_);
    idle_.clear();
    path_ = path;
    ++generation_;
  }
}

std::expected<ReaderPool::Lease, StoreError> ReaderPool::lease() { return lease_when(Wait::ForAFreeOne); }

std::expected<ReaderPool::Lease, StoreError> ReaderPool::try_lease() { return lease_when(Wait::Never); }

std::expected<ReaderPool::Lease, StoreError> ReaderPool::lease_when(Wait wait) {
  std::unique_ptr<TreeDocument> document;
  std::string path;
  std::uint64_t generation = 0;
  {
    std::unique_lock lock(mutex_);
    auto free = [&] { return !closing_ && (!path_ || !idle_.empty() || lent_ < capacity_); };
    if (wait == Wait::Never && !free()) return std::unexpected(StoreError::message("every reader is lent out"));
    changed_.wait(lock, free);
    if (!path_) return std::unexpected(StoreError::message("no reader is open"));
    path = *path_;
    generation = generation_;
    ++lent_;
    if (!idle_.empty()) {
      document = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!document) {
    auto opened = open_reader_connection(path);
    if (!opened) {
      give_back(nullptr, false, generation);
      return std::unexpected(std::move(opened).error());
    }
    document = std::make_unique<TreeDocument>(std::move(*opened));
  }
  auto snapshot = Transaction::begin(*document, BeginMode::Deferred);
  if (!snapshot) {
    give_back(std::move(document), false, generation);
    return std::unexpected(std::move(snapshot).error());
  }
  // The snapshot begins here, so that what is kept of the tree's names can
  // tell what it holds.
  if (auto begun = begin_keyed_snapshot(*document); !begun) {
    snapshot->roll_back();
    give_back(std::move(document), false, generation);
    return std::unexpected(std::move(begun).error());
  }
  return Lease(*this, std::move(document), std::move(*snapshot), generation);
}

void ReaderPool::give_back(std::unique_ptr<TreeDocument> document, bool reusable, std::uint64_t generation) {
  bool closing = false;
  {
    std::lock_guard lock(mutex_);
    --lent_;
    closing = closing_;
    if (document && reusable && generation == generation_ && !closing_) idle_.push_back(std::move(document));
  }
  // One connection came back, so one waiting lease can go on; waking them
  // all would only have them fight for it. A close waits for them all.
  if (closing)
    changed_.notify_all();
  else
    changed_.notify_one();
  // Anything not kept closes here, outside the lock.
}

void ReaderPool::close() {
  std::vector<std::unique_ptr<TreeDocument>> closed;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !closing_; });
    closing_ = true;
    ++generation_;
    changed_.wait(lock, [&] { return lent_ == 0; });
    closed = std::move(idle_);
    idle_.clear();
    path_.reset();
    closing_ = false;
  }
  changed_.notify_all();
}

std::size_t ReaderPool::open_count() {
  std::lock_guard lock(mutex_);
  return lent_ + idle_.size();
}

}  // namespace qvl::store
