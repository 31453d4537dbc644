// Display and debug texts of StoreError. The access-layer texts are part of
// what users see and are kept byte for byte.
#include "qvl/store/db/store_error.hpp"

#include <sqlite3.h>

#include <cstring>
#include <fmt/format.h>

namespace qvl::store {

namespace {

// The abort text of a privatized tree's guard triggers; an Sql error carrying
// it is shown as this plain instruction alone.
constexpr std::string_view privatized_text =
    "This tree is privatized. Turn off File \xE2\x86\x92 Privatize File to make changes.";

// Escapes only the quote and the backslash, so a"b becomes "a\"b". Line breaks and other control
// characters pass through unchanged.
std::string in_quotes(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string_view storage_class_name(StorageClass type) {
  switch (type) {
    case StorageClass::Null: return "Null";
    case StorageClass::Integer: return "Integer";
    case StorageClass::Real: return "Real";
    case StorageClass::Text: return "Text";
    case StorageClass::Blob: return "Blob";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a new class is not handled.
  return "Null";
}

// Which fields count depends on kind, and some change meaning with it: index is a column position
// for the column errors but the number of values passed for InvalidParameterCount.
std::string SqlError::text() const {
  switch (kind) {
    // The flag, not an empty message, decides whether SQLite's generic text for the code is used,
    // so a message set to empty text is shown as empty.
    case Kind::SqliteFailure: return has_message ? message : std::string(sqlite3_errstr(code));
    case Kind::SqlInputError: return fmt::format("{} in {} at offset {}", message, sql, offset);
    case Kind::QueryReturnedNoRows: return "Query returned no rows";
    case Kind::ExecuteReturnedResults: return "Execute returned results - did you mean to call query?";
    case Kind::InvalidParameterCount:
      // Two values bound to a statement with three parameters read "Got 2, needed 3".
      return fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", index, needed);
    case Kind::InvalidColumnType:
      return fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(type), index, name);
    case Kind::IntegralValueOutOfRange: return fmt::format("Integer {} out of range at index {}", value, index);
    case Kind::InvalidColumnIndex: return fmt::format("Invalid column index: {}", index);
    case Kind::InvalidColumnName: return fmt::format("Invalid column name: {}", name);
    case Kind::FromSqlConversionFailure:
      return fmt::format("Conversion error from type {} at index: {}, {}", storage_class_name(type), index, message);
    case Kind::MultipleStatement: return "Multiple statements provided";
  }
  return {};
}

// Shows the raw fields by kind, including codes that text() leaves out. Texts are quoted, so
// commas inside them do not blur the fields, and an unquoted None marks an absent message as
// distinct from the message "None".
std::string SqlError::debug() const {
  switch (kind) {
    case Kind::SqliteFailure:
      return fmt::format("SqliteFailure(code {}, {})", code, has_message ? in_quotes(message) : "None");
    case Kind::SqlInputError:
      return fmt::format("SqlInputError(code {}, {}, {}, offset {})", code, in_quotes(message), in_quotes(sql), offset);
    case Kind::QueryReturnedNoRows: return "QueryReturnedNoRows";
    case Kind::ExecuteReturnedResults: return "ExecuteReturnedResults";
    case Kind::InvalidParameterCount: return fmt::format("InvalidParameterCount({}, {})", index, needed);
    case Kind::InvalidColumnType:
      return fmt::format("InvalidColumnType({}, {}, {})", index, in_quotes(name), storage_class_name(type));
    case Kind::IntegralValueOutOfRange: return fmt::format("IntegralValueOutOfRange({}, {})", index, value);
    case Kind::InvalidColumnIndex: return fmt::format("InvalidColumnIndex({})", index);
    case Kind::InvalidColumnName: return fmt::format("InvalidColumnName({})", in_quotes(name));
    case Kind::FromSqlConversionFailure:
      return fmt::format("FromSqlConversionFailure({}, {}, {})", index, storage_class_name(type), in_quotes(message));
    case Kind::MultipleStatement: return "MultipleStatement";
  }
  return {};
}

// The factories set kind_ together with the member it selects: sql_ for Sql, message_ for Message.
// Readers must check the kind before using either.
StoreError StoreError::sql(SqlError error) {
  StoreError e;
  e.kind_ = Kind::Sql;
  e.sql_ = std::move(error);
  return e;
}

// Serves failures found before SQLite is asked, such as the closed connection in
// Statement::compile. Setting has_message makes text() use the given words instead of SQLite's own
// for the code.
StoreError StoreError::sqlite(int code, std::string message) {
  SqlError s;
  s.kind = SqlError::Kind::SqliteFailure;
  s.code = code;
  s.message = std::move(message);
  s.has_message = true;
  return sql(std::move(s));
}

StoreError StoreError::no_rows() {
  SqlError s;
  s.kind = SqlError::Kind::QueryReturnedNoRows;
  return sql(std::move(s));
}

StoreError StoreError::message(std::string text) {
  StoreError e;
  e.kind_ = Kind::Message;
  e.message_ = std::move(text);
  return e;
}

// Context and system text are joined with nothing between them, so the context must bring its own
// separator, such as a trailing colon and space.
StoreError StoreError::os_error(std::string_view context, int err) {
  return message(fmt::format("{}{}", context, os_error_text(err)));
}

bool StoreError::is_no_rows() const { return kind_ == Kind::Sql && sql_.kind == SqlError::Kind::QueryReturnedNoRows; }

std::string StoreError::text() const { return kind_ == Kind::Sql ? sql_.text() : message_; }

// Plain messages pass unchanged, while SQL errors get a prefix: a missing row reads "database:
// Query returned no rows".
std::string format_store_error(const StoreError& error) {
  if (!error.is_sql()) return error.text();
  std::string text = error.sql_error().text();
  // A search rather than a comparison, because the trigger's text may sit inside a longer message;
  // whatever surrounds it is dropped, the prefix too.
  if (text.find(privatized_text) != std::string::npos) return std::string(privatized_text);
  return "database: " + text;
}

// A missing row gives Sql(QueryReturnedNoRows); a plain message is quoted inside Message().
std::string debug_store_error(const StoreError& error) {
  if (error.is_sql()) return "Sql(" + error.sql_error().debug() + ")";
  return "Message(" + in_quotes(error.text()) + ")";
}

std::string os_error_text(int err) {
  char buffer[256];
  // GNU strerror_r: gives a pointer that may or may not be `buffer`.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  // The text may live in the local buffer, so it is formatted into a new string before returning.
  // On Linux, 2 gives "No such file or directory (os error 2)".
  return fmt::format("{} (os error {})", text, err);
}

}  // namespace qvl::store
