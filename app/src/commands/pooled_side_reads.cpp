// Parts handed to workers are claimed under one mutex: whoever claims a part
// first (a worker or the caller) runs it, and the caller returns once no
// worker runs a part any more. A worker that starts after the caller has
// claimed its part only gives its connection back.
#include "qvl/app/commands/pooled_side_reads.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "qvl/app/commands/async/worker_pool.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::commands {

namespace {

struct Claims {
  explicit Claims(std::size_t parts) : claimed(parts, false) {}

  std::mutex mutex;
  std::condition_variable ended;  //!< a worker ended its part
  std::vector<bool> claimed;      //!< per part: someone runs or ran it
  std::size_t running = 0;        //!< parts workers run now

  //! Claims the part for whoever asks; false when it is claimed already.
  //! A worker's claim counts as running until `end`.
  bool claim(std::size_t part, bool by_worker) {
    std::lock_guard lock(mutex);
    if (claimed[part]) return false;
    claimed[part] = true;
    if (by_worker) ++running;
    return true;
  }

  void end() {
    {
      std::lock_guard lock(mutex);
      --running;
    }
    ended.notify_all();
  }

  void wait_for_workers() {
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return running == 0; });
  }
};

}  // namespace

void PooledSideReads::run(store::TreeDocument& own, std::span<const Part> parts) {
  if (parts.size() < 2 || !own.is_autocommit()) {
    store::run_in_turn(own, parts);
    return;
  }
  auto claims = std::make_shared<Claims>(parts.size());
  claims->claimed[0] = true;
  for (std::size_t index = 1; index < parts.size(); ++index) {
    // Begun here, while the caller holds the tree: its first read, on the
    // worker, sees what `own` sees. Never waited for, since the caller holds
    // the tree meanwhile: with every reader lent out, the caller reads more.
    auto reader = readers_->try_lease();
    if (!reader) break;
    auto held = std::make_shared<std::optional<store::ReaderPool::Lease>>(std::move(*reader));
    const Part* part = &parts[index];
    // The task keeps the readers alive: it may give its connection back
    // after the call has returned.
    const bool taken = pool_.submit("side read", [claims, held, part, index, readers = readers_] {
      if (!claims->claim(index, true)) {
        held->reset();
        return;
      }
      (*part)((*held)->document());
      held->reset();
      claims->end();
    });
    if (!taken) break;
  }

  parts[0](own);
  for (std::size_t index = 1; index < parts.size(); ++index)
    if (claims->claim(index, false)) parts[index](own);
  claims->wait_for_workers();
}

}  // namespace qvl::app::commands
