// Writing many rows of one table in few statements. With the fixed schema
// every write statement costs far more than a row, so the batch writers
// (persons, citations, settings) put a whole group of rows into one INSERT.
// Private to the store's sources.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string_view>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

//! Runs the insert `head` ("INSERT INTO t(c1, …)", the column list its
//! first parenthesis) over rows of `width` values each, followed by `tail`
//! (an ON CONFLICT clause, or nothing): groups of 1,000 rows share one
//! statement, so a table's triggers and the full-text index work once per
//! group (the full-text index writes out what a statement gave it as the
//! next statement starts, so fewer statements mean fewer, larger index
//! segments); the rows left over go in groups of 250, 50, 10 and 1. The
//! rows are written in order, as one statement each would write them. The
//! statement texts stay the same from call to call.
//!
//! Each of `stamp_columns` (columns whose default is datetime('now'), left
//! out of `head`) gets, in every row, the text of SQLite's datetime('now')
//! read once for the call: the default would work the clock out again for
//! every row and column, while within one statement it gives every row the
//! same time anyway. The stamp is one parameter of each statement.
[[nodiscard]] std::expected<void, StoreError> insert_row_groups(
    TreeDocument& doc, std::string_view head, std::size_t width, std::span<const SqlParam> values,
    std::initializer_list<std::string_view> stamp_columns = {}, std::string_view tail = {});

//! The next id an AUTOINCREMENT table gives: one above both the largest id
//! it ever gave and the largest id now in it.
[[nodiscard]] std::expected<std::int64_t, StoreError> next_autoincrement_id(TreeDocument& doc, std::string_view table);

}  // namespace qvl::store
