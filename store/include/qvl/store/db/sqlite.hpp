// The thin RAII layer over SQLite's C interface that the whole store uses:
// a compiled Statement (finalized on destruction), the parameters it binds
// and the Row accessors that read a result row. Reads convert by fixed kinds
// and never turn text into numbers or numbers into text; every failure is an
// SqlError carrying the access layer's exact text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvl/store/db/store_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace qvl::store {

//! Raw bytes bound or read as a BLOB.
using Blob = std::vector<std::uint8_t>;

//! One bound parameter. It does not own text or bytes: the statement copies
//! them when it binds (bind_all_borrowed excepted), so a SqlParam must not
//! outlive its source. A temporary string is fine as an argument of the
//! binding call itself, never in an array or variable that is bound later.
class SqlParam {
 public:
  SqlParam() = default;        //!< NULL
  SqlParam(std::nullopt_t) {}  //!< NULL
  SqlParam(std::int64_t v) : value_(v) {}
  SqlParam(int v) : value_(static_cast<std::int64_t>(v)) {}
  SqlParam(unsigned v) : value_(static_cast<std::int64_t>(v)) {}
  SqlParam(bool v) : value_(static_cast<std::int64_t>(v ? 1 : 0)) {}
  SqlParam(double v) : value_(v) {}
  SqlParam(std::string_view v) : value_(v) {}
  SqlParam(const char* v) : value_(std::string_view(v)) {}
  SqlParam(const std::string& v) : value_(std::string_view(v)) {}
  SqlParam(std::span<const std::uint8_t> v) : value_(v) {}
  SqlParam(const Blob& v) : value_(std::span<const std::uint8_t>(v)) {}
  template <class T>
  SqlParam(const std::optional<T>& v) {
    if (v) *this = SqlParam(*v);
  }

  using Value = std::variant<std::monostate, std::int64_t, double, std::string_view, std::span<const std::uint8_t>>;
  const Value& value() const { return value_; }

 private:
  Value value_;
};

