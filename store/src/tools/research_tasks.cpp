// Task listing and the input checks of the task editor. The listing's
// statement is assembled from fixed clauses only; every value a filter
// carries is a bound parameter, numbered in the order the clauses are added.
#include "qvl/store/tools/research_tasks.hpp"

#include "qvl/store/tools/research_tasks_json.hpp"

#include <string>
#include <string_view>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/attachments/task_edits.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::tools {

namespace {

// The statement being built and its parameters. Texts bound later are kept
// here so the SqlParams that view them stay valid.
struct TaskQuery {
  std::string sql;
  std::vector<SqlParam> params;
};

// Appends `clause` with each "?" numbered after the parameter added with it,
// so conditions left out leave no gap in the numbering.
void push_task_clause(TaskQuery& query, std::string_view clause, SqlParam value) {
  query.params.push_back(value);
  const std::string number = "?" + std::to_string(query.params.size());
  for (char c : clause) {
    if (c == '?')
      query.sql += number;
    else
      query.sql += c;
  }
}

// Categories are the numbers of a task list's categories, as FTM keeps
// them: 32-bit. A larger number is a caller's mistake, not a category.
constexpr std::int64_t largest_category = 2147483647;

[[nodiscard]] std::optional<StoreError> check_category(std::optional<std::int64_t> category) {
  if (category && *category < 0) return StoreError::message("Task category must be 0 or greater");
  if (category && *category > largest_category)
    return StoreError::message("Task category must be a whole number from 0 to 2147483647.");
  return std::nullopt;
}

constexpr std::string_view description_required = "Task description is required";

}  // namespace

std::expected<std::vector<Task>, StoreError> task_rows(TreeDocument& doc, const TaskFilter& filter) {
  TaskQuery query;
  query.sql = "SELECT id, target_kind, target_id, category, priority, due_date, complete, text FROM task WHERE 1=1";
  if (filter.target_kind) push_task_clause(query, " AND target_kind = ?", core::target_kind_text(*filter.target_kind));
  if (filter.target) {
    push_task_clause(query, " AND target_kind = ?", core::target_kind_text(filter.target->kind));
    push_task_clause(query, " AND target_id = ?", filter.target->id);
  }
  if (filter.untargeted) query.sql += *filter.untargeted ? " AND target_kind IS NULL" : " AND target_kind IS NOT NULL";
  if (filter.category) push_task_clause(query, " AND category = ?", *filter.category);
  if (filter.complete) push_task_clause(query, " AND complete = ?", std::int64_t{*filter.complete ? 1 : 0});
  if (filter.priority) push_task_clause(query, " AND priority = ?", *filter.priority);
  query.sql += " ORDER BY priority DESC, due_date, id";
  return collect_rows<Task>(doc, query.sql, Params(query.params), task_from_row, StatementSource::Plain);
}

std::expected<std::int64_t, StoreError> insert_task(TreeDocument& doc, std::string_view text,
                                                    std::optional<LinkTarget> target,
                                                    std::optional<std::int64_t> priority,
                                                    std::optional<std::string_view> due_date,
                                                    std::optional<std::int64_t> category) {
  const std::string_view trimmed = core::trim_white_space(text);
  if (trimmed.empty()) return std::unexpected(StoreError::message(std::string(description_required)));
  if (auto refused = check_category(category)) return std::unexpected(std::move(*refused));
  if (target) QVL_CHECK(target_exists(doc, *target));
  return insert_task_edit(doc, "Add research task", trimmed, target, priority, due_date, category.value_or(0));
}

std::expected<void, StoreError> update_task_row(TreeDocument& doc, std::int64_t id, const TaskUpdate& update) {
  TaskChange change;
  if (update.text) {
    change.text = core::trim_white_space(*update.text);
    if (change.text->empty()) return std::unexpected(StoreError::message(std::string(description_required)));
  }
  if (auto refused = check_category(update.category)) return std::unexpected(std::move(*refused));
  if (update.target) QVL_CHECK(target_exists(doc, *update.target));
  change.priority = update.priority;
  if (update.due_date) change.due_date = std::string_view(*update.due_date);
  change.complete = update.complete;
  change.category = update.category;
  change.set_target = update.target.has_value() || update.clear_target;
  change.target = update.target;
  QVL_CHECK(update_task_edit(doc, "Edit research task", id, change));
  return {};
}

}  // namespace qvl::store::tools

namespace qvl::json {

const Record<store::tools::TaskFilter>& Describe<store::tools::TaskFilter>::record() {
  using store::tools::TaskFilter;
  static const Record<TaskFilter> r{"TaskFilter",
                                    {
                                        defaulted<&TaskFilter::target_kind>("target_kind"),
                                        defaulted<&TaskFilter::target>("target"),
                                        defaulted<&TaskFilter::untargeted>("untargeted"),
                                        defaulted<&TaskFilter::category>("category"),
                                        defaulted<&TaskFilter::complete>("complete"),
                                        defaulted<&TaskFilter::priority>("priority"),
                                    }};
  return r;
}

}  // namespace qvl::json
