// The document connection with its statement cache, the basic statement
// operations, and the creation, checks and opening of tree files.
#include "qvl/store/db/tree_document.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <ctime>
#include <mutex>
#include <utility>
#include <fmt/format.h>

#include "db/fts_rank.hpp"
#include "db/name_writes.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/metadata.hpp"
#include "qvl/store/schema/migrations.hpp"
#include "qvl/store/schema/schema_return.hpp"
#include "qvl/store/families/parent_nature_review.hpp"

namespace qvl::store {

namespace {

constexpr int busy_timeout_ms = 10000;

// This SQLite is built to read "file:" names as URIs even without the open
// flag; such a name is opened as the relative path it spells instead, so a
// path can never change how the open behaves.
std::string literal_file_name(const std::string& path) {
  if (path.starts_with("file:")) return "./" + path;
  return path;
}

// A tree is always a file: the name SQLite keeps for a database in memory
// names a file of that name in the current folder.
std::string tree_file_name(const std::string& path) { return path == ":memory:" ? "./" + path : path; }

// The failure of a read-only open that finds a hot rollback journal.
bool is_stray_journal(const StoreError& error) {
  return error.is_sql() && error.sql_error().code == SQLITE_READONLY_ROLLBACK;
}

// SQLite counts every allocation for its memory statistics by default, which
// takes a process-wide mutex around each malloc and free. Nothing here reads
// them (no sqlite3_memory_used, no soft or hard heap limit), so they are
// switched off once, before the first open initialises SQLite. When something
// else in the process initialised SQLite first the call fails and the
// statistics simply stay on; that is harmless.
void turn_off_memory_statistics() {
  static std::once_flag once;
  std::call_once(once, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// Runs a statement that answers rows (a pragma that reports) and ignores them.
[[nodiscard]] std::expected<void, StoreError> run_ignoring_rows(TreeDocument& doc, std::string_view sql) {
  auto stmt = prepare_statement(doc, sql);
  if (!stmt) return std::unexpected(stmt.error());
  return for_each_row(*stmt, [](const Row&) -> std::expected<void, StoreError> { return {}; });
}

[[nodiscard]] std::expected<void, StoreError> execute_plain(TreeDocument& doc, std::string_view sql) {
  auto stmt = prepare_statement(doc, sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto done = statement_execute(*stmt);
  if (!done) return std::unexpected(done.error());
  return {};
}

// Steps a parameterless statement once and hands its first row to `read`.
template <class Read>
auto query_first_row(TreeDocument& doc, std::string_view sql, Read read) -> decltype(read(std::declval<const Row&>())) {
  auto stmt = prepare_statement(doc, sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(StoreError::no_rows());
  return read(stmt->row());
}

void remove_with_companions(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    ::unlink((path + suffix).c_str());
  }
}

std::string not_a_tree_text(const std::string& path) {
  return fmt::format(
      "'{}' is not an Quorvel family tree file. It may be a different application's database or an unrelated "
      "SQLite file.",
      path);
}

}  // namespace

// ---- CachedStatement -------------------------------------------------------

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : owner_(other.owner_), statement_(std::move(other.statement_)), hash_(other.hash_) {
  other.owner_ = nullptr;
}

CachedStatement::~CachedStatement() {
  if (owner_ != nullptr) owner_->give_back(std::move(statement_), hash_);
}

// ---- StatementText ---------------------------------------------------------

StatementText::StatementText(std::string text) : text_(std::move(text)), hash_(std::hash<std::string_view>{}(text_)) {}

// ---- TreeDocument ----------------------------------------------------------

namespace {

std::atomic<std::uint64_t> last_connection_number{0};

}  // namespace

TreeDocument::TreeDocument(sqlite3* db) : db_(db), connection_number_(++last_connection_number) {}

TreeDocument::TreeDocument(TreeDocument&& other) noexcept
    : db_(other.db_),
      connection_number_(other.connection_number_),
      capacity_(other.capacity_),
      lru_(std::move(other.lru_)),
      index_(std::move(other.index_)),
      change_log_hold_(other.change_log_hold_),
      name_watch_(std::move(other.name_watch_)),
      open_frames_(std::exchange(other.open_frames_, 0)),
      lost_frame_(std::exchange(other.lost_frame_, std::nullopt)) {
  other.db_ = nullptr;
  other.change_log_hold_ = nullptr;
  other.lru_.clear();
  other.index_.clear();
}

TreeDocument& TreeDocument::operator=(TreeDocument&& other) noexcept {
  if (this != &other) {
    close();
    db_ = other.db_;
    connection_number_ = other.connection_number_;
    capacity_ = other.capacity_;
    lru_ = std::move(other.lru_);
    index_ = std::move(other.index_);
    change_log_hold_ = other.change_log_hold_;
    name_watch_ = std::move(other.name_watch_);
    open_frames_ = std::exchange(other.open_frames_, 0);
    lost_frame_ = std::exchange(other.lost_frame_, std::nullopt);
    other.db_ = nullptr;
    other.change_log_hold_ = nullptr;
    other.lru_.clear();
    other.index_.clear();
  }
  return *this;
}

TreeDocument::~TreeDocument() { close(); }

void TreeDocument::set_name_watch(std::unique_ptr<NameWatch> watch) { name_watch_ = std::move(watch); }

void TreeDocument::close() {
  flush_cache();
  // Its hooks go with it, before the connection.
  name_watch_.reset();
  if (db_ != nullptr) {
    // close_v2 defers the close until statements still borrowed are gone.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

std::expected<TreeDocument, StoreError> TreeDocument::open_raw(const std::string& path, OpenMode mode,
                                                               OpenOptions options) {
  if (path.find('\0') != std::string::npos) {
    return std::unexpected(StoreError::sqlite(SQLITE_CANTOPEN, "Invalid path: " + path.substr(0, path.find('\0'))));
  }
  turn_off_memory_statistics();
  // A tree SQLite would create is made first, private like every tree (the
  // -wal and -shm take its mode); an existing file is left as it is.
  if (mode == OpenMode::ReadWriteCreate && !path.empty() && path != ":memory:") {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(literal_file_name(path).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if ((rc & 0xFF) == SQLITE_CANTOPEN) message += ": " + path;
    sqlite3_close(db);
    return std::unexpected(StoreError::sqlite(code, std::move(message)));
  }
  TreeDocument doc(db);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  register_fts_rank(db);
  if (options.untrusted) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  }
  return doc;
}

std::expected<CachedStatement, StoreError> TreeDocument::cached(std::string_view sql) {
  return borrow(sql, std::hash<std::string_view>{}(sql));
}

std::expected<CachedStatement, StoreError> TreeDocument::cached(const StatementText& sql) {
  return borrow(sql.text(), sql.hash());
}

void TreeDocument::leave_frame() {
  if (open_frames_ > 0 && --open_frames_ == 0) lost_frame_.reset();
}

std::expected<void, StoreError> TreeDocument::check_frame() {
  if (lost_frame_) return std::unexpected(*lost_frame_);
  if (open_frames_ == 0 || db_ == nullptr || sqlite3_get_autocommit(db_) == 0) return {};
  // An outer frame's rollback also ends the frames inside it, with no
  // failure; SQLite's own rollback leaves the connection holding the failure
  // that caused it (only resets, which repeat it, have run on it since).
  if (sqlite3_extended_errcode(db_) == SQLITE_OK) return {};
  lost_frame_ = StoreError::sqlite(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
  return std::unexpected(*lost_frame_);
}

std::expected<CachedStatement, StoreError> TreeDocument::borrow(std::string_view sql, std::size_t hash) {
  if (auto intact = check_frame(); !intact) return std::unexpected(std::move(intact).error());
  if (auto found = index_.find(CacheKey{hash, sql}); found != index_.end()) {
    auto node = found->second;
    index_.erase(found);
    Statement statement = std::move(node->statement);
    lru_.erase(node);
    return CachedStatement(this, std::move(statement), hash);
  }
  auto compiled = Statement::compile(db_, sql);
  if (!compiled) return std::unexpected(compiled.error());
  return CachedStatement(this, std::move(*compiled), hash);
}

void TreeDocument::give_back(Statement statement, std::size_t hash) {
  if (db_ == nullptr || capacity_ == 0 || statement.empty()) return;
  (void)statement.reset();  // a failed last step already reported its error
  // execute_cached relies on this to drop the values it bound in place.
  statement.clear_bindings();
  // A nested use may have given back a copy of the same text first: the
  // newer one replaces it.
  if (auto found = index_.find(CacheKey{hash, statement.sql()}); found != index_.end()) {
    auto node = found->second;
    index_.erase(found);
    lru_.erase(node);
  }
  lru_.push_front(CacheEntry{std::move(statement), hash});
  index_.emplace(lru_.front().key(), lru_.begin());
  drop_beyond_capacity();
}

void TreeDocument::drop_beyond_capacity() {
  while (lru_.size() > capacity_) {
    index_.erase(lru_.back().key());
    lru_.pop_back();
  }
}

void TreeDocument::set_cache_capacity(std::size_t capacity) {
  capacity_ = capacity;
  drop_beyond_capacity();
}

void TreeDocument::flush_cache() {
  index_.clear();
  lru_.clear();
}

std::expected<void, StoreError> TreeDocument::execute_batch(std::string_view sql) {
  if (db_ == nullptr) return std::unexpected(StoreError::sqlite(SQLITE_MISUSE, "connection is closed"));
  if (auto intact = check_frame(); !intact) return std::unexpected(std::move(intact).error());
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string detail = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return std::unexpected(StoreError::sqlite(sqlite3_extended_errcode(db_), std::move(detail)));
  }
  return {};
}

bool TreeDocument::is_autocommit() const { return db_ == nullptr || sqlite3_get_autocommit(db_) != 0; }

std::int64_t TreeDocument::last_insert_rowid() const { return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0; }

std::int64_t TreeDocument::changes() const { return db_ != nullptr ? sqlite3_changes64(db_) : 0; }

// ---- statement operations --------------------------------------------------

std::expected<std::int64_t, StoreError> statement_execute(Statement& statement) {
  auto row = statement.step();
  if (!row) {
    (void)statement.reset();
    return std::unexpected(row.error());
  }
  if (*row) {
    (void)statement.reset();
    SqlError e;
    e.kind = SqlError::Kind::ExecuteReturnedResults;
    return std::unexpected(StoreError::sql(std::move(e)));
  }
  if (auto reset = statement.reset(); !reset) return std::unexpected(reset.error());
  sqlite3_stmt* raw = statement.raw();
  return raw != nullptr ? sqlite3_changes64(sqlite3_db_handle(raw)) : 0;
}

std::expected<Statement, StoreError> prepare_statement(TreeDocument& doc, std::string_view sql) {
  if (auto intact = doc.check_frame(); !intact) return std::unexpected(std::move(intact).error());
  return Statement::compile(doc.handle(), sql);
}

std::expected<std::int64_t, StoreError> query_count(TreeDocument& doc, std::string_view sql) {
  auto stmt = prepare_statement(doc, sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->bind(); !bound) return std::unexpected(bound.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(StoreError::no_rows());
  return stmt->row().get_i64(0);
}

namespace {

// The run binds, steps and resets within the caller's execute_cached call
// while params are alive, so SQLite reads the caller's texts in place instead
// of copying each one. The caller's `stmt` is given back with its bindings
// cleared (or finalized) when it is destroyed at the end of that call, on
// every path, a failed bind's partial bindings included: no borrowed pointer
// outlives params.
[[nodiscard]] std::expected<std::int64_t, StoreError> execute_borrowed(CachedStatement& stmt,
                                                                       std::span<const SqlParam> params) {
  if (auto bound = stmt->bind_all_borrowed(params); !bound) return std::unexpected(bound.error());
  return statement_execute(stmt.get());
}

}  // namespace

std::expected<std::int64_t, StoreError> execute_cached(TreeDocument& doc, std::string_view sql,
                                                       std::span<const SqlParam> params) {
  auto stmt = doc.cached(sql);
  if (!stmt) return std::unexpected(stmt.error());
  return execute_borrowed(*stmt, params);
}

std::expected<std::int64_t, StoreError> execute_cached(TreeDocument& doc, const StatementText& sql,
                                                       std::span<const SqlParam> params) {
  auto stmt = doc.cached(sql);
  if (!stmt) return std::unexpected(stmt.error());
  return execute_borrowed(*stmt, params);
}

// ---- opening ---------------------------------------------------------------

std::expected<void, StoreError> stamp_document(TreeDocument& doc) {
  if (auto done = execute_plain(doc, fmt::format("PRAGMA application_id = {}", document_magic)); !done) return done;
  return execute_plain(doc, fmt::format("PRAGMA user_version = {}", schema_version));
}

std::expected<TreeDocument, StoreError> open_connection(const std::string& path, OpenOptions options) {
  auto doc = TreeDocument::open_raw(path, OpenMode::ReadWriteCreate, options);
  if (!doc) return doc;
  if (auto done = execute_plain(*doc, "PRAGMA foreign_keys = ON"); !done) return std::unexpected(done.error());
  if (auto done = run_ignoring_rows(*doc, "PRAGMA journal_mode = WAL"); !done) return std::unexpected(done.error());
  if (auto done = execute_plain(*doc, "PRAGMA synchronous = NORMAL"); !done) return std::unexpected(done.error());
  if (auto done = migrate(*doc); !done) return std::unexpected(done.error());
  if (auto done = stamp_document(*doc); !done) return std::unexpected(done.error());
  if (auto done = parent_nature_upgrade(*doc); !done) return std::unexpected(done.error());
  if (auto done = watch_name_writes(*doc); !done) return std::unexpected(done.error());
  return doc;
}

std::expected<TreeDocument, StoreError> create_tree(const std::string& path, std::string_view tree_name) {
  // Trees hold living persons: private to the user, and SQLite gives the
  // -wal and -shm beside it the same mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(
        StoreError::message(fmt::format("cannot create '{}'; choose a new path: {}", path, os_error_text(errno))));
  }
  ::close(fd);
  auto doc = open_connection(tree_file_name(path));
  if (doc) {
    if (auto written = init_metadata(*doc, tree_name); written)
      return doc;
    else
      doc = std::unexpected(written.error());
  }
  remove_with_companions(path);
  return doc;
}

// The checks only read, so they can always treat the file as outside input:
// a crafted schema gets no trusted functions or virtual tables to run.
constexpr OpenOptions checking_only{.untrusted = true};

std::expected<bool, StoreError> read_application_id(const std::string& path) {
  auto doc = TreeDocument::open_raw(path, OpenMode::ReadOnly, checking_only);
  if (!doc) return std::unexpected(doc.error());
  auto id = query_first_row(*doc, "PRAGMA application_id", [](const Row& row) { return row.get_i32(0); });
  if (!id) return std::unexpected(id.error());
  return *id == document_magic || *id == earlier_document_magic;
}

std::expected<std::int64_t, StoreError> read_user_version(const std::string& path) {
  auto doc = TreeDocument::open_raw(path, OpenMode::ReadOnly, checking_only);
  if (!doc) return std::unexpected(doc.error());
  return query_first_row(*doc, "PRAGMA user_version", [](const Row& row) { return row.get_i64(0); });
}

namespace {

// The SQLite result code of a page the integrity check could not read
// ("unable to get the page. error code=N") when it is a disk failure.
std::optional<int> unread_page_failure(std::string_view report) {
  constexpr std::string_view marker = "unable to get the page. error code=";
  const std::size_t at = report.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = report.substr(at + marker.size());
  int code = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), code).ec != std::errc{}) return std::nullopt;
  if ((code & 0xFF) != SQLITE_IOERR && (code & 0xFF) != SQLITE_FULL) return std::nullopt;
  return code;
}

// Asks the kernel to read the file into its page cache ahead of the check,
// in one sequential sweep instead of the check's scattered reads. Linux
// reads at most its readahead window per request (8 MiB here, 128 KiB by
// default), so the file is asked for a window at a time; the requests are
// queued and the sweep runs beside the check. A file too large for memory is
// asked for only in part, so the sweep does not push out pages the check
// still needs.
void read_ahead_whole_file(int fd, off_t size) {
  constexpr off_t window = 128 * 1024;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return;
  const off_t end = std::min<off_t>(size, static_cast<off_t>(pages / 2) * page_size);
  for (off_t at = 0; at < end; at += window)
    if (::posix_fadvise(fd, at, window, POSIX_FADV_WILLNEED) != 0) return;
}

// The integrity check reads every page of the file, most of them many times
// over (each index entry is looked up in its table). Mapped, the file's pages
// are read in place instead of being copied into the connection's cache one
// by one (SQLite maps at most 2 GiB; past that the connection's usual small
// cache does best: a large one costs more to fill than it saves). The file is
// read ahead only through a descriptor its holder keeps: one opened here and
// closed again would drop the POSIX locks of every connection of this process
// to the file. Only the speed of the check depends on this: whatever fails
// here, it runs as it is.
void prepare_whole_file_read(TreeDocument& doc, const std::string& path, int kept_descriptor) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (kept_descriptor >= 0) read_ahead_whole_file(kept_descriptor, st.st_size);
  (void)doc.execute_batch(fmt::format("PRAGMA mmap_size = {}", st.st_size));
}

}  // namespace

ProgressTicks::ProgressTicks(TreeDocument& doc, std::function<void(std::uint64_t)> tick)
    : doc_(doc), tick_(std::move(tick)) {
  sqlite3_progress_handler(doc_.handle(), steps_per_tick, &ProgressTicks::on_tick, this);
}

ProgressTicks::~ProgressTicks() { sqlite3_progress_handler(doc_.handle(), 0, nullptr, nullptr); }

// Never asks SQLite to stop: the work it watches always runs to its end.
int ProgressTicks::on_tick(void* raw) {
  auto& self = *static_cast<ProgressTicks*>(raw);
  self.steps_ += steps_per_tick;
  self.tick_(self.steps_);
  return 0;
}

// The steps the integrity check takes per page of a tree: 504 to 517 on
// imported trees from the 4,683 persons of a real one to 100,000. The
// foreign-key check runs in one step and is silent.
constexpr double check_steps_per_page = 510;

std::expected<void, StoreError> check_integrity(TreeDocument& doc, const CheckProgress& progress) {
  std::optional<ProgressTicks> ticks;
  if (progress) {
    const double pages =
        static_cast<double>(std::max<std::int64_t>(1, query_count(doc, "PRAGMA page_count").value_or(1)));
    ticks.emplace(doc, [&progress, expected = pages * check_steps_per_page](std::uint64_t steps) {
      progress(std::min(0.99, static_cast<double>(steps) / expected));
    });
  }
  auto report = query_first_row(doc, "PRAGMA integrity_check", [](const Row& row) { return row.get_text(0); });
  if (!report) return std::unexpected(report.error());
  // A page the disk failed to give is no damage of the tree: the failure is
  // the disk's, and the tree must not be called corrupt for it.
  if (auto failure = unread_page_failure(*report))
    return std::unexpected(StoreError::sqlite(*failure, sqlite3_errstr(*failure)));
  if (*report != "ok") {
    const std::string first_line = report->substr(0, report->find('\n'));
    return std::unexpected(StoreError::message(fmt::format("SQLite integrity check failed: {}", first_line)));
  }
  auto violations = query_count(doc, "SELECT COUNT(*) FROM pragma_foreign_key_check");
  if (!violations) return std::unexpected(violations.error());
  if (*violations != 0) {
    return std::unexpected(
        StoreError::message(fmt::format("SQLite foreign key check failed: {} violations", *violations)));
  }
  if (progress) progress(1.0);
  return {};
}

std::expected<void, StoreError> check_tree_file(const std::string& given, int kept_descriptor,
                                                const CheckProgress& progress) {
  const std::string path = tree_file_name(given);
  // Asked before SQLite opens it: opening a FIFO would wait for a writer.
  if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode))
      return std::unexpected(StoreError::message(fmt::format("'{}' is a folder, not a file", given)));
    return std::unexpected(StoreError::message(fmt::format("cannot open '{}': not a regular file", given)));
  }
  auto recognised = read_application_id(path);
  if (!recognised && is_stray_journal(recognised.error())) {
    // A rollback journal left beside the file, which only a read-write
    // connection may roll back (or, when it is no journal at all, throw
    // away). The tree's own open would do that first; the check lets SQLite
    // do just that, on a connection that runs nothing of the file, and then
    // looks at what the recovery left.
    if (auto recovering = TreeDocument::open_raw(path, OpenMode::ReadWriteCreate, checking_only); recovering)
      (void)query_count(*recovering, "PRAGMA application_id");
    recognised = read_application_id(path);
  }
  if (!recognised) return std::unexpected(recognised.error());
  if (!*recognised) {
    if (!TreeDocument::open_raw(path, OpenMode::ReadOnly, checking_only)) {
      return std::unexpected(StoreError::message(fmt::format("cannot open '{}': not a valid SQLite database", path)));
    }
    return std::unexpected(StoreError::message(not_a_tree_text(path)));
  }
  auto version = read_user_version(path);
  if (!version) return std::unexpected(version.error());
  auto doc = TreeDocument::open_raw(path, OpenMode::ReadOnly, checking_only);
  if (!doc) return std::unexpected(doc.error());
  if (*version > schema_version) {
    // A later schema of an earlier build of this program is taken back on
    // the first read-write open; any other is a newer program's.
    auto ours = is_own_later_schema(*doc, *version);
    if (!ours || !*ours) return std::unexpected(StoreError::message(newer_version_text(path, *version)));
  }
  prepare_whole_file_read(*doc, path, kept_descriptor);
  return check_integrity(*doc, progress);
}

