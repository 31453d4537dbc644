// The whole family-name order of a tree's persons, kept for its persons and
// names as they were when it was worked out. No index holds that order, so
// every page of the list sorts every person, and a page deep in a large
// tree costs the whole sort; with the order kept, a page is a slice of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! What a connection's family-name order is made of: the persons and names
//! its snapshot holds, as the process counts the writes of them in memory
//! (db/name_writes.hpp), so that every connection of the process to the
//! tree that reads one state reads the same persons and names, whoever
//! wrote meanwhile, and writes of anything else (the view settings the
//! window writes as a person is chosen) leave the order standing. The
//! privatize mode reads masked names through objects of its connection
//! alone, which no count sees.
struct NameOrderState {
  std::uint64_t ledger = 0;   //!< the tree's ledger in this process
  std::uint64_t changes = 0;  //!< its count of writes of persons and names and of commits it did not see made
  bool privatized = false;

  bool operator==(const NameOrderState&) const = default;
};

//! The state of what the connection's snapshot reads, or none when it
//! cannot be told; SQLite's failure as is. Asked first in a deferred
//! transaction that has read nothing yet (its snapshot begins here), or
//! in a reader's lease (its snapshot began with it); none in autocommit and
//! while the connection may still take back changes of its own (a writable
//! one inside a transaction): a state read then could come again after a
//! rollback, over other names.
[[nodiscard]] std::expected<std::optional<NameOrderState>, StoreError> name_order_state(TreeDocument& doc);

//! The orders of one open tree: the counts of two trees may agree, so a
//! memo is forgotten before its tree is closed or replaced.
class FamilyOrderMemo {
 public:
  //! Orders kept at once: connections that read the list side by side may
  //! read it at a few counts while the tree changes.
  static constexpr std::size_t kept_orders = 4;

  FamilyOrderMemo() = default;
  FamilyOrderMemo(const FamilyOrderMemo&) = delete;
  FamilyOrderMemo& operator=(const FamilyOrderMemo&) = delete;

  //! The ids of `limit` persons from `offset` (a negative limit: all the
  //! rest) of the order kept for this state, or none.
  [[nodiscard]] std::optional<std::vector<std::int64_t>> page(const NameOrderState& state, std::int64_t offset,
                                                              std::int64_t limit);
  //! Keeps the whole order of the persons in this state, in place of one
  //! kept for it already and, past `kept_orders`, of the least recently used.
  void keep(const NameOrderState& state, std::vector<std::int64_t> ordered_ids);
  //! Drops every order kept.
  void forget();

 private:
  struct Order {
    NameOrderState state;
    std::vector<std::int64_t> ids;
  };

  std::mutex mutex_;         //!< guards the member below
  std::list<Order> orders_;  //!< most recently used first
};

//! The slice of `ordered_ids` that a page of `limit` rows from `offset`
//! takes, as SQL's LIMIT and OFFSET take it.
[[nodiscard]] std::vector<std::int64_t> page_of(const std::vector<std::int64_t>& ordered_ids, std::int64_t offset,
                                                std::int64_t limit);

}  // namespace qvl::store
