// The ledger of a tree's writes of names and the hooks that keep it.
#include "db/name_writes.hpp"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Gives a tree's names a key that stays equal only while nothing that may touch them is counted.
// Connections of this process to one file share a ledger; a hooked watch raises its counts when
// its transaction first touches a name and again at commit or rollback, and commits from elsewhere
// are noticed by a moved data version. A snapshot compares the ledger before and after reading
// that version and yields a key only if no name write was under way or came between. The ledger's
// state is used under its mutex; the registry has a separate one.
class NameLedger {
 public:
  struct State {
    std::uint64_t changes = 0;
    int under_way = 0;
  };

  explicit NameLedger(std::uint64_t number) : number_(number) {}

  std::uint64_t number() const { return number_; }

  std::mutex mutex;
  State state;                //!< guarded by `mutex`
  std::uint64_t commits = 0;  //!< reported commits; guarded by `mutex`

 private:
  std::uint64_t number_;
};

namespace {

// SQLite checkpoints the log once a commit leaves this many frames in it;
// a connection's own log hook takes the place of that default.
constexpr int checkpoint_frames = 1000;

constexpr std::string_view kept_person_details = "gedcom-extra:person:";

// The registry holds weak pointers, so a ledger lasts as long as some watch on its file. Numbers
// are not reused: if a file's ledger dies and a new one starts its changes at 0, the new number
// keeps its keys apart from the old.
std::shared_ptr<NameLedger> ledger_of(sqlite3* db) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<NameLedger>> registry;
  static std::uint64_t last_number = 0;
  const char* file = sqlite3_db_filename(db, "main");
  std::lock_guard lock(registry_mutex);
  // A tree held in memory has this connection alone.
  if (file == nullptr || *file == '\0') return std::make_shared<NameLedger>(++last_number);
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<NameLedger>& slot = registry[file];
  if (auto shared = slot.lock()) return shared;
  auto made = std::make_shared<NameLedger>(++last_number);
  slot = made;
  return made;
}

[[nodiscard]] std::expected<std::int64_t, StoreError> read_data_version(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr);
  std::optional<std::int64_t> version;
  if (rc == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  if (!version) return std::unexpected(StoreError::sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
  return *version;
}

bool same_value(sqlite3_value* a, sqlite3_value* b) {
  const int type = sqlite3_value_type(a);
  if (type != sqlite3_value_type(b)) return false;
  switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
      const void* bytes_a =
          type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
      const void* bytes_b =
          type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
      // Asked after the text call, which may convert the value's encoding and so its length; the
      // size then fits the bytes compared.
      const int size = sqlite3_value_bytes(a);
      return size == sqlite3_value_bytes(b) && (size == 0 || std::memcmp(bytes_a, bytes_b, size) == 0);
    }
  }
}

// Whether an update changed one of the columns: a value that cannot be
// read counts as changed.
bool changes_a_column(sqlite3* db, std::initializer_list<int> columns) {
  const int count = sqlite3_preupdate_count(db);
  for (int column : columns) {
    if (column >= count) return true;
    sqlite3_value* before = nullptr;
    sqlite3_value* after = nullptr;
    if (sqlite3_preupdate_old(db, column, &before) != SQLITE_OK ||
        sqlite3_preupdate_new(db, column, &after) != SQLITE_OK)
      return true;
    if (!same_value(before, after)) return true;
  }
  return false;
}

bool names_kept_details(sqlite3* db, bool old_row) {
  sqlite3_value* name = nullptr;
  // An unreadable name counts as one of these, so that doubt leads to a counted write and not to a
  // stale key.
  if ((old_row ? sqlite3_preupdate_old(db, 0, &name) : sqlite3_preupdate_new(db, 0, &name)) != SQLITE_OK) return true;
  if (sqlite3_value_type(name) != SQLITE_TEXT) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(name));
  return std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(name))).starts_with(kept_person_details);
}

// Whether a row change is one of a person or a name that the family-name
// order is made of.
bool is_name_write(sqlite3* db, int op, std::string_view table, std::int64_t old_key, std::int64_t new_key) {
  const bool update = op == SQLITE_UPDATE;
  // Column numbers start at 0 in table order, so a change to the table's columns must be carried
  // over here. A changed row key counts even when the listed columns stay equal.
  if (table == "person") return !update || old_key != new_key || changes_a_column(db, {2});
  if (table == "person_name") return !update || old_key != new_key || changes_a_column(db, {1, 3, 4, 8});
  if (table == "setting") {
    if (!update) return names_kept_details(db, op == SQLITE_DELETE);
    // Both sides are tested, since an update may rename a setting into or out of the prefix.
    return (names_kept_details(db, true) || names_kept_details(db, false)) && changes_a_column(db, {0, 1});
  }
  return false;
}

NameWatch* watch_of(TreeDocument& doc) {
  if (doc.name_watch() == nullptr) doc.set_name_watch(std::make_unique<NameWatch>(doc.handle(), false));
  return doc.name_watch();
}

}  // namespace

NameWatch::NameWatch(sqlite3* db, bool hooked) : db_(db), ledger_(ledger_of(db)), hooked_(hooked) {
  if (!hooked_) return;
  sqlite3_preupdate_hook(db_, &NameWatch::on_preupdate, this);
  sqlite3_rollback_hook(db_, &NameWatch::on_rollback, this);
  sqlite3_wal_hook(db_, &NameWatch::on_wal_commit, this);
}

NameWatch::~NameWatch() {
  if (hooked_) {
    sqlite3_preupdate_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    // Puts SQLite's own checkpointing back, which also replaces the log hook that points at this
    // object.
    sqlite3_wal_autocheckpoint(db_, checkpoint_frames);
  }
  // Without this, a write cut short would leave under_way raised for the other watches of the
  // ledger, and they would get no keys.
  end_name_write();
}