//! The current result row of a stepped Statement. Valid until the statement
//! is stepped again, reset or destroyed. Column reads are by index or by
//! result-column name; a failing read is an SqlError.
class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  int column_count() const;
  //! Name of result column `index` (empty when out of range).
  std::string column_name(int index) const;
  //! Index of the result column called `name`; "Invalid column name: {}".
  [[nodiscard]] std::expected<int, StoreError> column_index(std::string_view name) const;
  //! Storage class of column `index`; "Invalid column index: {}".
  [[nodiscard]] std::expected<StorageClass, StoreError> type(int index) const;

  //! INTEGER only; other classes give "Invalid column type …".
  [[nodiscard]] std::expected<std::int64_t, StoreError> get_i64(int index) const;
  //! INTEGER in the 32-bit range; "Integer {} out of range at index {}" else.
  [[nodiscard]] std::expected<std::int32_t, StoreError> get_i32(int index) const;
  //! INTEGER read as a flag: true when not 0.
  [[nodiscard]] std::expected<bool, StoreError> get_bool(int index) const;
  //! REAL, or INTEGER widened to a real.
  [[nodiscard]] std::expected<double, StoreError> get_f64(int index) const;
  //! TEXT that is valid UTF-8 (a conversion error otherwise).
  [[nodiscard]] std::expected<std::string, StoreError> get_text(int index) const;
  //! BLOB, or TEXT taken as its bytes.
  [[nodiscard]] std::expected<Blob, StoreError> get_blob(int index) const;
  //! The optional forms: NULL gives absent, otherwise as above.
  [[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> get_optional_i64(int index) const;
  [[nodiscard]] std::expected<std::optional<std::int32_t>, StoreError> get_optional_i32(int index) const;
  [[nodiscard]] std::expected<std::optional<bool>, StoreError> get_optional_bool(int index) const;
  [[nodiscard]] std::expected<std::optional<double>, StoreError> get_optional_f64(int index) const;
  [[nodiscard]] std::expected<std::optional<std::string>, StoreError> get_optional_text(int index) const;

  //! TEXT that is valid UTF-8, as a view of SQLite's own copy: no string is
  //! made. The view is valid until the row's statement is stepped again,
  //! reset or destroyed. Failures as get_text.
  [[nodiscard]] std::expected<std::string_view, StoreError> get_text_view(int index) const;
  //! The optional form of get_text_view: NULL gives absent.
  [[nodiscard]] std::expected<std::optional<std::string_view>, StoreError> get_optional_text_view(int index) const;

  //! The same reads by result-column name.
  [[nodiscard]] std::expected<std::int64_t, StoreError> get_i64(std::string_view name) const;
  [[nodiscard]] std::expected<std::int32_t, StoreError> get_i32(std::string_view name) const;
  [[nodiscard]] std::expected<bool, StoreError> get_bool(std::string_view name) const;
  [[nodiscard]] std::expected<double, StoreError> get_f64(std::string_view name) const;
  [[nodiscard]] std::expected<std::string, StoreError> get_text(std::string_view name) const;
  [[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> get_optional_i64(std::string_view name) const;
  [[nodiscard]] std::expected<std::optional<std::int32_t>, StoreError> get_optional_i32(std::string_view name) const;
  [[nodiscard]] std::expected<std::optional<bool>, StoreError> get_optional_bool(std::string_view name) const;
  [[nodiscard]] std::expected<std::optional<double>, StoreError> get_optional_f64(std::string_view name) const;
  [[nodiscard]] std::expected<std::optional<std::string>, StoreError> get_optional_text(std::string_view name) const;

  //! Raw handle for readers that need SQLite's own value access.
  sqlite3_stmt* raw() const { return stmt_; }

 private:
  [[nodiscard]] std::expected<StorageClass, StoreError> checked(int index) const;
  StoreError wrong_type(int index, StorageClass type) const;
  // The text of a column already found to be of `type`.
  [[nodiscard]] std::expected<std::string_view, StoreError> text_view_of(int index, StorageClass type) const;

  sqlite3_stmt* stmt_;
};

//! One compiled statement, finalized when destroyed. Move-only. A statement
//! text of only blanks or comments compiles to an empty statement that steps
//! straight to completion.
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  //! Compiles one statement on `db`. Fails with SQLite's error; a generic
  //! error with a known offset reads "{} in {} at offset {}"; a text holding
  //! a second statement gives "Multiple statements provided".
  [[nodiscard]] static std::expected<Statement, StoreError> compile(sqlite3* db, std::string_view sql);

  //! Number of parameters the statement takes (its highest ?N).
  int parameter_count() const;
  int column_count() const;
  //! The statement text as compiled.
  std::string_view sql() const { return sql_; }

  //! Binds params to ?1..?N; the number given must equal parameter_count()
  //! ("Wrong number of parameters passed to query. Got {}, needed {}").
  //! Texts of 2^31 bytes or more fail with SQLITE_TOOBIG.
  [[nodiscard]] std::expected<void, StoreError> bind_all(std::span<const SqlParam> params);
  //! Variadic form of bind_all.
  template <class... Args>
  [[nodiscard]] std::expected<void, StoreError> bind(const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      return bind_all({});
    } else {
      const SqlParam params[] = {SqlParam(args)...};
      return bind_all(params);
    }
  }
  //! Binds one parameter (1-based) without the count check.
  [[nodiscard]] std::expected<void, StoreError> bind_at(int index, const SqlParam& param);
  //! bind_all without copying texts and blobs: SQLite reads them where they
  //! are, so every value must stay alive and unchanged until the bindings are
  //! cleared (clear_bindings) or the statement is destroyed. Only for a run
  //! that is bound, stepped and cleared within one call of the caller's.
  [[nodiscard]] std::expected<void, StoreError> bind_all_borrowed(std::span<const SqlParam> params);

  //! Steps once: true when a row is ready (read it with row()), false when
  //! the statement completed; an SQLite failure otherwise.
  [[nodiscard]] std::expected<bool, StoreError> step();
  //! The current row; only meaningful after step() gave true.
  Row row() const { return Row(stmt_); }
  //! Resets for a new run; bindings stay. Fails with the last step's error.
  [[nodiscard]] std::expected<void, StoreError> reset();
  //! Clears every binding to NULL.
  void clear_bindings();

  //! Raw handle for code that needs SQLite directly.
  sqlite3_stmt* raw() const { return stmt_; }
  bool empty() const { return stmt_ == nullptr; }

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql) : db_(db), stmt_(stmt), sql_(std::move(sql)) {}
  //! Whether SQLite copies a bound text or blob or reads it in place.
  enum class Binding : bool { Copied, Borrowed };
  [[nodiscard]] std::expected<void, StoreError> bind_one(int index, const SqlParam& param, Binding binding);
  [[nodiscard]] std::expected<void, StoreError> bind_each(std::span<const SqlParam> params, Binding binding);
  //! The result of binding one value (see bind_value in sqlite.cpp).
  [[nodiscard]] std::expected<void, StoreError> bound_or_error(int rc) const;
  StoreError last_error(int rc) const;

  sqlite3* db_ = nullptr;         //!< owning connection (for error messages)
  sqlite3_stmt* stmt_ = nullptr;  //!< null for an empty statement
  std::string sql_;               //!< text as given; the statement cache's key
};

//! The error of a failed SQLite call on `db`: its extended code with the
//! connection's message.
StoreError sqlite_error(sqlite3* db, int rc);

}  // namespace qvl::store
