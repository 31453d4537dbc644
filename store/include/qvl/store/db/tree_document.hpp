// The open tree: TreeDocument owns one SQLite connection and its statement
// cache, and every store operation takes it first. This header also holds the
// basic statement operations the store builds on and the operations that
// create, check and open a tree file (.qvl).
//
// Thread safety: a TreeDocument has no lock of its own; exactly one thread
// uses it at a time (callers hold the window's tree lock around every use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;
class ChangeLogHold;
class NameWatch;

//! A statement borrowed from a document's cache. While borrowed it is out of
//! the cache, so a nested use of the same SQL compiles a second copy instead
//! of resetting this one. Given back reset and with cleared bindings when
//! destroyed. Must not outlive its document.
class CachedStatement {
 public:
  CachedStatement(CachedStatement&& other) noexcept;
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  ~CachedStatement();

  Statement& operator*() { return statement_; }
  Statement* operator->() { return &statement_; }
  Statement& get() { return statement_; }

 private:
  friend class TreeDocument;
  CachedStatement(TreeDocument* owner, Statement statement, std::size_t hash)
      : owner_(owner), statement_(std::move(statement)), hash_(hash) {}

  TreeDocument* owner_;  //!< cache to return to; null once moved from
  Statement statement_;
  std::size_t hash_;  //!< the text's hash in the cache, kept for the return
};

//! A statement text with the hash the statement cache files it under, worked
//! out once: for a long text that is run many times (a group insert's is tens
//! of kilobytes), whose every lookup would otherwise hash all of it again.
class StatementText {
 public:
  explicit StatementText(std::string text);

  std::string_view text() const { return text_; }
  std::size_t hash() const { return hash_; }

 private:
  std::string text_;
  std::size_t hash_;
};

//! How TreeDocument::open_raw opens a file. URI file names are never read.
enum class OpenMode : std::uint8_t {
  ReadWriteCreate,  //!< read-write, created when missing
  ReadWrite,        //!< read-write, never created
  ReadOnly,         //!< read-only, never created
};

//! Options of a read-write open.
struct OpenOptions {
  //! The file came from outside (a backup, a migration source): the
  //! connection runs with trusted_schema=OFF and SQLITE_DBCONFIG_DEFENSIVE.
  bool untrusted = false;
  //! A descriptor of the file that stays open for longer than every
  //! connection of this process to it (the tree's hold), or -1: the checks
  //! of open_tree_file read the file ahead through it. The store never
  //! opens and closes a descriptor of a tree of its own, as that close
  //! would drop SQLite's POSIX locks on the file.
  int kept_descriptor = -1;
};

class TreeDocument {
 public:
  //! Statements the cache holds by default.
  static constexpr std::size_t default_cache_capacity = 256;

  TreeDocument(TreeDocument&& other) noexcept;
  TreeDocument& operator=(TreeDocument&& other) noexcept;
  TreeDocument(const TreeDocument&) = delete;
  TreeDocument& operator=(const TreeDocument&) = delete;
  //! Finalizes the cached statements and closes the connection.
  ~TreeDocument();

  //! Opens a bare connection: `mode` flags, no mutex, no URI names, busy
  //! timeout 10000 ms, cache of 256; no pragmas, no migration. A failure to
  //! open the file reads SQLite's message + ": " + path.
  [[nodiscard]] static std::expected<TreeDocument, StoreError> open_raw(const std::string& path, OpenMode mode,
                                                                        OpenOptions options = {});

  //! Borrows the compiled statement for exactly `sql` from the cache, or
  //! compiles it (errors as Statement::compile).
  [[nodiscard]] std::expected<CachedStatement, StoreError> cached(std::string_view sql);
  //! cached for a text whose hash is worked out already.
  [[nodiscard]] std::expected<CachedStatement, StoreError> cached(const StatementText& sql);
  //! Runs a batch of statements (a script) for their effect.
  [[nodiscard]] std::expected<void, StoreError> execute_batch(std::string_view sql);
  //! Changes how many statements the cache keeps; extra ones are dropped.
  void set_cache_capacity(std::size_t capacity);
  //! Drops every cached statement.
  void flush_cache();
  //! Statements now held by the cache (borrowed ones excluded).
  std::size_t cached_count() const { return lru_.size(); }

  //! True when no transaction is open on the connection.
  bool is_autocommit() const;
  //! Row id of the last successful INSERT on the connection.
  std::int64_t last_insert_rowid() const;
  //! Rows changed by the last completed INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

