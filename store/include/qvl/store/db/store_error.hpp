// The one error type of the tree store. Every store operation answers either
// its result or a StoreError; the command bodies turn it into the text the
// user sees with format_store_error. A StoreError is either a failure of the
// SQLite access layer (an SqlError, which keeps the kind of failure so callers
// can test for "no rows") or a plain message of the store's own rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvl::store {

//! Storage class of an SQLite value, as the access layer names it in texts.
enum class StorageClass : std::uint8_t { Null, Integer, Real, Text, Blob };

//! "Null", "Integer", "Real", "Text" or "Blob".
std::string_view storage_class_name(StorageClass type);

//! A failure of the SQLite access layer. Which members are meaningful
//! depends on kind; text() renders the one display text for each kind.
struct SqlError {
  enum class Kind : std::uint8_t {
    SqliteFailure,             //!< SQLite's result code with its message (or none)
    SqlInputError,             //!< compile error with a reported byte offset
    QueryReturnedNoRows,       //!< a read that expects one row found none
    ExecuteReturnedResults,    //!< a statement run for its effect gave a row
    InvalidParameterCount,     //!< parameters given do not match the statement
    InvalidColumnType,         //!< column read as a type its value lacks
    IntegralValueOutOfRange,   //!< integer does not fit the requested type
    InvalidColumnIndex,        //!< column index beyond the result's columns
    InvalidColumnName,         //!< no result column has the requested name
    FromSqlConversionFailure,  //!< value of the right class failed to convert
    MultipleStatement,         //!< a single statement text held several
  };

  Kind kind = Kind::SqliteFailure;         //!< which failure this is
  int code = 0;                            //!< SQLite extended result code (SqliteFailure, SqlInputError)
  std::string message;                     //!< SQLite's message, or the conversion detail
  bool has_message = false;                //!< SqliteFailure: SQLite gave a message
  std::string sql;                         //!< SqlInputError: the statement text
  std::int64_t offset = 0;                 //!< SqlInputError: byte offset of the fault
  std::int64_t index = 0;                  //!< column index, or parameters given
  std::int64_t needed = 0;                 //!< InvalidParameterCount: parameters needed
  std::int64_t value = 0;                  //!< IntegralValueOutOfRange: the value read
  std::string name;                        //!< column name (InvalidColumnType, InvalidColumnName)
  StorageClass type = StorageClass::Null;  //!< storage class met in the column

  //! The access layer's display text of this failure, e.g.
  //! "Query returned no rows" or "Invalid column index: 3".
  std::string text() const;
  //! The access layer's debug form, e.g. SqliteFailure(code 19, "...").
  std::string debug() const;
};

class StoreError {
 public:
  enum class Kind : std::uint8_t { Sql, Message };

  //! An error of the SQLite access layer.
  static StoreError sql(SqlError error);
  //! SQLite's failure `code` (extended) with its message text.
  static StoreError sqlite(int code, std::string message);
  //! The access layer's "Query returned no rows".
  static StoreError no_rows();
  //! A message of the store's own rules, shown unchanged.
  static StoreError message(std::string text);
  //! A file-system failure: `context` (may be empty; then the bare system
  //! text) followed by strerror(err) and " (os error N)".
  static StoreError os_error(std::string_view context, int err);

  Kind kind() const { return kind_; }
  bool is_sql() const { return kind_ == Kind::Sql; }
  //! True for the access layer's "Query returned no rows".
  bool is_no_rows() const;
  //! The SQLite failure; meaningful only when is_sql().
  const SqlError& sql_error() const { return sql_; }
  //! The message text, or the SQLite error's display text.
  std::string text() const;

 private:
  Kind kind_ = Kind::Message;
  SqlError sql_;
  std::string message_;
};

//! The text the user sees: a Message unchanged; an Sql error as
//! "database: " + its text, unless that text contains the privatized-tree
//! instruction, which is then shown alone.
std::string format_store_error(const StoreError& error);

//! Debug form for diagnostics: Sql(<access-layer debug>) or Message("<text>").
std::string debug_store_error(const StoreError& error);

//! The system error text of `err` followed by " (os error N)".
std::string os_error_text(int err);

}  // namespace qvl::store
