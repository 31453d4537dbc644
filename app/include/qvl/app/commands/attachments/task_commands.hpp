// The research-task commands: the task list with its filter, and adding,
// editing and deleting one task. The three edits announce "tree-changed"
// after a success only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_mapper.hpp"
#include "qvl/store/tools/research_tasks.hpp"

namespace qvl::app::commands {

//! The filter a task listing runs with. Without `filter`: the tasks of
//! `target` (every task when absent), open ones only unless
//! `show_completed`. With `filter`: the filter, `target` standing in for a
//! target it lacks; `show_completed` is then ignored.
store::tools::TaskFilter task_list_filter(const std::optional<store::LinkTarget>& target,
                                          std::optional<bool> show_completed,
                                          std::optional<store::tools::TaskFilter> filter);

//! The tasks task_list_filter selects, by priority (high first), due date
//! (none first), then id.
[[nodiscard]] std::expected<std::vector<store::Task>, std::string> list_tasks(
    std::optional<store::LinkTarget> target, std::optional<bool> show_completed,
    std::optional<store::tools::TaskFilter> filter, AppState& state);

//! Adds a task (priority 1 and category 0 when absent) and answers its id.
[[nodiscard]] std::expected<std::int64_t, std::string> create_task(
    std::string text, std::optional<store::LinkTarget> target, std::optional<std::int64_t> priority,
    std::optional<std::string> due_date, std::optional<std::int64_t> category, AppState& state, const AppHandle& app);

//! Changes what is given of task `id`; a given `target` wins over
//! `clear_target`.
[[nodiscard]] std::expected<void, std::string> update_task(
    std::int64_t id, std::optional<std::string> text, std::optional<std::int64_t> priority,
    std::optional<std::string> due_date, std::optional<bool> complete, std::optional<std::int64_t> category,
    std::optional<store::LinkTarget> target, std::optional<bool> clear_target, AppState& state, const AppHandle& app);

//! Deletes task `id` ("Delete research task").
[[nodiscard]] std::expected<void, std::string> delete_task(std::int64_t id, AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