namespace {

// Whether the user may write `path`: by its mode bits, which root is held
// to as well (a file someone made read-only stays so), and by the system's
// own answer (a read-only mount, another owner).
bool may_write(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// An open writes the tree, and SQLite keeps its "-wal" and "-shm" beside
// it, so a tree that cannot be written, or whose folder cannot, is refused
// before anything touches it. A path that names nothing is left to
// check_tree_file.
[[nodiscard]] std::expected<void, StoreError> check_tree_writable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (!may_write(path))
    return std::unexpected(StoreError::message(fmt::format(
        "The tree file {} is read-only, so it cannot be opened. Make it writable, or copy it to a folder you can "
        "write to and open the copy.",
        path)));
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (!may_write(folder))
    return std::unexpected(StoreError::message(fmt::format(
        "The folder of the tree file {} is read-only, so the tree cannot be opened there: its working files are "
        "kept beside it. Copy the tree to a folder you can write to and open the copy.",
        path)));
  return {};
}

}  // namespace

std::string newer_version_text(std::string_view path, std::int64_t version) {
  return fmt::format("'{}' was created by a newer version of Quorvel (schema version {} > {}). Please update Quorvel.",
                     path, version, schema_version);
}

std::expected<TreeDocument, StoreError> open_tree_file(const std::string& path, OpenOptions options) {
  if (auto writable = check_tree_writable(path); !writable) return std::unexpected(writable.error());
  if (auto checked = check_tree_file(path, options.kept_descriptor); !checked) return std::unexpected(checked.error());
  auto doc = open_connection(tree_file_name(path), options);
  if (!doc) return doc;
  if (auto stamped = stamp_app_version(*doc); !stamped) return std::unexpected(stamped.error());
  return doc;
}