  //! Closes now; the close's own failure is ignored. The document is then
  //! unusable (every statement fails) and may only be destroyed.
  void close();
  bool is_open() const { return db_ != nullptr; }
  //! Raw connection, for code that needs SQLite directly.
  sqlite3* handle() const { return db_; }
  //! The connection's number, given once in the process when it opened and
  //! never to another connection; it moves with the document.
  std::uint64_t connection_number() const { return connection_number_; }

  //! What the connection knows of the writes to the tree's persons and
  //! names (db/name_writes.hpp); none until it is first asked.
  NameWatch* name_watch() const { return name_watch_.get(); }
  void set_name_watch(std::unique_ptr<NameWatch> watch);

  //! The hold that keeps this document's change-log rows back, if any
  //! (see change_log_groups.hpp); the hold sets and clears it.
  ChangeLogHold* change_log_hold() const { return change_log_hold_; }
  void set_change_log_hold(ChangeLogHold* hold) { change_log_hold_ = hold; }

  //! Counts the write frames (transaction and savepoint guards) open on the
  //! connection; the guards call these.
  void enter_frame() { ++open_frames_; }
  void leave_frame();
  //! Refuses once SQLite has rolled an open frame back by itself (a full
  //! disk, an I/O error): what would be written then would land outside the
  //! frame, in autocommit. Gives the failure that rolled it back, the same
  //! for every refusal until the frame has been left.
  [[nodiscard]] std::expected<void, StoreError> check_frame();

 private:
  friend class CachedStatement;
  explicit TreeDocument(sqlite3* db);
  [[nodiscard]] std::expected<CachedStatement, StoreError> borrow(std::string_view sql, std::size_t hash);
  void give_back(Statement statement, std::size_t hash);
  void drop_beyond_capacity();

  // A cached statement's text with its hash, which the map uses as is.
  struct CacheKey {
    std::size_t hash;
    std::string_view text;
    bool operator==(const CacheKey&) const = default;
  };
  struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const noexcept { return key.hash; }
  };
  struct CacheEntry {
    Statement statement;
    std::size_t hash;
    CacheKey key() const { return {hash, statement.sql()}; }
  };

  sqlite3* db_ = nullptr;
  std::uint64_t connection_number_ = 0;
  std::size_t capacity_ = default_cache_capacity;
  // Most recently used first; the map points into the list.
  std::list<CacheEntry> lru_;
  std::unordered_map<CacheKey, std::list<CacheEntry>::iterator, CacheKeyHash> index_;
  ChangeLogHold* change_log_hold_ = nullptr;
  std::unique_ptr<NameWatch> name_watch_;
  int open_frames_ = 0;
  std::optional<StoreError> lost_frame_;  //!< the failure that rolled the frame back
};

//! Runs a compiled, bound statement for its effect: steps once and resets,
//! also after a failed step. Gives the rows changed; a row gives "Execute
//! returned results - did you mean to call query?"; SQLite failures as is.
[[nodiscard]] std::expected<std::int64_t, StoreError> statement_execute(Statement& statement);

//! Compiles `sql` on the document without the cache.
[[nodiscard]] std::expected<Statement, StoreError> prepare_statement(TreeDocument& doc, std::string_view sql);

//! Compiles `sql` (no cache), which must take no parameters, steps once and
//! reads column 0 as a 64-bit integer; no row gives "Query returned no rows".
[[nodiscard]] std::expected<std::int64_t, StoreError> query_count(TreeDocument& doc, std::string_view sql);

//! Compiles `sql` through the cache, binds `params` (count checked) and runs
//! it for its effect as statement_execute does. Texts and blobs are read in
//! place, not copied; the statement goes back to the cache with its bindings
//! cleared before it returns.
[[nodiscard]] std::expected<std::int64_t, StoreError> execute_cached(TreeDocument& doc, std::string_view sql,
                                                                     std::span<const SqlParam> params = {});
//! execute_cached for a text whose hash is worked out already.
[[nodiscard]] std::expected<std::int64_t, StoreError> execute_cached(TreeDocument& doc, const StatementText& sql,
                                                                     std::span<const SqlParam> params);

//! Current document magic "QVLD" and the earlier product's "VTLO".
inline constexpr std::int32_t document_magic = 0x51564C44;
inline constexpr std::int32_t earlier_document_magic = 0x56544C4F;
//! Schema version written into user_version; the highest that opens (save
//! the later versions earlier builds wrote, schema_return.hpp).
inline constexpr std::int64_t schema_version = 20;

//! The refusal of a file whose schema `version` is newer than this program's.
std::string newer_version_text(std::string_view path, std::int64_t version);

