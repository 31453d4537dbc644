// Lenient reads of one column for passes over a whole table: a value of
// another storage class reads as missing instead of building an error, and
// texts are views of SQLite's own copy. A view is valid until the row's
// statement is stepped again, reset or destroyed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "qvl/store/db/sqlite.hpp"

namespace qvl::store {

//! The column's INTEGER; nothing for NULL and every other class.
std::optional<std::int64_t> integer_value(const Row& row, int index);

//! The column's INTEGER, 0 for anything else.
std::int64_t integer_or_zero(const Row& row, int index);

//! The column's TEXT when it is valid UTF-8; nothing otherwise.
std::optional<std::string_view> text_value(const Row& row, int index);

//! The column's bytes as SQLite's text form of any class, as an ORDER BY
//! on a text column compares them; nothing for NULL.
std::optional<std::string_view> sort_text_value(const Row& row, int index);

}  // namespace qvl::store
