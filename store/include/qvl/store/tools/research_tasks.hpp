// Research tasks as the task list and the task editor see them: listing the
// tasks (store::Task, read by task_from_row) through a filter of optional
// conditions, and the input checks of creating and editing a task. The
// writing itself, with its history step, is done by the task edits
// (qvl/store/task_edits.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/core/record_codes.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_mapper.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The conditions of a task listing; an absent member sets no condition.
struct TaskFilter {
  std::optional<core::TargetKind> target_kind = std::nullopt;  //!< tasks attached to this kind of record
  std::optional<LinkTarget> target = std::nullopt;             //!< tasks attached to this record
  std::optional<bool> untargeted = std::nullopt;               //!< true: only free tasks; false: only attached ones
  std::optional<std::int64_t> category = std::nullopt;         //!< this category only
  std::optional<bool> complete = std::nullopt;                 //!< done or open ones only
  std::optional<std::int64_t> priority = std::nullopt;         //!< this priority only
};

//! The changes of a task edit; an absent member keeps the stored value.
struct TaskUpdate {
  std::optional<std::string> text = std::nullopt;       //!< new description (trimmed; blank refused)
  std::optional<std::int64_t> priority = std::nullopt;  //!< clamped into 0..3
  std::optional<std::string> due_date = std::nullopt;   //!< blank clears the due date
  std::optional<bool> complete = std::nullopt;          //!< done or not
  std::optional<std::int64_t> category = std::nullopt;  //!< 0 or greater
  std::optional<LinkTarget> target = std::nullopt;      //!< new record; wins over clear_target
  bool clear_target = false;                            //!< make the task free-standing
};

//! The tasks matching every condition of `filter`, highest priority first,
//! then by due date (none first), then id. The first SQLite error of the
//! statement or any row is returned; nothing partial.
[[nodiscard]] std::expected<std::vector<Task>, StoreError> task_rows(TreeDocument& doc, const TaskFilter& filter);

//! Checks and adds a task: "Task description is required" for a blank
//! text, "Task category must be 0 or greater" for a negative category, "The
//! selected record no longer exists in this tree" for a missing target; then
//! one history step "Add research task". Answers the new id, or the error
//! with the tree unchanged.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_task(TreeDocument& doc, std::string_view text,
                                                                  std::optional<LinkTarget> target,
                                                                  std::optional<std::int64_t> priority,
                                                                  std::optional<std::string_view> due_date,
                                                                  std::optional<std::int64_t> category);

//! Checks and applies `update` to task `id` as one history step "Edit
//! research task", with the checks of insert_task on what is given. Fails
//! with those messages, "The research task no longer exists in this tree",
//! or an SQLite error, the tree unchanged.
[[nodiscard]] std::expected<void, StoreError> update_task_row(TreeDocument& doc, std::int64_t id,
                                                              const TaskUpdate& update);

}  // namespace qvl::store::tools
