// Marks in the undo history taken before an edit that calls other edits:
// everything those nested edits record lies above the marks, so an edit
// that ends as one step of its own can remove exactly the nested steps and
// their change-log rows. Every caller holds the tree's lock for the whole
// command, so no other edit records a step between the marks and the end.
#pragma once

#include <cstdint>
#include <expected>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! History marks taken before a composite edit: everything the nested
//! edits record lies above them.
struct HistoryMarks {
  std::int64_t op_history_seq = 0;  //!< highest `op_history.seq`
  std::int64_t change_log_id = 0;   //!< highest `change_log.id`
};

//! The highest history step and change-log row now (0 for an empty table);
//! a failing read is returned.
[[nodiscard]] std::expected<HistoryMarks, StoreError> read_history_marks(TreeDocument& doc);

//! Deletes the history steps above the marks and the change-log edit rows
//! above them; record rows of the change log stay. The first SQLite error
//! is returned.
[[nodiscard]] std::expected<void, StoreError> drop_steps_above(TreeDocument& doc, const HistoryMarks& marks);

}  // namespace qvl::store
