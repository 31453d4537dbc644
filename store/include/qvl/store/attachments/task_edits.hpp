// Research tasks: the workspace edits that add, change and delete one row of
// the table task, each one history step with the caller's label. Input
// checks (description required, category not negative, target exists) are
// the callers'; these edits only clamp and normalise.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Adds a task with `text` (already trimmed, not empty): priority 1 when
//! absent; one outside 0..3 is refused with "Task priority must be one
//! of: 0, 1, 2, 3."; the due date trimmed, NULL when absent or
//! blank; no target makes it free-standing. Answers the new id, or the
//! SQLite error after rolling back.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_task_edit(
    TreeDocument& doc, std::string_view label, std::string_view text, std::optional<LinkTarget> target,
    std::optional<std::int64_t> priority, std::optional<std::string_view> due_date, std::int64_t category);

//! What an update changes; an absent member keeps the column. With
//! `set_target` the target becomes `target` (absent: free-standing).
struct TaskChange {
  std::optional<std::string_view> text;      //!< already trimmed, not empty
  std::optional<std::int64_t> priority;      //!< 0..3, any other refused
  std::optional<std::string_view> due_date;  //!< spaces trimmed; blank clears it
  std::optional<bool> complete;              //!< done or not
  std::optional<std::int64_t> category;      //!< user's category number
  bool set_target = false;                   //!< replace the target
  std::optional<LinkTarget> target;          //!< the new target when set_target
};

//! Applies `change` to task `id` (updated_at always set); answers `id`.
//! Fails with "The research task no longer exists in this tree" or an
//! SQLite error, rolled back either way.
[[nodiscard]] std::expected<std::int64_t, StoreError> update_task_edit(TreeDocument& doc, std::string_view label,
                                                                       std::int64_t id, const TaskChange& change);

//! Deletes task `id`; answers `id`. Fails with "The research task no longer
//! exists in this tree" or an SQLite error, rolled back either way.
[[nodiscard]] std::expected<std::int64_t, StoreError> delete_task_edit(TreeDocument& doc, std::string_view label,
                                                                       std::int64_t id);

}  // namespace qvl::store