std::expected<std::optional<std::string>, StoreError> tree_file_path(TreeDocument& doc) {
  auto file = query_first_row(doc, "SELECT file FROM pragma_database_list WHERE name='main'",
                              [](const Row& row) { return row.get_text(0); });
  if (!file) return std::unexpected(file.error());
  if (file->empty()) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(*file));
}

std::string now_timestamp() {
  if (auto doc = TreeDocument::open_raw(":memory:", OpenMode::ReadWriteCreate)) {
    auto text = query_first_row(*doc, "SELECT strftime('%Y-%m-%dT%H:%M:%S','now')",
                                [](const Row& row) { return row.get_text(0); });
    if (text) return *text;
    return {};
  }
  // Without an in-memory database the system clock gives the same text.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  return buffer;
}

std::expected<void, StoreError> checkpoint_wal(TreeDocument& doc) {
  auto busy = query_first_row(doc, "PRAGMA wal_checkpoint(TRUNCATE)", [](const Row& row) { return row.get_i64(0); });
  if (!busy) return std::unexpected(busy.error());
  if (*busy != 0) {
    return std::unexpected(
        StoreError::message("WAL checkpoint is blocked by another connection; close other readers and retry"));
  }
  return {};
}

std::expected<void, StoreError> checkpoint_and_close(TreeDocument doc) {
  auto result = checkpoint_wal(doc);
  doc.close();
  return result;
}

}  // namespace qvl::store
