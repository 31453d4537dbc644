// What this process knows of the writes to a tree's persons and names,
// kept in memory and nowhere in the file. Work made of the persons and
// their names alone (the family-name order) can then be kept beside a key
// that changes only when those change, while writes of anything else (the
// view settings the window writes as a person is chosen, facts, sources)
// leave it standing.
//
// Every connection of the process to one tree file shares one ledger.
// Each read-write connection opened as a tree has hooks: a change to a
// `person` row's id or display name, to a `person_name` row's id, owner,
// given name, surname or preferred flag, any new or deleted person or name,
// or any change to a person's kept GEDCOM details (which hold the surname
// particles) marks its transaction as a write of names. The ledger counts
// such a write once when it begins and once more when it has ended
// (committed, when SQLite reports the commit to its write-ahead log, or
// rolled back), and counts those under way. A read takes its key only
// when the ledger is the same just before its snapshot begins and just
// after, with no write of names under way: every write of names it could
// have missed or half seen then changes the key.
//
// Commits that no connection of the process reports (another program's)
// are told by SQLite's `PRAGMA data_version`, which changes for a
// connection whenever another connection committed. A read-write
// connection's version moves only for those (this process's readers never
// write), so every change of it counts as foreign; so does a reader's when
// no commit of the process's writers came between its two readings. The
// gap left: a reader that saw a commit of this process and, after it,
// another program's commit takes the latter for the former, until the
// writer's next commit or key finds the change. A connection's first
// reading counts as foreign too. Writes of names and foreign commits go
// into one count: it only grows, so it is the same at two moments exactly
// when neither happened between them.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "qvl/store/db/store_error.hpp"

struct sqlite3;

namespace qvl::store {

class TreeDocument;
class NameLedger;

//! The persons and names a read sees, as far as this process can tell: two
//! reads with one key read the same persons and names.
struct NamesKey {
  std::uint64_t ledger = 0;  //!< the ledger, numbered once in the process
  //! its count of writes of names begun and ended and of commits seen that
  //! none of its connections reported
  std::uint64_t changes = 0;
  bool operator==(const NamesKey&) const = default;
};

//! One connection's part in its tree's ledger.
class NameWatch {
 public:
  NameWatch(sqlite3* db, bool hooked);
  NameWatch(const NameWatch&) = delete;
  NameWatch& operator=(const NameWatch&) = delete;
  //! Removes the hooks; a write of names still marked ends.
  ~NameWatch();

  //! The key of the snapshot a deferred transaction, which has read
  //! nothing yet, begins with the data version read here (in autocommit:
  //! of the state committed now); none when it cannot be told. The key is
  //! kept for later reads in the snapshot. SQLite's failure as is.
  [[nodiscard]] std::expected<std::optional<NamesKey>, StoreError> begin_snapshot();

  //! The key kept for the snapshot being read: that of the last
  //! begin_snapshot, while no other connection has committed since (the
  //! data version is the same) and the ledger counts no write of names
  //! since; none otherwise. SQLite's failure as is.
  [[nodiscard]] std::expected<std::optional<NamesKey>, StoreError> kept_snapshot_key();

  //! Forgets the kept key.
  void forget_snapshot_key() { kept_.reset(); }

  //! Whether the connection's own writes are reported to the ledger.
  bool hooked() const { return hooked_; }
  //! Ends a write of names whose transaction has ended without the commit
  //! being reported (a database without a write-ahead log): the connection
  //! holds no write transaction any more.
  void settle();

 private:
  static int on_wal_commit(void* watch, sqlite3* db, const char* schema, int frames);
  static void on_rollback(void* watch);
  static void on_preupdate(void* watch, sqlite3* db, int op, const char* schema, const char* table, long long old_key,
                           long long new_key);

  void begin_name_write();
  void end_name_write();
  //! Counts a data version read now; true when it counted a foreign commit.
  bool observe(std::int64_t data_version);

  sqlite3* db_;
  std::shared_ptr<NameLedger> ledger_;
  bool hooked_;
  bool writing_ = false;                      //!< the open transaction wrote names
  std::optional<std::int64_t> seen_version_;  //!< the data version last read
  std::uint64_t seen_commits_ = 0;            //!< the ledger's reported commits then
  struct Kept {
    NamesKey key;
    std::int64_t data_version = 0;
  };
  std::optional<Kept> kept_;  //!< the last snapshot's key
};

//! Gives a read-write tree connection its hooks (and counts its first
//! data version); SQLite's failure as is.
[[nodiscard]] std::expected<void, StoreError> watch_name_writes(TreeDocument& doc);

//! The key of what `doc` reads now: in a deferred transaction that has
//! read nothing yet, the snapshot begun here (in autocommit, the state
//! committed now); in a read transaction, the key kept when a snapshot with
//! the same persons and names began. None in a transaction that has written
//! (it may still take its changes back), on a writable connection without
//! hooks, or when the ledger cannot vouch for it.
[[nodiscard]] std::expected<std::optional<NamesKey>, StoreError> names_key(TreeDocument& doc);

//! Begins the snapshot of `doc`'s deferred transaction, which has read
//! nothing yet, and keeps its key for names_key. SQLite's failure as is.
[[nodiscard]] std::expected<void, StoreError> begin_keyed_snapshot(TreeDocument& doc);

//! Forgets the key kept for `doc`'s snapshot, before its transaction ends.
void end_keyed_snapshot(TreeDocument& doc);

}  // namespace qvl::store
