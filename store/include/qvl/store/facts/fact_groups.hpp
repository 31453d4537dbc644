// Writing many facts at once, for the import of a file, where one statement
// per fact would cost far more than the row.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "qvl/store/facts/fact.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! A fact row: its id, what it was made from and its derived columns
//! (derive_fact_columns of the input).
struct FactRow {
  std::int64_t id = 0;
  FactInput input;
  DerivedFact derived;
};

//! The id the next new fact gets.
[[nodiscard]] std::expected<std::int64_t, StoreError> next_fact_id(TreeDocument& doc);

//! Writes the rows in order, in a few statements for many: the same rows
//! and counter as insert_fact for each input, for facts whose preferred mark
//! takes it from no other row (not preferred, or the first preferred of its
//! tag and owner). The change-log rows are not written: the caller logs each
//! fact when it counts it as made. Opens no transaction; fails with the
//! first SQLite error.
[[nodiscard]] std::expected<void, StoreError> insert_fact_rows(TreeDocument& doc, std::span<const FactRow> rows);

}  // namespace qvl::store
