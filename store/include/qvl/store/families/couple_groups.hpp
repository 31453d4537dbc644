// Writing many couples at once, for the import of a file, which makes a
// relationship row for nearly every family record and knows each row's
// final contents before writing it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! A relationship row as the import leaves it: made by find_or_create_couple
//! (or insert_empty_relationship), then given its husband slot and status.
struct CoupleRow {
  std::int64_t id = 0;
  std::optional<std::int64_t> person1;
  std::optional<std::int64_t> person2;
  std::int64_t order1 = 0;
  std::int64_t order2 = 0;
  std::optional<std::int64_t> husb_slot;  //!< 1, 2, or none recorded
  std::string status;                     //!< "" unless set
};

//! The id the next new relationship gets.
[[nodiscard]] std::expected<std::int64_t, StoreError> next_relationship_id(TreeDocument& doc);

//! Writes the rows in order, in a few statements for many: the same rows
//! (all columns but the time stamps) and counter as creating each couple,
//! recording its slot and setting its status one statement at a time. The
//! change-log rows of their creation are not written: the caller logs each
//! couple when it counts it as made, so the log keeps its order. Opens no
//! transaction; fails with the first SQLite error.
[[nodiscard]] std::expected<void, StoreError> insert_couple_rows(TreeDocument& doc, std::span<const CoupleRow> rows);

}  // namespace qvl::store
