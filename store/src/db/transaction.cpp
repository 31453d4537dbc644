// The transaction and savepoint guard.
#include "qvl/store/db/transaction.hpp"

#include <cassert>
#include <utility>

#include <fmt/format.h>

#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Guards one transaction or savepoint on a document, rolling it back on destruction unless it was
// committed. An empty savepoint_ marks a whole transaction; a null doc_ means nothing is left to
// end. Frames are counted on the document only once their SQL has succeeded.
std::expected<Transaction, StoreError> Transaction::begin(TreeDocument& doc, BeginMode mode) {
  auto begun = doc.execute_batch(mode == BeginMode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
  if (!begun) return std::unexpected(std::move(begun).error());
  doc.enter_frame();
  return Transaction(doc, {});
}

std::expected<Transaction, StoreError> Transaction::savepoint(TreeDocument& doc, std::string_view name) {
  assert(!name.empty());
  auto opened = doc.execute_batch(fmt::format("SAVEPOINT {}", name));
  if (!opened) return std::unexpected(std::move(opened).error());
  doc.enter_frame();
  return Transaction(doc, std::string(name));
}

Transaction::Transaction(Transaction&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)), savepoint_(std::move(other.savepoint_)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    // The frame held so far must end before doc_ is overwritten, or no guard would be left to end
    // it.
    roll_back();
    doc_ = std::exchange(other.doc_, nullptr);
    savepoint_ = std::move(other.savepoint_);
  }
  return *this;
}

Transaction::~Transaction() { roll_back(); }

std::expected<void, StoreError> Transaction::commit() {
  assert(doc_ != nullptr && "commit() on a frame already committed, rolled back or moved from");
  auto done =
      savepoint_.empty() ? doc_->execute_batch("COMMIT") : doc_->execute_batch(fmt::format("RELEASE {}", savepoint_));
  if (!done) {
    // A COMMIT that fails, for example with SQLITE_BUSY, can leave the transaction open.
    roll_back();
    return done;
  }
  std::exchange(doc_, nullptr)->leave_frame();
  return {};
}

void Transaction::roll_back() {
  TreeDocument* doc = std::exchange(doc_, nullptr);
  if (doc == nullptr) return;
  // ROLLBACK TO undoes the work but keeps the savepoint on SQLite's stack, so RELEASE follows to
  // remove it.
  if (savepoint_.empty()) {
    // After some errors SQLite has already rolled back by itself, and ROLLBACK would then fail.
    if (!doc->is_autocommit()) (void)doc->execute_batch("ROLLBACK");
  } else {
    (void)doc->execute_batch(fmt::format("ROLLBACK TO {0}; RELEASE {0}", savepoint_));
  }
  doc->leave_frame();
}

}  // namespace qvl::store