void NameWatch::begin_name_write() {
  // One transaction counts once, however many name rows it changes.
  if (writing_) return;
  writing_ = true;
  std::lock_guard lock(ledger_->mutex);
  ++ledger_->state.under_way;
  ++ledger_->state.changes;
}

void NameWatch::end_name_write() {
  if (!writing_) return;
  writing_ = false;
  std::lock_guard lock(ledger_->mutex);
  --ledger_->state.under_way;
  // A rollback counts as well, so it costs a new key though no name changed.
  ++ledger_->state.changes;
}

void NameWatch::settle() {
  if (writing_ && sqlite3_txn_state(db_, "main") != SQLITE_TXN_WRITE) end_name_write();
}

bool NameWatch::observe(std::int64_t data_version) {
  // The caller holds the ledger's mutex.
  const bool moved = !seen_version_ || *seen_version_ != data_version;
  // A connection's own commits leave its data version alone. An unhooked watch takes a move for a
  // reported commit if the ledger's commits rose: from version 3 at 5 commits, version 4 at 5
  // commits is foreign, at 6 it is not. A hooked watch counts each move, and a first reading
  // counts for both.
  const bool foreign = moved && (!seen_version_ || hooked_ || ledger_->commits == seen_commits_);
  if (foreign) ++ledger_->state.changes;
  seen_version_ = data_version;
  seen_commits_ = ledger_->commits;
  return foreign;
}

std::expected<std::optional<NamesKey>, StoreError> NameWatch::begin_snapshot() {
  NameLedger::State before;
  {
    std::lock_guard lock(ledger_->mutex);
    before = ledger_->state;
  }
  auto version = read_data_version(db_);
  if (!version) return std::unexpected(version.error());
  std::lock_guard lock(ledger_->mutex);
  const bool counted_foreign = observe(*version);
  const NameLedger::State& after = ledger_->state;
  kept_.reset();
  // This watch may itself have added one in observe: 8 before and 9 after is then unchanged, while
  // 10 shows another change during the reading.
  if (before.under_way != 0 || after.under_way != 0 || after.changes != before.changes + (counted_foreign ? 1 : 0))
    return std::nullopt;
  kept_ = Kept{NamesKey{ledger_->number(), after.changes}, *version};
  return kept_->key;
}

// Starts nothing new: it confirms the key of the snapshot begun earlier, and gives none once the
// ledger has moved on, even though the rows seen by an open read transaction stay the same.
std::expected<std::optional<NamesKey>, StoreError> NameWatch::kept_snapshot_key() {
  if (!kept_) return std::nullopt;
  auto version = read_data_version(db_);
  if (!version) return std::unexpected(version.error());
  std::lock_guard lock(ledger_->mutex);
  const NameLedger::State& now = ledger_->state;
  if (*version != kept_->data_version || now.under_way != 0 || now.changes != kept_->key.changes) return std::nullopt;
  return kept_->key;
}

int NameWatch::on_wal_commit(void* self, sqlite3* db, const char* schema, int frames) {
  auto* watch = static_cast<NameWatch*>(self);
  watch->end_name_write();
  {
    std::lock_guard lock(watch->ledger_->mutex);
    ++watch->ledger_->commits;
  }
  // Other connections' commits since this one's last transaction.
  if (auto version = read_data_version(db)) {
    std::lock_guard lock(watch->ledger_->mutex);
    watch->observe(*version);
  }
  // The log hook displaced SQLite's automatic checkpoint, so it is done here; its result is
  // dropped, as an error returned from the hook would show up as a failure of a commit already
  // made.
  if (frames >= checkpoint_frames) sqlite3_wal_checkpoint(db, schema);
  return SQLITE_OK;
}

void NameWatch::on_rollback(void* self) { static_cast<NameWatch*>(self)->end_name_write(); }

void NameWatch::on_preupdate(void* self, sqlite3* db, int op, const char* schema, const char* table, long long old_key,
                             long long new_key) {
  auto* watch = static_cast<NameWatch*>(self);
  if (watch->writing_ || schema == nullptr || table == nullptr || std::strcmp(schema, "main") != 0) return;
  if (is_name_write(db, op, table, old_key, new_key)) watch->begin_name_write();
}

std::expected<void, StoreError> watch_name_writes(TreeDocument& doc) {
  doc.set_name_watch(std::make_unique<NameWatch>(doc.handle(), true));
  // Only its count of the first reading counts here.
  auto first = doc.name_watch()->begin_snapshot();
  if (!first) return std::unexpected(first.error());
  return {};
}

std::expected<std::optional<NamesKey>, StoreError> names_key(TreeDocument& doc) {
  sqlite3* db = doc.handle();
  NameWatch* watch = watch_of(doc);
  watch->settle();
  // A writable connection without hooks could change names uncounted, so it gets no key.
  if (!watch->hooked() && sqlite3_db_readonly(db, "main") != 1) return std::nullopt;
  switch (sqlite3_txn_state(db, "main")) {
    case SQLITE_TXN_NONE: return watch->begin_snapshot();
    case SQLITE_TXN_READ: return watch->kept_snapshot_key();
    default: return std::nullopt;
  }
}

std::expected<void, StoreError> begin_keyed_snapshot(TreeDocument& doc) {
  auto key = watch_of(doc)->begin_snapshot();
  if (!key) return std::unexpected(key.error());
  return {};
}

void end_keyed_snapshot(TreeDocument& doc) {
  // Makes no watch where there is none, as no key is kept then.
  if (NameWatch* watch = doc.name_watch()) watch->forget_snapshot_key();
}

}  // namespace qvl::store
