// Rows as JSON objects and the helpers that work on the rows of undo
// snapshots.
//
// A RowObject is one result row keyed by column name; a RowSnapshot maps
// table names to arrays of RowObjects. Both are nlohmann objects, whose keys
// stand in ascending byte order, the order the document format writes them
// in. Stored snapshots are file content: the helpers here accept any JSON and
// treat what does not fit as "no value" rather than trusting it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/sqlite.hpp"

struct sqlite3_value;

namespace qvl::store {

class TreeDocument;

//! One result row: column name to value (later duplicate names win).
using RowObject = nlohmann::json;
//! Table name to the array of that table's RowObjects.
using RowSnapshot = nlohmann::json;

//! The JSON form of one SQLite value; never fails. NULL gives null, INTEGER
//! an integer, a finite REAL a number (else null), TEXT a string with
//! ill-formed UTF-8 replaced by U+FFFD, a BLOB "__blob_hex__" followed by
//! its bytes in lower-case hexadecimal.
nlohmann::json sql_value_to_json(sqlite3_value* value);

//! The current row of a statement as a RowObject; never fails.
RowObject row_object(const Row& row);

//! The rows of "SELECT * FROM <table> WHERE <clause>" as RowObjects. The
//! table name is quoted as an identifier; the clause is the caller's own
//! fixed text. A statement that cannot be compiled or bound (a table this
//! tree lacks) gives an empty list; a failing step is returned as an error,
//! so a snapshot is never silently short.
[[nodiscard]] std::expected<std::vector<RowObject>, StoreError> rows_as_json(TreeDocument& doc, std::string_view table,
                                                                             std::string_view clause, Params params);

//! The member "id" of a row as a 64-bit signed integer, or nothing: the row
//! is not an object, has no "id", or its "id" is a fraction, a string or an
//! integer outside the signed 64-bit range.
std::optional<std::int64_t> json_row_id(const nlohmann::json& row);

//! Removes each row whose id equals that of the row kept just before it
//! (two neighbouring rows without an id count as equal).
void dedup_rows_by_id(std::vector<RowObject>& rows);

//! Removes each row equal, as a whole JSON value, to the row kept before it.
void dedup_json_rows(std::vector<RowObject>& rows);

//! The ids of `ids`, in order and with their repeats, that `other` lacks.
std::vector<std::int64_t> retain_new_ids(const std::vector<std::int64_t>& ids, const std::vector<std::int64_t>& other);

//! The "name" of each `setting` row that is an object with a string "name".
std::vector<std::string> setting_row_names(const std::vector<RowObject>& rows);

}  // namespace qvl::store
