// The write frames of the store: a guard that holds either a transaction
// (BEGIN ... COMMIT) or a named savepoint (SAVEPOINT ... RELEASE) open for
// as long as it lives, and rolls it back when it goes out of scope without
// having been committed. The document counts the open guards, so that once
// SQLite has rolled one back by itself nothing more is written until it ends.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! How a transaction takes its locks.
enum class BeginMode : std::uint8_t {
  Deferred,   //!< BEGIN DEFERRED: the write lock is taken on the first write
  Immediate,  //!< BEGIN IMMEDIATE: the write lock is taken at once
};

//! An open transaction or savepoint on one document. Rolling back is the
//! default: only commit() keeps what was written. Errors of a rollback are
//! dropped, since the caller wants the error that made it roll back, not a
//! follow-up failure of undoing it.
class Transaction {
 public:
  //! BEGIN DEFERRED or BEGIN IMMEDIATE; the BEGIN's error when it fails
  //! (a transaction already open on the document is left alone).
  [[nodiscard]] static std::expected<Transaction, StoreError> begin(TreeDocument& doc,
                                                                    BeginMode mode = BeginMode::Deferred);
  //! SAVEPOINT `name`; the statement's error when it fails. Savepoints
  //! nest; each guard acts on the innermost open savepoint of its name.
  [[nodiscard]] static std::expected<Transaction, StoreError> savepoint(TreeDocument& doc, std::string_view name);

  Transaction(Transaction&& other) noexcept;
  //! Rolls back what this guard holds before taking over `other`'s.
  Transaction& operator=(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  //! Rolls back unless committed or rolled back already.
  ~Transaction();

  //! COMMIT, or RELEASE of the savepoint. When that fails (a deferred
  //! foreign key, a busy file) the frame is rolled back before the error is
  //! returned, so no transaction is left open for later edits to fall into.
  //! Called at most once.
  [[nodiscard]] std::expected<void, StoreError> commit();

  //! Rolls back now rather than at the end of the scope: a transaction
  //! with ROLLBACK when one is still open (SQLite may have rolled it back
  //! itself), a savepoint with ROLLBACK TO and RELEASE.
  void roll_back();

 private:
  Transaction(TreeDocument& doc, std::string savepoint) : doc_(&doc), savepoint_(std::move(savepoint)) {}

  TreeDocument* doc_;      //!< null once committed, rolled back or moved from
  std::string savepoint_;  //!< empty for a whole transaction
};

}  // namespace qvl::store