//! Opens (creating when missing) the tree at `path` read-write: busy timeout,
//! foreign_keys=ON, journal_mode=WAL, synchronous=NORMAL, migrate, stamp, the
//! one-time parent-nature examination (parent_nature_review.hpp).
//! Any failure after the file opened closes the connection and is returned;
//! nothing is removed. ":memory:" gives a tree held in memory only.
[[nodiscard]] std::expected<TreeDocument, StoreError> open_connection(const std::string& path,
                                                                      OpenOptions options = {});

//! Sets application_id to the current magic, then user_version to 20.
[[nodiscard]] std::expected<void, StoreError> stamp_document(TreeDocument& doc);

//! Creates a new tree file at `path` named `tree_name`; fails with "cannot
//! create '{}'; choose a new path: {}" when anything is there (left
//! untouched). A later failure removes the new file and its companions.
//! The path always names a file, ":memory:" one in the current folder.
[[nodiscard]] std::expected<TreeDocument, StoreError> create_tree(const std::string& path, std::string_view tree_name);

// How far a long statement has come, as SQLite can tell it: its progress
// handler, called between virtual-machine steps of the connection's
// statements. A statement that stays long in one step (the b-tree walk
// that starts the integrity check) is silent until it leaves it.
//! The virtual-machine steps between two ticks: few enough to tick many
//! times a second, many enough that a tick costs nothing measurable.
inline constexpr int steps_per_tick = 100'000;

//! While it lives, `tick` hears the steps run so far on `doc` every
//! `steps_per_tick` steps, on the thread that runs them; the handler is
//! removed again when it goes. A connection has one progress handler, so
//! only one of these lives at a time on a connection.
class ProgressTicks {
 public:
  ProgressTicks(TreeDocument& doc, std::function<void(std::uint64_t steps)> tick);
  ~ProgressTicks();
  ProgressTicks(const ProgressTicks&) = delete;
  ProgressTicks& operator=(const ProgressTicks&) = delete;

 private:
  static int on_tick(void* self);

  TreeDocument& doc_;
  std::function<void(std::uint64_t)> tick_;
  std::uint64_t steps_ = 0;
};

//! Hears how much of a long check is done, from 0 to 1.
using CheckProgress = std::function<void(double done)>;

//! Decides whether `path` may be opened as a tree: a regular file ("'{}' is
//! a folder, not a file", "cannot open '{}': not a regular file"), the
//! magic, the schema version, integrity and foreign keys. Gives the reason
//! as a StoreError when it may not. Writes nothing of its own; a rollback
//! journal left beside the file is first recovered as the read-write open
//! would recover it. ":memory:" names a file, as in create_tree. With
//! `kept_descriptor` (as OpenOptions's) the file is read ahead of the check.
//! `progress` hears the integrity check's progress (check_integrity).
[[nodiscard]] std::expected<void, StoreError> check_tree_file(const std::string& path, int kept_descriptor = -1,
                                                              const CheckProgress& progress = {});

//! True when the file's application_id is the current or the earlier magic.
[[nodiscard]] std::expected<bool, StoreError> read_application_id(const std::string& path);

//! The file's user_version (read-only open).
[[nodiscard]] std::expected<std::int64_t, StoreError> read_user_version(const std::string& path);

//! Runs integrity_check ("SQLite integrity check failed: {}" with the first
//! report line) and the foreign-key check ("SQLite foreign key check failed:
//! {} violations") on an open connection. `progress`, when given, hears the
//! done part of the checks (0 to 1, never falling), estimated from the steps
//! run against the steps a tree of that many pages takes, and 1 at the end.
[[nodiscard]] std::expected<void, StoreError> check_integrity(TreeDocument& doc, const CheckProgress& progress = {});

//! check_tree_file, open_connection, touch_metadata: the way a tree is opened.
//! A file that cannot be written, or that lies in a folder that cannot, is
//! refused first with a text that says so and what to do; nothing is then
//! created beside it.
[[nodiscard]] std::expected<TreeDocument, StoreError> open_tree_file(const std::string& path, OpenOptions options = {});

//! The main database file of the document; absent for an in-memory one.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> tree_file_path(TreeDocument& doc);

//! Current UTC time as "YYYY-MM-DDTHH:MM:SS".
std::string now_timestamp();

//! TRUNCATE checkpoint of the write-ahead log; "WAL checkpoint is blocked by
//! another connection; close other readers and retry" when another reader
//! holds it.
[[nodiscard]] std::expected<void, StoreError> checkpoint_wal(TreeDocument& doc);

//! checkpoint_wal, then closes the document whatever it gave; gives the
//! checkpoint's result.
[[nodiscard]] std::expected<void, StoreError> checkpoint_and_close(TreeDocument doc);

}  // namespace qvl::store
