// Read-only connections to a tree that is open read-write elsewhere in the
// process. A tree's writes go through its one read-write connection, one
// after the other; its reads need not wait for them. In WAL mode a reader
// sees the last committed state and never blocks the writer, so a pool of
// read-only connections lets many reads run at once, beside a long write.
//
// Each lease holds its connection inside one read transaction: every
// statement of the borrower reads the same committed snapshot, never half of
// a write that commits meanwhile.
//
// Thread safety: a pool may be used from any thread; a lease belongs to the
// thread that took it, like any TreeDocument.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

//! Opens the tree at `path` read-only, to read beside its read-write
//! connection: the file name open_tree_file uses, the busy timeout,
//! `query_only`. Refused with "the tree is not in WAL mode" when it is not
//! (a reader would then hold the writer back); otherwise SQLite's failure.
[[nodiscard]] std::expected<TreeDocument, StoreError> open_reader_connection(const std::string& path);

class ReaderPool {
 public:
  //! Connections a pool keeps by default: more readers than cores gain nothing.
  static constexpr std::size_t default_capacity = 8;

  //! A connection lent out, inside its read transaction. Giving it back
  //! ends the transaction; a connection of a closed pool, or one whose
  //! transaction did not end cleanly, is closed instead of kept.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    //! The connection; valid while the lease lives.
    TreeDocument& document() const { return *document_; }

   private:
    friend class ReaderPool;
    Lease(ReaderPool& pool, std::unique_ptr<TreeDocument> document, Transaction snapshot, std::uint64_t generation);

    ReaderPool* pool_;                        //!< null once moved from
    std::unique_ptr<TreeDocument> document_;  //!< stable address for the transaction
    std::optional<Transaction> snapshot_;     //!< the read transaction
    std::uint64_t generation_;                //!< the pool's generation when lent
  };

  explicit ReaderPool(std::size_t capacity = default_capacity) : capacity_(capacity) {}
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;
  //! Closes every connection; no lease may outlive the pool.
  ~ReaderPool();

  //! Makes the pool lend connections to the tree at `path`; connections
  //! kept for another path are closed first. A new pool lends none.
  void open(const std::string& path);

  //! A connection (open_reader_connection) with its read transaction
  //! begun: an idle one, else a new one; waits while `capacity` are lent
  //! out. Fails with "no reader is open" when the pool is closed, or as
  //! open_reader_connection or the BEGIN fails.
  [[nodiscard]] std::expected<Lease, StoreError> lease();
  //! lease without waiting: fails at once with "every reader is lent out"
  //! when `capacity` are lent out or a close is under way.
  [[nodiscard]] std::expected<Lease, StoreError> try_lease();

  //! Closes the pool: waits for the lent connections to come back (new
  //! leases wait meanwhile), then closes them all; later leases fail until
  //! the next open. The tree's read-write connection closes after its
  //! readers, so it can remove its log files.
  void close();

  //! Connections now open, lent or idle.
  std::size_t open_count();

 private:
  enum class Wait { ForAFreeOne, Never };
  [[nodiscard]] std::expected<Lease, StoreError> lease_when(Wait wait);
  void give_back(std::unique_ptr<TreeDocument> document, bool reusable, std::uint64_t generation);

  const std::size_t capacity_;                       //!< most connections at once
  std::mutex mutex_;                                 //!< guards the members below
  std::condition_variable changed_;                  //!< a lease came back, or a close ended
  std::optional<std::string> path_;                  //!< the file lent out; none while closed
  std::vector<std::unique_ptr<TreeDocument>> idle_;  //!< ready to lend
  std::size_t lent_ = 0;                             //!< connections now lent out
  std::uint64_t generation_ = 0;                     //!< grows at each close and path change
  bool closing_ = false;                             //!< a close waits for the lent connections
};

}  // namespace qvl::store
