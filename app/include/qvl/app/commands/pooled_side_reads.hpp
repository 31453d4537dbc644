// Side reads of the calling window's tree: its read-only connections, each
// part run on the program's worker pool, one part on the caller's own
// connection. A reader begun now sees the last committed state, which is
// the state of the tree's read-write connection only while that connection
// is outside a transaction and its lock is held, so that nothing commits
// meanwhile: the parts go side by side only then, and in turn otherwise.
//
// The caller never waits for a part that no worker has begun: it runs such
// a part itself, so a pool whose workers are all taken delays nothing.
#pragma once

#include <memory>
#include <span>

#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/db/side_reads.hpp"

namespace qvl::app::commands {

class WorkerPool;

class PooledSideReads final : public store::SideReads {
 public:
  PooledSideReads(std::shared_ptr<store::ReaderPool> readers, WorkerPool& pool)
      : readers_(std::move(readers)), pool_(pool) {}

  //! `own` must be the tree's read-write connection, held under the tree's
  //! lock for the whole call; in a transaction, the parts run in turn on it.
  void run(store::TreeDocument& own, std::span<const Part> parts) override;

 private:
  std::shared_ptr<store::ReaderPool> readers_;
  WorkerPool& pool_;
};

}  // namespace qvl::app::commands
