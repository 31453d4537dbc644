// Statement, parameter and row handling over SQLite's C interface, with the
// access layer's error texts.
#include "qvl/store/db/sqlite.hpp"

#include <sqlite3.h>

#include <cassert>
#include <limits>
#include <type_traits>
#include <variant>

#include "qvl/core/unicode.hpp"

namespace qvl::store {

namespace {

StorageClass storage_class_of(int sqlite_type) {
  switch (sqlite_type) {
    case SQLITE_INTEGER: return StorageClass::Integer;
    case SQLITE_FLOAT: return StorageClass::Real;
    case SQLITE_TEXT: return StorageClass::Text;
    case SQLITE_BLOB: return StorageClass::Blob;
    default: return StorageClass::Null;
  }
}

StoreError column_index_error(int index) {
  SqlError e;
  e.kind = SqlError::Kind::InvalidColumnIndex;
  e.index = index;
  return StoreError::sql(std::move(e));
}

// Whether the rest of a statement text holds anything but blanks and comments.
bool has_more_sql(const char* tail, const char* end) {
  while (tail < end) {
    char c = *tail;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ';') {
      ++tail;
    } else if (c == '-' && tail + 1 < end && tail[1] == '-') {
      while (tail < end && *tail != '\n') ++tail;
    } else if (c == '/' && tail + 1 < end && tail[1] == '*') {
      tail += 2;
      while (tail + 1 < end && !(tail[0] == '*' && tail[1] == '/')) ++tail;
      tail += 2;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

StoreError sqlite_error(sqlite3* db, int rc) {
  SqlError e;
  e.kind = SqlError::Kind::SqliteFailure;
  e.code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  // The connection's code can lag behind a result it did not record.
  if ((e.code & 0xFF) != (rc & 0xFF)) e.code = rc;
  if (db != nullptr) {
    e.message = sqlite3_errmsg(db);
    e.has_message = true;
    // Some layers (a virtual table's constructor) put their own words over
    // a disk failure; the user must still learn that the disk failed.
    const int primary = e.code & 0xFF;
    const std::string_view cause = sqlite3_errstr(primary);
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && e.message.find(cause) == std::string::npos)
      e.message += " (" + std::string(cause) + ")";
  }
  return StoreError::sql(std::move(e));
}

// ---- Row -------------------------------------------------------------------

int Row::column_count() const { return sqlite3_column_count(stmt_); }

std::string Row::column_name(int index) const {
  const char* name = (index >= 0 && index < column_count()) ? sqlite3_column_name(stmt_, index) : nullptr;
  return name != nullptr ? name : "";
}

std::expected<int, StoreError> Row::column_index(std::string_view name) const {
  const int n = column_count();
  for (int i = 0; i < n; ++i) {
    const char* column = sqlite3_column_name(stmt_, i);
    if (column != nullptr && core::ascii_iequals(column, name)) return i;
  }
  SqlError e;
  e.kind = SqlError::Kind::InvalidColumnName;
  e.name = std::string(name);
  return std::unexpected(StoreError::sql(std::move(e)));
}

std::expected<StorageClass, StoreError> Row::checked(int index) const {
  if (index < 0 || index >= column_count()) return std::unexpected(column_index_error(index));
  return storage_class_of(sqlite3_column_type(stmt_, index));
}

std::expected<StorageClass, StoreError> Row::type(int index) const { return checked(index); }

StoreError Row::wrong_type(int index, StorageClass type) const {
  SqlError e;
  e.kind = SqlError::Kind::InvalidColumnType;
  e.index = index;
  e.name = column_name(index);
  e.type = type;
  return StoreError::sql(std::move(e));
}

// The reads that run for every row of a tree-wide pass take the column's
// value once and read it with the value calls: each column call locks the
// connection and checks its state again. A value stays valid until the
// statement steps, as a column read does; a connection is used from one
// thread at a time.
std::expected<std::int64_t, StoreError> Row::get_i64(int index) const {
  if (index >= 0 && index < column_count()) {
    sqlite3_value* value = sqlite3_column_value(stmt_, index);
    if (sqlite3_value_type(value) == SQLITE_INTEGER) return static_cast<std::int64_t>(sqlite3_value_int64(value));
  }
  // Only a failed read comes here.
  auto type = checked(index);
  if (!type) return std::unexpected(type.error());
  if (*type != StorageClass::Integer) return std::unexpected(wrong_type(index, *type));
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

std::expected<std::int32_t, StoreError> Row::get_i32(int index) const {
  auto value = get_i64(index);
  if (!value) return std::unexpected(value.error());
  if (*value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max()) {
    SqlError e;
    e.kind = SqlError::Kind::IntegralValueOutOfRange;
    e.index = index;
    e.value = *value;
    return std::unexpected(StoreError::sql(std::move(e)));
  }
  return static_cast<std::int32_t>(*value);
}

std::expected<bool, StoreError> Row::get_bool(int index) const {
  auto value = get_i64(index);
  if (!value) return std::unexpected(value.error());
  return *value != 0;
}

std::expected<double, StoreError> Row::get_f64(int index) const {
  auto type = checked(index);
  if (!type) return std::unexpected(type.error());
  if (*type == StorageClass::Real) return sqlite3_column_double(stmt_, index);
  if (*type == StorageClass::Integer) return static_cast<double>(sqlite3_column_int64(stmt_, index));
  return std::unexpected(wrong_type(index, *type));
}

std::expected<std::string, StoreError> Row::get_text(int index) const {
  // The text is read through the column's value, as for the optional view;
  // NULL and every failed read take the checked view, which reports them.
  if (auto text = get_optional_text_view(index); text && *text) return std::string(**text);
  auto text = get_text_view(index);
  if (!text) return std::unexpected(text.error());
  return std::string(*text);
}

std::expected<std::string_view, StoreError> Row::get_text_view(int index) const {
  auto type = checked(index);
  if (!type) return std::unexpected(type.error());
  return text_view_of(index, *type);
}

std::expected<std::string_view, StoreError> Row::text_view_of(int index, StorageClass type) const {
  if (type != StorageClass::Text) return std::unexpected(wrong_type(index, type));
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  std::string_view text(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
  if (!core::is_valid_utf8(text)) {
    SqlError e;
    e.kind = SqlError::Kind::FromSqlConversionFailure;
    e.index = index;
    e.type = StorageClass::Text;
    e.message = "invalid utf-8 sequence";
    return std::unexpected(StoreError::sql(std::move(e)));
  }
  return text;
}

std::expected<Blob, StoreError> Row::get_blob(int index) const {
  auto type = checked(index);
  if (!type) return std::unexpected(type.error());
  if (*type != StorageClass::Blob && *type != StorageClass::Text) return std::unexpected(wrong_type(index, *type));
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index));
  return bytes != nullptr ? Blob(bytes, bytes + size) : Blob{};
}

namespace {

// The optional form of a reader: NULL gives absent, anything else the reader.
template <class T, class Reader>
[[nodiscard]] std::expected<std::optional<T>, StoreError> optional_of(const Row& row, int index, Reader read) {
  auto type = row.type(index);
  if (!type) return std::unexpected(type.error());
  if (*type == StorageClass::Null) return std::optional<T>{};
  auto value = read(index);
  if (!value) return std::unexpected(value.error());
  return std::optional<T>(std::move(*value));
}

}  // namespace

std::expected<std::optional<std::int64_t>, StoreError> Row::get_optional_i64(int index) const {
  // The column's type is asked once, as for text views.
  if (index >= 0 && index < column_count()) {
    sqlite3_value* value = sqlite3_column_value(stmt_, index);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return std::optional<std::int64_t>{};
    if (type == SQLITE_INTEGER) return std::optional<std::int64_t>(sqlite3_value_int64(value));
  }
  // Only a failed read comes here.
  return optional_of<std::int64_t>(*this, index, [this](int i) { return get_i64(i); });
}
std::expected<std::optional<std::int32_t>, StoreError> Row::get_optional_i32(int index) const {
  return optional_of<std::int32_t>(*this, index, [this](int i) { return get_i32(i); });
}
std::expected<std::optional<bool>, StoreError> Row::get_optional_bool(int index) const {
  return optional_of<bool>(*this, index, [this](int i) { return get_bool(i); });
}
std::expected<std::optional<double>, StoreError> Row::get_optional_f64(int index) const {
  return optional_of<double>(*this, index, [this](int i) { return get_f64(i); });
}
std::expected<std::optional<std::string>, StoreError> Row::get_optional_text(int index) const {
  auto text = get_optional_text_view(index);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<std::string>{};
  return std::optional<std::string>(std::string(**text));
}

std::expected<std::optional<std::string_view>, StoreError> Row::get_optional_text_view(int index) const {
  // The column's type is asked once and the text read in place: this read
  // runs for every row of a tree-wide pass.
  if (index >= 0 && index < column_count()) {
    sqlite3_value* value = sqlite3_column_value(stmt_, index);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return std::optional<std::string_view>{};
    // No text (SQLite out of memory) takes the column calls below, which
    // report it.
    const auto* bytes = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(value)) : nullptr;
    if (bytes != nullptr) {
      std::string_view text(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      if (core::is_valid_utf8(text)) return std::optional<std::string_view>(text);
    }
  }
  // Only a failed read comes here.
  auto type = checked(index);
  if (!type) return std::unexpected(type.error());
  if (*type == StorageClass::Null) return std::optional<std::string_view>{};
  auto text = text_view_of(index, *type);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string_view>(*text);
}

#define QVL_BY_NAME(type, reader)                                            \
  std::expected<type, StoreError> Row::reader(std::string_view name) const { \
    auto index = column_index(name);                                         \
    if (!index) return std::unexpected(index.error());                       \
    return reader(*index);                                                   \
  }
QVL_BY_NAME(std::int64_t, get_i64)
QVL_BY_NAME(std::int32_t, get_i32)
QVL_BY_NAME(bool, get_bool)
QVL_BY_NAME(double, get_f64)
QVL_BY_NAME(std::string, get_text)
QVL_BY_NAME(std::optional<std::int64_t>, get_optional_i64)
QVL_BY_NAME(std::optional<std::int32_t>, get_optional_i32)
QVL_BY_NAME(std::optional<bool>, get_optional_bool)
QVL_BY_NAME(std::optional<double>, get_optional_f64)
QVL_BY_NAME(std::optional<std::string>, get_optional_text)
#undef QVL_BY_NAME

// ---- Statement -------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_)) {
  other.db_ = nullptr;
  other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    sql_ = std::move(other.sql_);
    other.db_ = nullptr;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

std::expected<Statement, StoreError> Statement::compile(sqlite3* db, std::string_view sql) {
  if (db == nullptr) return std::unexpected(StoreError::sqlite(SQLITE_MISUSE, "connection is closed"));
  if (sql.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(StoreError::sqlite(SQLITE_TOOBIG, "string or blob too big"));
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    const int offset = sqlite3_error_offset(db);
    if (rc == SQLITE_ERROR && offset >= 0) {
      SqlError e;
      e.kind = SqlError::Kind::SqlInputError;
      e.code = sqlite3_extended_errcode(db);
      e.message = sqlite3_errmsg(db);
      e.sql = std::string(sql);
      e.offset = offset;
      return std::unexpected(StoreError::sql(std::move(e)));
    }
    return std::unexpected(sqlite_error(db, rc));
  }
  if (tail != nullptr && has_more_sql(tail, sql.data() + sql.size())) {
    sqlite3_finalize(stmt);
    SqlError e;
    e.kind = SqlError::Kind::MultipleStatement;
    return std::unexpected(StoreError::sql(std::move(e)));
  }
  return Statement(db, stmt, std::string(sql));
}

int Statement::parameter_count() const { return stmt_ != nullptr ? sqlite3_bind_parameter_count(stmt_) : 0; }

int Statement::column_count() const { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

StoreError Statement::last_error(int rc) const { return sqlite_error(db_, rc); }

std::expected<void, StoreError> Statement::bind_at(int index, const SqlParam& param) {
  return bind_one(index, param, Binding::Copied);
}

namespace {

// bind_value's answer for a text or blob SQLite cannot take (its length is an
// int); SQLite's own result codes are never negative.
constexpr int refused_too_big = -1;

// A copy costs SQLite a malloc and a free per text; a borrowed value costs
// nothing but must outlive the bindings (see bind_all_borrowed).
sqlite3_destructor_type destructor_for(bool borrowed) { return borrowed ? SQLITE_STATIC : SQLITE_TRANSIENT; }

// The kinds of SqlParam::Value by their place in the variant.
static_assert(std::is_same_v<std::variant_alternative_t<0, SqlParam::Value>, std::monostate>);
static_assert(std::is_same_v<std::variant_alternative_t<1, SqlParam::Value>, std::int64_t>);
static_assert(std::is_same_v<std::variant_alternative_t<2, SqlParam::Value>, double>);
static_assert(std::is_same_v<std::variant_alternative_t<3, SqlParam::Value>, std::string_view>);
static_assert(std::is_same_v<std::variant_alternative_t<4, SqlParam::Value>, std::span<const std::uint8_t>>);

// Binds one value to parameter `index` of a compiled statement: SQLite's
// result code, or refused_too_big. It runs for every parameter of the group
// inserts (thousands a statement), so it dispatches on the kind once and
// calls SQLite directly.
int bind_value(sqlite3_stmt* stmt, int index, const SqlParam::Value& value, sqlite3_destructor_type keep) {
  constexpr std::size_t too_big = std::size_t{1} << 31;
  switch (value.index()) {
    case 1: return sqlite3_bind_int64(stmt, index, *std::get_if<std::int64_t>(&value));
    case 2: return sqlite3_bind_double(stmt, index, *std::get_if<double>(&value));
    case 3: {
      const std::string_view text = *std::get_if<std::string_view>(&value);
      if (text.size() >= too_big) return refused_too_big;
      return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), keep);
    }
    case 4: {
      const std::span<const std::uint8_t> bytes = *std::get_if<std::span<const std::uint8_t>>(&value);
      if (bytes.size() >= too_big) return refused_too_big;
      return sqlite3_bind_blob(stmt, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                               static_cast<int>(bytes.size()), keep);
    }
    default: return sqlite3_bind_null(stmt, index);
  }
}

}  // namespace

std::expected<void, StoreError> Statement::bound_or_error(int rc) const {
  if (rc == SQLITE_OK) return {};
  if (rc == refused_too_big) return std::unexpected(StoreError::sqlite(SQLITE_TOOBIG, "string or blob too big"));
  return std::unexpected(last_error(rc));
}

std::expected<void, StoreError> Statement::bind_one(int index, const SqlParam& param, Binding binding) {
  if (stmt_ == nullptr) return std::unexpected(StoreError::sqlite(SQLITE_RANGE, "column index out of range"));
  return bound_or_error(bind_value(stmt_, index, param.value(), destructor_for(binding == Binding::Borrowed)));
}

std::expected<void, StoreError> Statement::bind_all(std::span<const SqlParam> params) {
  return bind_each(params, Binding::Copied);
}

std::expected<void, StoreError> Statement::bind_all_borrowed(std::span<const SqlParam> params) {
  return bind_each(params, Binding::Borrowed);
}

std::expected<void, StoreError> Statement::bind_each(std::span<const SqlParam> params, Binding binding) {
  const int needed = parameter_count();
  if (params.size() != static_cast<std::size_t>(needed)) {
    SqlError e;
    e.kind = SqlError::Kind::InvalidParameterCount;
    e.index = static_cast<std::int64_t>(params.size());
    e.needed = needed;
    return std::unexpected(StoreError::sql(std::move(e)));
  }
  // With the count right, a missing statement (empty text) has nothing to bind.
  const sqlite3_destructor_type keep = destructor_for(binding == Binding::Borrowed);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int rc = bind_value(stmt_, static_cast<int>(i + 1), params[i].value(), keep);
    if (rc != SQLITE_OK) return bound_or_error(rc);
  }
  return {};
}

std::expected<bool, StoreError> Statement::step() {
  if (stmt_ == nullptr) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(last_error(rc));
}

std::expected<void, StoreError> Statement::reset() {
  if (stmt_ == nullptr) return {};
  const int rc = sqlite3_reset(stmt_);
  if (rc != SQLITE_OK) return std::unexpected(last_error(rc));
  return {};
}

void Statement::clear_bindings() {
  if (stmt_ != nullptr) sqlite3_clear_bindings(stmt_);
}

}  // namespace qvl::store
